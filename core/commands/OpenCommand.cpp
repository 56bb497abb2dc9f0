#include "OpenCommand.h"

#include <exception>
#include <filesystem>

#include "DelimitedReader.h"
#include "Errors.h"
#include "TextReader.h"
#include "Texts.h"
#include "WorkbookFormat.h"

namespace corvan {

namespace {

// Reads the file by its extension; true when a data set was loaded.
bool ReadByExtension(WindowState& state, UiHost& host, WorkbookReader* xls,
                     const std::string& fullPath, const std::string& name) {
  const std::string ext = LowerExtension(name);
  if (ext == ".txt") return ReadTextData(state, host, fullPath);
  if (IsDelimitedText(name)) return ReadDelimitedData(state, host, fullPath);
  if (WorkbookFormatOf(name) != WorkbookFormat::kNone && xls != nullptr) {
    xls->ReadExcelData(state, host, fullPath);
    return true;
  }
  // Reading nothing from a file the user chose must not look like success.
  host.ShowNotice(texts::kReadFileError);
  return false;
}

}  // namespace

// The outer handler takes every std::exception raised while the file is
// read, memory exhaustion included, and ends the process: a half-read data
// set is never left behind for a fit.  A test host's end-of-process signal
// that does not derive from std::exception passes through untouched.
CommandOutcome OpenChosenFile(WindowState& state, UiHost& host, WorkbookReader* xls,
                              const std::string& fullPath) {
  try {
    const std::filesystem::path chosen = std::filesystem::absolute(fullPath);
    const std::string name = chosen.filename().string();
    std::string folder = chosen.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';

    const bool loaded = ReadByExtension(state, host, xls, chosen.string(), name);
    if (loaded) {
      // Result files are written by bare name into the working folder, so
      // it follows the loaded file, and only a loaded one.
      state.DataFileName = name;
      state.OpenDir = folder;
      std::filesystem::current_path(folder);
    }
    state.Cmd.openChecked = true;
    state.Cmd.jiSuanChecked = false;
    state.Cmd.drawChecked = false;
    state.Cmd.jiSuanEnabled = true;
    return loaded ? CommandOutcome::Done : CommandOutcome::Refused;
  } catch (const std::exception& e) {
    host.ShowErrorBox(texts::kDataFormatError);
    if (const auto* at = dynamic_cast<const DataLineError*>(&e)) host.ShowFaultPlace(at->what());
    host.EndProcess(0);
    return CommandOutcome::Refused;  // for a host whose EndProcess returns
  }
}

}  // namespace corvan
