#include "FileFit.h"

#include <exception>
#include <future>
#include <new>
#include <string>
#include <system_error>

#include "Errors.h"
#include "FitCommand.h"
#include "OpenCommand.h"
#include "ResultFile.h"
#include "Texts.h"

namespace corvan {

namespace {

// Thrown by KeepingHost::EndProcess.  Outside std::exception, so that the
// commands' own handlers let it through, as they let a real exit happen.
struct EndAsked {};

// Passes every text on and keeps the last, which names the failure; turns
// the end of the process into EndAsked.
class KeepingHost : public UiHost {
 public:
  explicit KeepingHost(UiHost& inner) : inner_(inner) {}
  void ShowNotice(const std::string& text) override {
    last = text;
    inner_.ShowNotice(text);
  }
  void ShowErrorBox(const std::string& text) override {
    last = text;
    inner_.ShowErrorBox(text);
  }
  void ShowFaultPlace(const std::string& place) override { inner_.ShowFaultPlace(place); }
  [[noreturn]] void EndProcess(int /*code*/) override { throw EndAsked{}; }

  std::string last;

 private:
  UiHost& inner_;
};

// The result file written on a thread of its own; Finish waits for it and
// throws what the writing threw.  Where no thread (or no room for its
// state) can be had the file is written at once.  A writing still under
// way when the fit is given up is waited for all the same, so that no file
// is left half made.
class ResultWriting {
 public:
  ResultWriter Writer() {
    return [this](const std::string& name, std::string bytes) {
      try {
        // The bytes are copied, not moved: a thread refused leaves them here.
        done_ = std::async(std::launch::async, [name, bytes] { WriteResultFile(name, bytes); });
      } catch (const std::system_error&) {
        WriteResultFile(name, bytes);
      } catch (const std::bad_alloc&) {
        WriteResultFile(name, bytes);
      }
    };
  }

  void Finish() {
    if (done_.valid()) done_.get();
  }

 private:
  std::future<void> done_;
};

FileFit Failed(FileFailure failure, const std::string& message) {
  FileFit result;
  result.Failure = failure;
  result.Message = message;
  return result;
}

// The readers end the process after two texts only: the too-few message,
// and the data format message for everything else.
FileFit Ended(const KeepingHost& host) {
  return Failed(host.last == texts::kTooFewPoints ? FileFailure::TooFew : FileFailure::Data,
                host.last);
}

}  // namespace

FileFit FitDataFile(WindowState& state, UiHost& outer, WorkbookReader* xls, SolverLoader& loader,
                    const std::string& path, const FileFitRequest& request) {
  KeepingHost host(outer);
  try {
    // A file it did not read (missing, unknown type) is all the open
    // refuses; what it read and could not use ends the process.
    if (OpenChosenFile(state, host, xls, path) != CommandOutcome::Done) {
      return Failed(FileFailure::File, host.last);
    }
  } catch (const EndAsked&) {
    return Ended(host);
  }
  FileFit result;
  if (!request.fit) return result;
  try {
    // The result file reaches the disk (two flushes, the file's and its
    // folder's, each a wait on the disk of milliseconds to a tenth of a
    // second) while the fit is judged; its failure, when it fails, is the
    // one reported, as it came first.
    ResultWriting writing;
    const CommandOutcome fit = request.kind == FitKind::PowerLaw
                                   ? RunPowerLawFit(state, host, loader, writing.Writer())
                                   : RunPolynomialFit(state, host, loader, writing.Writer());
    // With a data set loaded and the settings taken, a fit refuses only
    // data it cannot use.
    if (fit != CommandOutcome::Done) return Failed(FileFailure::Data, host.last);
    result.ResultFile = state.OpenDir + ResultFileName(state.DataFileName);
    std::exception_ptr judging;
    try {
      result.Drawn = RunDrawCommand(
          state, host,
          state.NumPoints <= request.keepColumnsUpTo ? request.columns : AssessedColumns::Drop);
      if (request.kind == FitKind::Polynomial) {
        result.Rounding =
            JudgeCoefficientRounding(state.Data->X(), state.Data->Y(), state.NumPoints,
                                     state.Coef.get(), state.MMax, result.Drawn->Fit.StdDev);
      }
    } catch (...) {
      judging = std::current_exception();
    }
    writing.Finish();
    if (judging) std::rethrow_exception(judging);
  } catch (const EndAsked&) {
    return Ended(host);
  } catch (const std::bad_alloc&) {
    host.ShowErrorBox(texts::kDataFormatError);
    return Failed(FileFailure::Data, host.last);
  } catch (const SolverError& e) {
    host.ShowErrorBox(e.what());
    return Failed(FileFailure::Solver, host.last);
  } catch (const std::exception& e) {
    // Besides the solver, a fit writes its result file; that is what failed.
    host.ShowErrorBox(e.what());
    return Failed(FileFailure::File, host.last);
  }
  return result;
}

}  // namespace corvan
