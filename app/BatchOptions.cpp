/*
 * Turns the command line into a BatchOptions and then makes its paths absolute. The parser first
 * collects the options, noting which were given, and only afterwards checks their combinations, so
 * that a conflict is found whichever option came first. Path resolution is a separate step that
 * needs the data files already filled in.
 */
#include "BatchOptions.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "BatchChartNames.h"

namespace corvan {

ChartFormat ChartFormatOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // In runs.v2/chart the last dot belongs to the folder, so the file has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return ChartFormat::None;
  }
  std::string type = path.substr(dot + 1);
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char.
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (type == "wmf") return ChartFormat::Wmf;
  if (type == "png") return ChartFormat::Png;
  if (type == "svg") return ChartFormat::Svg;
  if (type == "pdf") return ChartFormat::Pdf;
  return ChartFormat::None;
}

bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& problem) {
  bool degreeGiven = false;
  bool powerGiven = false;
  bool pointsGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, so "--degree -1" stores "-1"; the number
    // itself is not judged here. Advancing i keeps the loop from reading the value again as an
    // option.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        problem = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      options.help = true;
      return true;
    }
    if (a == "--version") {
      options.version = true;
      return true;
    }
    if (a == "--degree") {
      if (!value(options.degreeText)) return false;
      degreeGiven = true;
    } else if (a == "--precision") {
      if (!value(options.precisionText)) return false;
    } else if (a == "--power") {
      powerGiven = true;
    } else if (a == "--points") {
      pointsGiven = true;
    } else if (a == "--chart") {
      if (!value(options.chartFile)) return false;
    } else if (a == "--residuals") {
      options.residuals = true;
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "--") {
      // Everything after "--" is a data file, even a name that begins with a dash.
      options.dataFiles.insert(options.dataFiles.end(), args.begin() + i + 1, args.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      problem = "unknown option " + a;
      return false;
    } else {
      options.dataFiles.push_back(a);
    }
  }
  if (options.dataFiles.empty()) {
    problem = "no data file";
    return false;
  }
  if (degreeGiven && powerGiven) {
    problem = "--degree and --power exclude each other";
    return false;
  }
  if (pointsGiven && (degreeGiven || powerGiven || !options.chartFile.empty())) {
    problem = "--points fits nothing: it takes no fit or chart options";
    return false;
  }
  if (pointsGiven && options.json) {
    problem = "--points prints no JSON: --json goes with a fit";
    return false;
  }
  if (pointsGiven && options.dataFiles.size() > 1) {
    problem = "--points takes one data file";
    return false;
  }
  if (!options.chartFile.empty()) options.chartFormat = ChartFormatOf(options.chartFile);
  if (!options.chartFile.empty() && options.chartFormat == ChartFormat::None) {
    problem = options.chartFile + ": the chart is written as .wmf, .png, .svg or .pdf";
    return false;
  }
  if (options.residuals && options.chartFile.empty()) {
    problem = "--residuals goes with --chart";
    return false;
  }
  // Comes after the format check, which guarantees the extension that ChartFileFor splits the name
  // at.
  if (!options.chartFile.empty() && !DistinctCharts(options, problem)) return false;
  options.mode = pointsGiven  ? BatchOptions::Mode::Points
                 : powerGiven ? BatchOptions::Mode::PowerLaw
                              : BatchOptions::Mode::Polynomial;
  return true;
}

bool ResolveAgainstCaller(BatchOptions& options, std::string& problem) {
  options.dataPaths = options.dataFiles;
  std::vector<std::string*> paths;
  // The pointers stay valid because dataPaths is not resized after this.
  for (std::string& path : options.dataPaths) paths.push_back(&path);
  paths.push_back(&options.chartFile);
  std::unique_ptr<char, decltype(&std::free)> folder(nullptr, &std::free);
  for (std::string* path : paths) {
    // An empty chart path must stay empty, since that means no chart.
    if (path->empty() || path->front() == '/') continue;
    // Asked for at the first relative path only, so a run with absolute paths works even when the
    // folder is gone. Given null, getcwd allocates the buffer, which the unique_ptr frees.
    if (!folder) folder.reset(::getcwd(nullptr, 0));
    if (!folder) {
      problem = "the working folder is gone (";
      problem.append(std::strerror(errno)).append("): give ").append(*path);
      problem.append(" as an absolute path");
      return false;
    }
    std::string absolute = folder.get();
    // In the root folder getcwd gives "/", so a.txt becomes /a.txt and not //a.txt.
    if (absolute.back() != '/') absolute += '/';
    *path = absolute.append(*path);
  }
  return true;
}

}  // namespace corvan
