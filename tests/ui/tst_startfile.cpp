// The file named on the command line at start, as a file manager's "Open
// with" hands it over: which arguments name a file to open, and that the
// window opens it once its event loop runs, as a drop does.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "CorvanTestMain.h"
#include "StartFile.h"
#include "Unit1.h"

class TestStartFile : public QObject {
  Q_OBJECT
 public:
  explicit TestStartFile(RecordingDialogs& dialogs) : dialogs_(dialogs) {}

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void argumentsNameAFileOrNothing_data();
  void argumentsNameAFileOrNothing();
  void theWindowOpensItFromItsEventLoop();

 private:
  RecordingDialogs& dialogs_;
  QTemporaryDir dir_;
  QString savedCwd_;
};

void TestStartFile::initTestCase() {
  QVERIFY(dir_.isValid());
  savedCwd_ = QDir::currentPath();
  QDir(dir_.path()).mkdir(QStringLiteral("folder.txt"));
  for (const char* name : {"data.txt", "数据 文件.txt", "-dash.txt"}) {
    QFile file(dir_.filePath(QString::fromUtf8(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1 2\n2 4\n3 6\n");
  }
  QVERIFY(QDir::setCurrent(dir_.path()));
}

void TestStartFile::cleanupTestCase() { QDir::setCurrent(savedCwd_); }

void TestStartFile::argumentsNameAFileOrNothing_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("opened");  // empty: nothing is opened
  const QString data = dir_.filePath(QStringLiteral("data.txt"));
  QTest::newRow("no argument") << QStringList{} << QString();
  QTest::newRow("an absolute name") << QStringList{data} << data;
  QTest::newRow("a relative name") << QStringList{QStringLiteral("data.txt")} << data;
  QTest::newRow("a Chinese name with a blank") << QStringList{QStringLiteral("数据 文件.txt")}
                                               << dir_.filePath(QStringLiteral("数据 文件.txt"));
  QTest::newRow("a name through ./ that starts with a dash")
      << QStringList{QStringLiteral("./-dash.txt")} << dir_.filePath(QStringLiteral("-dash.txt"));
  QTest::newRow("an option, though a file of that name exists")
      << QStringList{QStringLiteral("-dash.txt")} << QString();
  QTest::newRow("Qt's options") << QStringList{QStringLiteral("-reverse")} << QString();
  QTest::newRow("an option and a file") << QStringList{QStringLiteral("-style"), data} << QString();
  QTest::newRow("two files") << QStringList{data, data} << QString();
  QTest::newRow("a name that does not exist")
      << QStringList{QStringLiteral("gone.txt")} << QString();
  QTest::newRow("a folder") << QStringList{QStringLiteral("folder.txt")} << QString();
  QTest::newRow("an empty argument") << QStringList{QString()} << QString();
}

void TestStartFile::argumentsNameAFileOrNothing() {
  QFETCH(QStringList, args);
  QFETCH(QString, opened);
  const std::optional<QString> file = FileNamedAtStart(args);
  QCOMPARE(file.value_or(QString()), opened);
}

// Asked before the window shows, the open waits for the event loop; then
// the data set is there, the working folder is the file's, and the fit
// submenu is enabled, as after the open dialog.
void TestStartFile::theWindowOpensItFromItsEventLoop() {
  dialogs_.Clear();
  QVERIFY(QDir::setCurrent(savedCwd_));
  TFrmMain window(dialogs_);
  window.OpenSoon(dir_.filePath(QStringLiteral("数据 文件.txt")));
  QCOMPARE(window.state.NumPoints, 0);
  window.show();
  QTRY_COMPARE(window.state.NumPoints, 3);
  QCOMPARE(QString::fromStdString(window.state.DataFileName), QStringLiteral("数据 文件.txt"));
  QCOMPARE(QDir::currentPath(), QDir(dir_.path()).canonicalPath());
  QVERIFY(window.btnJiSuan->menuAction()->isEnabled());
  QVERIFY(dialogs_.Shown().isEmpty());
  QVERIFY(QDir::setCurrent(dir_.path()));
}

CORVAN_TEST_MAIN(TestStartFile)
#include "tst_startfile.moc"
