#include "FitCommand.h"

#include <cmath>
#include <string>

#include "Errors.h"
#include "ResultFile.h"
#include "Texts.h"

namespace corvan {

namespace {

// True, once the user has been told, when there is no data set to fit (the
// submenu is also enabled by an open that read nothing) or no array for
// the coefficients (a start-up that accepted no highest power).
bool RefuseWithoutDataOrCoef(const WindowState& state, UiHost& host) {
  if (state.Data == nullptr || state.LnData == nullptr || state.NumPoints <= 0) {
    host.ShowNotice(texts::kNoDataLoaded);
    return true;
  }
  if (state.Coef == nullptr || state.MMax < 1) {
    host.ShowNotice(texts::kNoHighestPower);
    return true;
  }
  return false;
}

// Loads the solver library and looks up its routine.  On success the library
// stays loaded and the caller must end with UnloadSolver.  When the routine
// is missing the library is unloaded before the error leaves, whatever that
// unloading answers: the missing routine is the fault worth reporting.
TessivRoutine LoadSolver(SolverLoader& loader) {
  if (!loader.Load(kSolverLibraryName)) throw SolverError(texts::kCantLoadLibrary);
  void* address = loader.Resolve(kSolverRoutineName);
  if (address == nullptr) {
    loader.Unload();
    throw SolverError(texts::kCantGetProc);
  }
  return reinterpret_cast<TessivRoutine>(address);
}

void UnloadSolver(SolverLoader& loader) {
  if (!loader.Unload()) throw SolverError(texts::kCantFree);
}

// The flags of a finished fit, set only once its result file is written, so
// that a failed fit leaves the window as it was.
void RecordFit(CommandState& cmd, bool polynomial) {
  cmd.jiSuanChecked = true;
  cmd.multiChecked = polynomial;
  cmd.yAxB1Checked = !polynomial;
  cmd.drawEnabled = true;
  cmd.drawChecked = false;
}

// The number, counted from 1, of the first point whose x or y has no real
// logarithm (zero, negative or NaN); 0 when every point has one.
int32_t FirstNonPositivePoint(const PointColumns& data, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!(data.X()[i] > 0) || !(data.Y()[i] > 0)) return i + 1;
  }
  return 0;
}

void WriteNow(const std::string& name, std::string bytes) { WriteResultFile(name, bytes); }

}  // namespace

CommandOutcome RunPolynomialFit(WindowState& state, UiHost& host, SolverLoader& loader) {
  return RunPolynomialFit(state, host, loader, WriteNow);
}

CommandOutcome RunPowerLawFit(WindowState& state, UiHost& host, SolverLoader& loader) {
  return RunPowerLawFit(state, host, loader, WriteNow);
}

CommandOutcome RunPolynomialFit(WindowState& state, UiHost& host, SolverLoader& loader,
                                const ResultWriter& write) {
  if (RefuseWithoutDataOrCoef(state, host)) return CommandOutcome::Refused;
  const TessivRoutine tessiv = LoadSolver(loader);
  tessiv(state.Data->Pointers(), state.Coef.get(), state.NumPoints, state.MMax, state.JindDu);
  UnloadSolver(loader);

  write(ResultFileName(state.DataFileName),
        PolynomialResultBytes(state.JindDu, state.Coef.get(), state.MMax));
  RecordFit(state.Cmd, true);
  return CommandOutcome::Done;
}

CommandOutcome RunPowerLawFit(WindowState& state, UiHost& host, SolverLoader& loader,
                              const ResultWriter& write) {
  if (RefuseWithoutDataOrCoef(state, host)) return CommandOutcome::Refused;
  // Refused before the library is touched: a logarithm of such a value has
  // no real answer, and a fit of NaN would be written out as a result.
  if (const int32_t bad = FirstNonPositivePoint(*state.Data, state.NumPoints)) {
    host.ShowNotice(texts::kPowerLawNotPositiveHead + std::to_string(bad) +
                    texts::kPowerLawNotPositiveTail);
    return CommandOutcome::Refused;
  }

  const TessivRoutine tessiv = LoadSolver(loader);
  // The line ln y = c0 + c1 ln x: each logarithm taken in double of the
  // single value and stored as a single again, x before y at each point.
  const PointColumns& data = *state.Data;
  PointColumns& ln = *state.LnData;
  for (int32_t i = 0; i < state.NumPoints; ++i) {
    ln.X()[i] = static_cast<float>(std::log(static_cast<double>(data.X()[i])));
    ln.Y()[i] = static_cast<float>(std::log(static_cast<double>(data.Y()[i])));
  }
  tessiv(ln.Pointers(), state.Coef.get(), state.NumPoints, 1, state.JindDu);
  UnloadSolver(loader);

  write(ResultFileName(state.DataFileName),
        PowerLawResultBytes(state.JindDu, state.Coef[0], state.Coef[1]));
  RecordFit(state.Cmd, false);
  return CommandOutcome::Done;
}

}  // namespace corvan
