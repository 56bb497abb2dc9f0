#include "BatchRun.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "Assessment.h"
#include "Errors.h"
#include "ExcelWorkbookReader.h"
#include "FitCommand.h"
#include "LibrarySolverLoader.h"
#include "OpenCommand.h"
#include "Settings.h"
#include "Texts.h"
#include "WindowState.h"

namespace corvan {
namespace {

std::string CurrentFolder() {
  std::string dir(4096, '\0');
  if (getcwd(dir.data(), dir.size()) == nullptr) return "./";
  dir.resize(dir.find('\0'));
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The settings as the window's edits would take them, except that a refused
// text ends the run: a script must not get a fit with other settings than it
// asked for.
bool ApplySettings(const BatchOptions& options, WindowState& state) {
  const int32_t mmax = StrToInt(options.degreeText);
  if (mmax <= 0 || mmax >= 10) {
    std::fprintf(stderr, "%s\n", texts::kBadHighestPower);
    return false;
  }
  AcceptHighestPower(state, mmax);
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

}  // namespace

int RunBatch(const BatchOptions& options, BatchHost& host, int /*argc*/, char** /*argv*/) {
  WindowState state;
  state.StartDir = CurrentFolder();
  state.OpenDir = state.StartDir;
  if (!ApplySettings(options, state)) return kBatchOtherError;

  automation::BuiltinServerFactory servers;
  automation::ExcelWorkbookReader workbooks(servers);
  OpenChosenFile(state, host, &workbooks, options.dataFile);
  if (!state.Data) return kBatchOtherError;  // the reader has said why
  if (options.mode == BatchOptions::Mode::Points) {
    PrintPoints(state);
    return 0;
  }

  LibrarySolverLoader loader;
  const bool power = options.mode == BatchOptions::Mode::PowerLaw;
  if (power) {
    RunPowerLawFit(state, host, loader);
  } else {
    RunPolynomialFit(state, host, loader);
  }
  // A fit that refused its data said so in a notice and set no flag.
  if (!state.Cmd.jiSuanChecked) return kBatchDataError;

  const FitAssessment fit =
      AssessFit(state.Data->X(), state.Data->Y(), state.NumPoints,
                power ? FitKind::PowerLaw : FitKind::Polynomial, state.Coef.get(), state.MMax);
  std::printf("%s\n", fit.FooterText.c_str());
  return 0;
}

}  // namespace corvan
