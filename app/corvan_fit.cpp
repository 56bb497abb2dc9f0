// corvan-fit: the window's road without a window, for scripts and for
// checking the program.  It reads each data file through the open command's
// readers, fits with the same solver library, and writes the same result file
// next to the data file.  Its options are listed once, in kBatchUsage and
// kBatchHelp (BatchOptions.h), which --help prints.
//
// Relative paths are taken from the caller's working folder.  Help, version,
// the footer lines and the JSON objects go to stdout; everything else the
// user is told goes to stderr.  Exit codes: 0 success (help and version
// included), 2 a data error (too few points, a damaged file, power-law data
// that is not positive), 1 anything else; over several data files, the
// highest of theirs.  corvan-fit(1) describes it for users.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "BatchHost.h"
#include "BatchOptions.h"
#include "BatchRun.h"
#include "Texts.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  corvan::BatchOptions options;
  std::string problem;
  if (!corvan::ParseBatchOptions(args, options, problem)) {
    std::fprintf(stderr, "%s\n%s", problem.c_str(), corvan::kBatchUsage);
    return corvan::kBatchOtherError;
  }
  if (options.help) {
    std::printf("%s%s", corvan::kBatchUsage, corvan::kBatchHelp);
    return 0;
  }
  if (options.version) {
    std::printf("corvan-fit %s\n", CORVAN_VERSION);
    return 0;
  }
  if (!corvan::ResolveAgainstCaller(options, problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return corvan::kBatchOtherError;
  }
  corvan::BatchHost host;
  try {
    return corvan::RunBatch(options, host, argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s\n", corvan::texts::kDataFormatError);
    return corvan::kBatchDataError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return corvan::kBatchOtherError;
  }
}
