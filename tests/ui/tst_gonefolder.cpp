// The window started from a working folder that no longer exists (a shell
// still standing in a deleted folder): start-up completes every step, the
// home folder stands in for the start folder, and the road works.
#include <unistd.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "CorvanTestMain.h"
#include "Unit1.h"

class TestGoneFolder : public QObject {
  Q_OBJECT
 public:
  explicit TestGoneFolder(RecordingDialogs& dialogs) : dialogs_(dialogs) {}

 private slots:
  void init();
  void cleanup();
  void startUpCompletesEveryStepAndStartsFromHome();
  void openAndFitWorkFromTheGoneFolder();

 private:
  RecordingDialogs& dialogs_;
  std::unique_ptr<TFrmMain> window_;
  QString savedCwd_;
};

void TestGoneFolder::init() {
  savedCwd_ = QDir::currentPath();
  QTemporaryDir gone;
  QVERIFY(gone.isValid());
  QVERIFY(QDir::setCurrent(gone.path()));
  QVERIFY(gone.remove());
  char probe[4096];
  QVERIFY(::getcwd(probe, sizeof probe) == nullptr);  // the folder really is gone
  dialogs_.Clear();
  dialogs_.openAnswer.reset();
  window_ = std::make_unique<TFrmMain>(dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestGoneFolder::cleanup() {
  window_.reset();
  QDir::setCurrent(savedCwd_);
}

void TestGoneFolder::startUpCompletesEveryStepAndStartsFromHome() {
  const corvan::WindowState& s = window_->state;
  QCOMPARE(dialogs_.Shown(), QStringList());
  QString home = QDir::homePath();
  if (!home.endsWith('/')) home += '/';
  QCOMPARE(QString::fromStdString(s.StartDir), home);
  QCOMPARE(s.OpenDir, s.StartDir);
  QCOMPARE(s.MMax, 1);
  QVERIFY(s.Coef);
  QCOMPARE(s.JindDu, 0.000001f);
  QCOMPARE(window_->EditMMax->text(), QStringLiteral("1"));
  QCOMPARE(window_->EditJindDu->text(), QStringLiteral("0.000001"));

  window_->btnOpen->trigger();  // cancelled
  QCOMPARE(dialogs_.openRequests.size(), size_t{1});
  QCOMPARE(dialogs_.openRequests[0].folder, home);
}

// The dialog gives a full path, so the gone folder is never needed again.
void TestGoneFolder::openAndFitWorkFromTheGoneFolder() {
  QTemporaryDir data;
  QVERIFY(data.isValid());
  QFile file(data.filePath("line.txt"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("1 3\n2 5\n3 7\n4 9\n");
  file.close();
  dialogs_.openAnswer = file.fileName();

  window_->btnOpen->trigger();
  window_->btnMulti->trigger();
  window_->btnDraw->trigger();

  QCOMPARE(dialogs_.Shown(), QStringList());
  QVERIFY(QFile::exists(data.filePath("line-Result.txt")));
  QVERIFY(window_->btnDraw->isChecked());
  QDir::setCurrent(savedCwd_);
}

CORVAN_TEST_MAIN(TestGoneFolder)
#include "tst_gonefolder.moc"
