#include "CorvanApplication.h"

#include <string>

#include "Errors.h"
#include "NoQtSettings.h"
#include "QtChineseTexts.h"

namespace {

// The message the display shows for an escaped error.
std::string EscapedMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Exception of unknown type";
  }
}

}  // namespace

CorvanApplication::CorvanApplication(int& argc, char** argv, Dialogs& display)
    : QApplication(argc, argv), display_(display) {
  KeepNoQtSettings();
  LoadQtChineseTexts(*this);
  UseChineseLocale();
}

bool CorvanApplication::notify(QObject* receiver, QEvent* event) {
  std::exception_ptr escaped;
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    escaped = std::current_exception();
  }
  // Shown outside the handler: the box runs an event loop of its own.
  ShowEscapedError(escaped);
  return false;
}

void CorvanApplication::ShowEscapedError(const std::exception_ptr& error) {
  const std::string text = corvan::TopLevelErrorText(EscapedMessage(error));
  display_.ShowEscapedError(QString::fromStdString(text));
}
