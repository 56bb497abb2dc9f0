// The batch tool's command line.
#pragma once

#include <string>
#include <vector>

namespace corvan {

inline constexpr char kBatchUsage[] =
    "usage: corvan-fit [--degree M | --power] [--precision P]\n"
    "                  [--chart FILE [--residuals]] DATAFILE\n"
    "       corvan-fit --points DATAFILE\n";

struct BatchOptions {
  enum class Mode { Polynomial, PowerLaw, Points };
  Mode mode = Mode::Polynomial;
  // Kept as text: they are accepted by the same rules as the settings edits.
  std::string degreeText = "1";
  std::string precisionText = "0.000001";
  std::string dataFile;
  std::string chartFile;  // empty: no chart
  bool residuals = false;
};

// Whether path names a picture format the chart is saved in (by its
// extension, without regard to case).
bool IsChartType(const std::string& path);

// Fills options from args (without the program name).  Returns false, with
// problem saying why, on an unknown option, a missing value, a second data
// file or none, or options that contradict each other.
bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& problem);

}  // namespace corvan
