#include "BatchRun.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "BatchChart.h"
#include "BatchChartNames.h"
#include "BatchChartWarmUp.h"
#include "BatchJson.h"
#include "BatchMemory.h"
#include "ChartOrder.h"
#include "DrawCommand.h"
#include "Errors.h"
#include "ExcelWorkbookReader.h"
#include "FileFit.h"
#include "LibrarySolverLoader.h"
#include "RoundingWarning.h"
#include "ServerFactory.h"
#include "Settings.h"
#include "StartFolder.h"
#include "Texts.h"
#include "WindowState.h"

namespace corvan {
namespace {

// The settings as the window's edits would take them, except that a refused
// text ends the run: a script must not get a fit with other settings than it
// asked for.
bool ApplySettings(const BatchOptions& options, WindowState& state) {
  if (!TakeHighestPower(state, options.degreeText)) {
    std::fprintf(stderr, "%s\n", texts::kBadHighestPower);
    return false;
  }
  try {
    state.JindDu = StrToFloat(options.precisionText);
  } catch (const ConversionError&) {
    std::fprintf(stderr, "%s\n", texts::kBadPrecision);
    return false;
  }
  return true;
}

// Each value as the shortest decimal that reads back to the same single.
void PrintPoints(const WindowState& state) {
  std::array<char, 64> x{};
  std::array<char, 64> y{};
  for (int32_t i = 0; i < state.NumPoints; ++i) {
    auto ex = std::to_chars(x.data(), x.data() + x.size() - 1, state.Data->X()[i]).ptr;
    auto ey = std::to_chars(y.data(), y.data() + y.size() - 1, state.Data->Y()[i]).ptr;
    *ex = '\0';
    *ey = '\0';
    std::printf("%s %s\n", x.data(), y.data());
  }
}

// Whether the machine can give what the chart of drawn takes; when not,
// message says so, in numbers.  The chart draws from data-set order,
// holding nothing the size of the data set beyond what the assessment
// handed it, when every x and every value it draws is finite: a finite sum
// of squares says the latter, as a residual that is not finite, or a y or
// fitted value behind one, would make it so.  Otherwise it may put the
// points in chart order, and hold for that a polynomial's values that it
// would form again.  Each of those questions takes a pass, so each is asked
// only when the answer before it would not fit.
bool RoomForChart(const BatchOptions& options, const DrawnFit& drawn, std::string& message) {
  const float* x = drawn.X;
  const int32_t n = std::max(drawn.NumPoints, 0);
  const bool doubles = drawn.Kind == FitKind::PowerLaw;
  const uint64_t formed = drawn.Fit.Fitted.size() < size_t(n) ? 8 * uint64_t(n) : 0;
  const uint64_t available = AvailableMemory();
  uint64_t need = ChartMemoryNeed(n, false, doubles) + formed;
  if (need <= available) return true;
  const bool unsorted = std::isfinite(drawn.Fit.SumSquares) &&
                        std::all_of(x, x + n, [](float v) { return std::isfinite(v); });
  if (unsorted && ChartMemoryNeed(n, true, doubles) <= available) return true;
  const bool inOrder =
      std::is_sorted(x, x + n, [](float a, float b) { return ChartKeyLess(a, b); });
  need = ChartMemoryNeed(n, inOrder, doubles) + formed;
  if (need <= available) return true;
  const auto mib = [](uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); };
  message = options.chartFile + ": the chart of " + std::to_string(drawn.NumPoints) +
            " points needs " + mib(need) + " MiB more memory, and the system has " +
            mib(available) + " MiB to give; no chart was drawn";
  return false;
}

// The chart module is loaded as the solver library is, and stays loaded:
// QLibrary leaves a library mapped when it goes.  Returns what failed and
// why, FileFailure::None when the chart is saved.
FileFailure SaveChart(const BatchOptions& options, const DrawnFit& drawn, int argc, char** argv,
                      std::string& message) {
  if (!RoomForChart(options, drawn, message)) return FileFailure::File;
  try {
    LibrarySolverLoader module;
    SaveBatchChart save = nullptr;
    if (module.Load(kBatchChartModule)) {
      save = reinterpret_cast<SaveBatchChart>(module.Resolve(kSaveBatchChart));
    }
    if (save == nullptr) {
      message = options.chartFile + ": the chart module cannot be loaded: " + module.ErrorText();
      return FileFailure::File;
    }
    save(options, drawn, argc, argv);  // it throws, or has saved the chart
    return FileFailure::None;
  } catch (const std::bad_alloc&) {
    message = texts::kDataFormatError;
    return FileFailure::Data;
  } catch (const std::exception& e) {
    message = e.what();
    return FileFailure::File;
  }
}

int ExitCodeOf(FileFailure failure) {
  switch (failure) {
    case FileFailure::None:
      return 0;
    case FileFailure::Data:
    case FileFailure::TooFew:
      return kBatchDataError;
    case FileFailure::File:
    case FileFailure::Solver:
      break;
  }
  return kBatchOtherError;
}

const char* KindName(FileFailure failure) {
  switch (failure) {
    case FileFailure::Data:
      return "data";
    case FileFailure::TooFew:
      return "too_few";
    case FileFailure::Solver:
      return "solver";
    case FileFailure::None:
    case FileFailure::File:
      break;
  }
  return "file";
}

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// One data file, as if it were the only one: a state, reader and solver of
// its own.  Returns its exit code.
int RunFile(const BatchOptions& options, BatchHost& host, size_t index, const std::string& startDir,
            BatchChartWarmUp& warmUp, int argc, char** argv) {
  const std::string& given = options.dataFiles[index];
  WindowState state;
  state.StartDir = startDir;
  state.OpenDir = startDir;
  if (!ApplySettings(options, state)) return kBatchOtherError;

  automation::BuiltinServerFactory servers;
  automation::ExcelWorkbookReader workbooks(servers);
  LibrarySolverLoader loader;
  FileFitRequest request;
  request.fit = options.mode != BatchOptions::Mode::Points;
  request.kind =
      options.mode == BatchOptions::Mode::PowerLaw ? FitKind::PowerLaw : FitKind::Polynomial;
  // Without a chart only the footer is wanted.  A chart draws fastest from
  // the assessment's columns, 8 bytes a point; beyond 2^24 points (128 MiB
  // of them) it forms a polynomial's values again as it reads them
  // instead, which for 10^8 points saves more memory than the data set's
  // half, for a polynomial per point and pass.
  request.columns = options.chartFile.empty() ? AssessedColumns::Drop : AssessedColumns::Keep;
  request.keepColumnsUpTo = int32_t{1} << 24;
  FileFit fit = FitDataFile(state, host, &workbooks, loader, options.dataPaths[index], request);
  if (fit.Failure == FileFailure::None && !request.fit) {
    PrintPoints(state);
    return 0;
  }

  // The footer is out before the chart is drawn, as the window shows it;
  // the JSON object waits for the chart, which it names or fails by.
  if (fit.Failure == FileFailure::None && !options.json) {
    PrintLine(host.prefix + fit.Drawn->Fit.FooterText + "\n");
  }
  const CoefficientRounding* hurting =
      fit.Rounding && fit.Rounding->Hurts ? &*fit.Rounding : nullptr;
  if (fit.Failure == FileFailure::None && hurting != nullptr) {
    std::fprintf(stderr, "%s%s\n", host.prefix.c_str(),
                 RoundingWarning(*hurting, fit.Drawn->Fit.StdDev).c_str());
  }
  BatchOptions chartOptions = options;
  chartOptions.chartFile = ChartFileFor(options, options.dataPaths[index]);
  if (fit.Failure == FileFailure::None && !chartOptions.chartFile.empty()) {
    warmUp.Wait();
    fit.Failure = SaveChart(chartOptions, *fit.Drawn, argc, argv, fit.Message);
    if (fit.Failure != FileFailure::None) host.ShowErrorBox(fit.Message);
  }

  const int code = ExitCodeOf(fit.Failure);
  if (options.json) {
    PrintLine(fit.Failure != FileFailure::None
                  ? FailureJsonLine(given, fit.Message, KindName(fit.Failure), code)
                  : FitJsonLine(given, state, request.kind, *fit.Drawn, fit.ResultFile,
                                chartOptions.chartFile, hurting));
  }
  return code;
}

}  // namespace

int RunBatch(const BatchOptions& options, BatchHost& host, int argc, char** argv) {
  // A setting the window would refuse ends the run before any file is read:
  // it would be refused for every file alike.
  {
    WindowState probe;
    if (!ApplySettings(options, probe)) return kBatchOtherError;
  }
  // Each file's open moves the working folder; the next starts where the
  // caller stood all the same.
  const std::string startDir = StartFolder();
  BatchChartWarmUp warmUp(options);
  const bool many = options.dataFiles.size() > 1;
  int code = 0;
  for (size_t i = 0; i < options.dataFiles.size(); ++i) {
    host.prefix = many ? options.dataFiles[i] + ": " : std::string();
    code = std::max(code, RunFile(options, host, i, startDir, warmUp, argc, argv));
  }
  return code;
}

}  // namespace corvan
