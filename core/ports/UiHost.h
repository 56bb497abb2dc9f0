// What the commands ask of the desktop: the two message boxes and the end of
// the process.  The window supplies real boxes; the batch tool prints to
// stderr; tests record.
#pragma once

#include <string>

namespace corvan {

class UiHost {
 public:
  virtual ~UiHost() = default;
  // The notice box: captioned with the application title, one OK button.
  virtual void ShowNotice(const std::string& text) = 0;
  // The error box: captioned "Error", error icon, one OK button.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // Where in the data file the fault behind the data format message lies
  // ("line 7: ..."), said just after that message.  The window's box shows
  // the message alone, as it always has; the batch tool prints this too.
  virtual void ShowFaultPlace(const std::string& /*place*/) {}
  // Ends the process with the given code after a fatal data error.  Never
  // returns: it exits, or (in tests) throws.
  [[noreturn]] virtual void EndProcess(int code) = 0;
};

}  // namespace corvan
