# R's readxl reading both columns of every row of a workbook (.xls or
# .xlsx), best of REPEATS runs by its own clock, without R's start; prints
# "SECONDS ROWS".
#   Rscript bench/readxl.R WORKBOOK [REPEATS]
suppressPackageStartupMessages(library(readxl))
args <- commandArgs(trailingOnly = TRUE)
repeats <- if (length(args) > 1) as.integer(args[2]) else 3L
best <- Inf
for (i in seq_len(repeats)) {
  took <- system.time(points <- read_excel(args[1], col_names = FALSE,
                                           .name_repair = "minimal"))[["elapsed"]]
  best <- min(best, took)
}
cat(sprintf("%.4f %d\n", best, nrow(points)))
