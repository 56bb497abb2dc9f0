// The desktop's own message boxes and file dialogs behind Dialogs.
#pragma once

#include "Dialogs.h"

class QtDialogs : public Dialogs {
 public:
  void ShowNotice(const QString& text) override;
  void ShowErrorBox(const QString& text) override;
  void ShowEscapedError(const QString& text) override;
  std::optional<QString> AskOpenFileName(const OpenFileRequest& request) override;
  std::optional<QString> AskSaveFileName(const SaveFileRequest& request) override;
};
