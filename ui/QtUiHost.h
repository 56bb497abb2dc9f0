// What the commands in core/ ask of the desktop, answered through the
// window's Dialogs.
#pragma once

#include "Dialogs.h"
#include "UiHost.h"

class QtUiHost : public corvan::UiHost {
 public:
  explicit QtUiHost(Dialogs& dialogs) : dialogs_(dialogs) {}
  void ShowNotice(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  // Ends the process at once, from inside a command: the standard streams
  // are flushed and the process leaves through _Exit.  Neither the event
  // loop nor any destructor or exit handler runs, because tearing Qt down
  // from the middle of an event handler, with the window and the
  // application object still alive on the stack, is not something Qt
  // survives reliably.  Open files are closed by the system.
  [[noreturn]] void EndProcess(int code) override;

 private:
  Dialogs& dialogs_;
};
