// One data file taken through the window's open, fit and draw commands, for
// a caller that goes on to the next file whatever became of this one: the
// batch tool.  The window stops at the first fatal data error; a run over
// many files must not, and must say which kind of failure each file met.
#pragma once

#include <optional>
#include <string>

#include "Assessment.h"
#include "CoefficientRounding.h"
#include "DrawCommand.h"
#include "SolverLoader.h"
#include "UiHost.h"
#include "WindowState.h"
#include "WorkbookReader.h"

namespace corvan {

// Why a file gave no fit.  Data and TooFew are faults of the data (the
// window ends the process for them); File and Solver are not.
enum class FileFailure {
  None,
  Data,    // a damaged file, or power-law data that are not all above 0
  TooFew,  // fewer than 3 pairs
  File,    // a file that cannot be read (or has an unknown type) or written
  Solver,  // the solver library cannot be loaded, looked into or unloaded
};

struct FileFit {
  FileFailure Failure = FileFailure::None;
  // The last text the user was shown, when Failure is not None.
  std::string Message;
  // The judgement of the fit, as a draw gives it: there whenever a fit was
  // asked for and Failure is None.
  std::optional<DrawnFit> Drawn;
  // The result file the fit wrote, its full path: there whenever Drawn is.
  std::string ResultFile;
  // What the coefficients' rounding to singles alone can do to the fitted
  // values: there whenever Drawn is and the fit is a polynomial.  The
  // window does not ask; a script reading the numbers should be told.
  std::optional<CoefficientRounding> Rounding;
};

// Which commands to run after the open: none (the data set alone is
// wanted), or a fit of this kind and a draw that keeps columns or not.
struct FileFitRequest {
  bool fit = true;
  FitKind kind = FitKind::Polynomial;
  AssessedColumns columns = AssessedColumns::Drop;
  // The most points whose columns Keep keeps; a larger data set is judged
  // alone, as with Drop.
  int32_t keepColumnsUpTo = INT32_MAX;
};

// Opens path into state (which should hold no data set, so that each file
// is taken as if it were the only one) with OpenChosenFile, then fits and
// draws as request asks.  Every text goes to host as the commands show it,
// and an error a command raises is shown as it stands
// (host.ShowErrorBox(what)), memory exhaustion as the data format message.
// host.EndProcess is never called: the end a command asks for after a
// fatal data error becomes a Data or TooFew failure, and returns here.
// The working folder, as after OpenChosenFile, is the data file's once it
// was loaded.
FileFit FitDataFile(WindowState& state, UiHost& host, WorkbookReader* xls, SolverLoader& loader,
                    const std::string& path, const FileFitRequest& request);

}  // namespace corvan
