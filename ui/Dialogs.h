// The modal boxes and file dialogs the windows ask the user through.  The
// program shows the desktop's own; a test answers them without a person,
// behind this same interface.
#pragma once

#include <QString>
#include <optional>

// An open-file dialog as a command sets it up.  The chosen file need not
// exist; the first of the name filters is the one selected.
struct OpenFileRequest {
  QString title;
  QString folder;
  QString nameFilters;  // "desc(*.a);;desc(*.b)"
};

// A save-file dialog: a name typed without an extension gets "." and
// defaultSuffix added, and an existing file is replaced without a question.
struct SaveFileRequest {
  QString nameFilters;
  QString defaultSuffix;
  QString folder;  // empty: the dialog's own choice
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The notice box: captioned with the application title, one OK button.
  virtual void ShowNotice(const QString& text) = 0;
  // The error box: captioned "Error", error icon, one OK button.
  virtual void ShowErrorBox(const QString& text) = 0;
  // The top-level error display for an error that escaped a command:
  // captioned with the application title, error icon, one OK button.
  // text is already what the user reads, full stop included.
  virtual void ShowEscapedError(const QString& text) = 0;
  // The chosen path, or nothing when the user cancels.
  virtual std::optional<QString> AskOpenFileName(const OpenFileRequest& request) = 0;
  virtual std::optional<QString> AskSaveFileName(const SaveFileRequest& request) = 0;
};
