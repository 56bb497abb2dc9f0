/*
 * Derives a chart file name for each data file from the one name given, and finds data files whose
 * charts would collide because they share a stem.
 */
#include "BatchChartNames.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace corvan {
namespace {

std::string StemOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string ChartFileFor(const BatchOptions& options, const std::string& dataFile) {
  if (options.chartFile.empty() || options.dataFiles.size() < 2) return options.chartFile;
  const std::string& chart = options.chartFile;
  // With chart out/fit.png and data a/run1.csv this gives out/fit-run1.png; without a dot, the
  // second substr would throw std::out_of_range.
  const size_t dot = chart.find_last_of('.');
  return chart.substr(0, dot) + "-" + StemOf(dataFile) + chart.substr(dot);
}

bool DistinctCharts(const BatchOptions& options, std::string& problem) {
  if (options.dataFiles.size() < 2) return true;
  std::vector<std::pair<std::string, const std::string*>> stems;
  for (const std::string& file : options.dataFiles) stems.emplace_back(StemOf(file), &file);
  // Sorting puts equal stems side by side, so comparing neighbours finds a clash; stability keeps
  // the command line's order, so the message names the earlier file first.
  std::stable_sort(stems.begin(), stems.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < stems.size(); ++i) {
    if (stems[i].first == stems[i - 1].first) {
      problem = *stems[i - 1].second + " and " + *stems[i].second + " would both be charted to " +
                ChartFileFor(options, *stems[i].second);
      return false;
    }
  }
  return true;
}

}  // namespace corvan
