// Everything the main window owns beyond its controls: the window state and
// the command state.  Plain data, so that every command runs and is tested
// without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PointColumns.h"

namespace corvan {

// The seven flags that record how far the user has got.  The main window
// shows them as check marks and greyed menu items.
struct CommandState {
  bool openChecked = false;    // btnOpen.Checked
  bool jiSuanChecked = false;  // btnJiSuan.Checked: a fit since the last load
  bool multiChecked = false;   // btnMulti.Checked: last fit was polynomial
  bool yAxB1Checked = false;   // btnYAxB1.Checked: last fit was a power law
  bool drawChecked = false;    // btnDraw.Checked
  bool jiSuanEnabled = false;  // btnJiSuan.Enabled
  bool drawEnabled = false;    // btnDraw.Enabled

  bool operator==(const CommandState&) const = default;
};

struct WindowState {
  // Absent until a file is loaded; a chart may share it (DrawnFit::Points).
  std::shared_ptr<PointColumns> Data;
  std::unique_ptr<PointColumns> LnData;  // exists exactly when Data does
  std::unique_ptr<float[]> Coef;         // MMax + 1 entries when present
  int32_t MMax = 0;
  int32_t NumPoints = 0;
  float JindDu = 0.0f;
  std::string DataFileName;  // the loaded file's name, without its folder
  std::string StartDir;      // working folder at start-up
  std::string OpenDir;       // folder the open dialog starts in, ends in '/'
  CommandState Cmd;
};

}  // namespace corvan
