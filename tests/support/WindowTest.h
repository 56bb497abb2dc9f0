// The scaffold of the window tests that run commands on files: each test
// function gets a temporary folder of its own as the working folder and a
// new main window on the recording dialogs, and the working folder the test
// program started in comes back afterwards, so that no test function sees
// another's files, answers or window.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "RecordingDialogs.h"
#include "Unit1.h"

class WindowTest : public QObject {
 protected:
  explicit WindowTest(RecordingDialogs& dialogs) : dialogs_(dialogs) {}

  // For init(): a new temporary folder, made the working folder.
  void EnterNewFolder() {
    savedCwd_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
  }

  // Replaces the window by a new one on dialogs that have shown nothing and
  // hold no answer, so that a user who is not asked cancels.  prepare runs
  // on the new window before it is shown.
  void ShowNewWindow(const std::function<void(TFrmMain&)>& prepare = {}) {
    window_.reset();
    dialogs_.Clear();
    dialogs_.openAnswer.reset();
    dialogs_.saveAnswer.reset();
    dialogs_.onBox = nullptr;
    window_ = std::make_unique<TFrmMain>(dialogs_);
    if (prepare) prepare(*window_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  // For cleanup(): the window goes while its working folder still exists,
  // and no box it might show reaches a test that has ended.
  void LeaveFolder() {
    dialogs_.onBox = nullptr;
    window_.reset();
    QDir::setCurrent(savedCwd_);
    dir_.reset();
  }

  // Writes content to the file at relative in the test's folder, making
  // the folders on the way.  Returns its full path, or nothing when it could
  // not be written.
  QString Write(const QString& relative, const QByteArray& content) {
    const QString path = dir_->filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(content);
    return file.fileName();
  }

  TFrmMain& w() const { return *window_; }

  RecordingDialogs& dialogs_;
  std::unique_ptr<TFrmMain> window_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString savedCwd_;
};
