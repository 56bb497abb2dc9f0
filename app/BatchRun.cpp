#include "BatchRun.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "BatchChart.h"
#include "DrawCommand.h"
#include "Errors.h"
#include "ExcelWorkbookReader.h"
#include "FitCommand.h"
#include "LibrarySolverLoader.h"
#include "OpenCommand.h"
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

// The chart module is loaded as the solver library is, and stays loaded:
// QLibrary leaves a library mapped when it goes.
int SaveChart(const BatchOptions& options, const DrawnFit& drawn, int argc, char** argv) {
  LibrarySolverLoader module;
  SaveBatchChart save = nullptr;
  if (module.Load(kBatchChartModule)) {
    save = reinterpret_cast<SaveBatchChart>(module.Resolve(kSaveBatchChart));
  }
  if (save == nullptr) {
    std::fprintf(stderr, "%s: the chart module cannot be loaded: %s\n",
                 options.chartFile.c_str(), module.ErrorText().c_str());
    return kBatchOtherError;
  }
  return save(options, drawn, argc, argv);
}

}  // namespace

int RunBatch(const BatchOptions& options, BatchHost& host, int argc, char** argv) {
  WindowState state;
  state.StartDir = StartFolder();
  state.OpenDir = state.StartDir;
  if (!ApplySettings(options, state)) return kBatchOtherError;

  automation::BuiltinServerFactory servers;
  automation::ExcelWorkbookReader workbooks(servers);
  if (OpenChosenFile(state, host, &workbooks, options.dataFile) != CommandOutcome::Done) {
    return kBatchOtherError;  // the reader has said why
  }
  if (options.mode == BatchOptions::Mode::Points) {
    PrintPoints(state);
    return 0;
  }

  LibrarySolverLoader loader;
  const CommandOutcome fit = options.mode == BatchOptions::Mode::PowerLaw
                                 ? RunPowerLawFit(state, host, loader)
                                 : RunPolynomialFit(state, host, loader);
  // A fit refuses only data it cannot use, and has said why.
  if (fit != CommandOutcome::Done) return kBatchDataError;

  // Without a chart only the footer is wanted.
  const std::optional<DrawnFit> drawn = RunDrawCommand(
      state, host, options.chartFile.empty() ? AssessedColumns::Drop : AssessedColumns::Keep);
  if (!drawn) return kBatchOtherError;
  std::printf("%s\n", drawn->Fit.FooterText.c_str());
  std::fflush(stdout);
  if (options.chartFile.empty()) return 0;
  return SaveChart(options, *drawn, argc, argv);
}

}  // namespace corvan
