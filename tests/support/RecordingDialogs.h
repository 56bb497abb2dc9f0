// Answers the window's boxes and file dialogs without a person: records
// every box and every dialog request, and answers the dialogs with preset
// paths.  Shared by the window tests.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "Dialogs.h"

class RecordingDialogs : public Dialogs {
 public:
  struct Box {
    QString kind;  // "notice", "error" or "escaped"
    QString text;
  };

  void ShowNotice(const QString& text) override { Record({"notice", text}); }
  void ShowErrorBox(const QString& text) override { Record({"error", text}); }
  void ShowEscapedError(const QString& text) override { Record({"escaped", text}); }

  std::optional<QString> AskOpenFileName(const OpenFileRequest& request) override {
    openRequests.push_back(request);
    return openAnswer;
  }

  // Adds the default suffix to a name without one, as the desktop's save
  // dialog does.
  std::optional<QString> AskSaveFileName(const SaveFileRequest& request) override {
    saveRequests.push_back(request);
    if (!saveAnswer) return std::nullopt;
    if (QFileInfo(*saveAnswer).suffix().isEmpty() && !request.defaultSuffix.isEmpty()) {
      return *saveAnswer + QLatin1Char('.') + request.defaultSuffix;
    }
    return saveAnswer;
  }

  void Clear() {
    boxes.clear();
    openRequests.clear();
    saveRequests.clear();
  }

  // "kind:text" of every box so far, for comparing in one go.
  QStringList Shown() const {
    QStringList shown;
    for (const Box& box : boxes) shown << box.kind + QLatin1Char(':') + box.text;
    return shown;
  }

  std::vector<Box> boxes;
  std::vector<OpenFileRequest> openRequests;
  std::vector<SaveFileRequest> saveRequests;
  std::optional<QString> openAnswer;  // nothing: the user cancels
  std::optional<QString> saveAnswer;
  // Runs while a box "is open", to look at the window at that moment.
  std::function<void(const Box&)> onBox;
  // Prints each box on stdout as "BOX kind:text", for a parent process.
  bool echo = false;

 private:
  void Record(const Box& box) {
    boxes.push_back(box);
    if (echo) {
      std::printf("BOX %s:%s\n", qPrintable(box.kind), box.text.toUtf8().constData());
      std::fflush(stdout);
    }
    if (onBox) onBox(box);
  }
};
