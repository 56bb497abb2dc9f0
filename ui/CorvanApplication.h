// The application object: the one place where an error that escapes a
// command is caught and shown.
#pragma once

#include <QApplication>
#include <exception>

#include "Dialogs.h"

class CorvanApplication : public QApplication {
 public:
  // display shows the escaped errors; it must outlive the application.
  // Qt's own texts, numbers and dates are Chinese and Qt keeps no settings
  // of its own.
  CorvanApplication(int& argc, char** argv, Dialogs& display);

  // Delivers every event.  A std::exception (or anything else) thrown by a
  // handler while the event is delivered is shown with the top-level error
  // display, and the loop goes on with the next event; the state stays as
  // the handler left it.  Each nested delivery catches for itself, so an
  // error unwinds only the frames of the widget whose event raised it.
  bool notify(QObject* receiver, QEvent* event) override;

  // Shows error, as notify does, for one that escaped outside any event.
  void ShowEscapedError(const std::exception_ptr& error);

 private:
  Dialogs& display_;
};
