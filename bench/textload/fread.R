# Loads a file of number pairs with data.table::fread and prints the same
# line as textload_bench: seconds, CPU seconds (all threads), peak and
# starting RSS in KiB, rows.  fread keeps doubles: R has no single precision.
#   Rscript fread.R THREADS PATH
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(data.table))
setDTthreads(as.integer(args[1]))

# A size field of /proc/self/status, in KiB.
status_kib <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(sub("^[^:]*:[[:space:]]*([0-9]+).*$", "\\1", line))
}

start_rss <- status_kib("VmRSS")
before <- proc.time()
table <- fread(args[2], header = FALSE)
after <- proc.time()
spent <- after - before
cpu <- spent[["user.self"]] + spent[["sys.self"]]
cat(sprintf("%.3f %.3f %.0f %.0f %d\n", spent[["elapsed"]], cpu, status_kib("VmHWM"), start_rss,
            nrow(table)))
