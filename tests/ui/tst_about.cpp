// The About box: its texts and places, the mail link through the desktop's
// URL handling, the messenger link through a desktop entry in a data folder
// made for the test, and closing.
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "AuthorInfo.h"
#include "ClickLabel.h"
#include "CorvanTestMain.h"
#include "GuanYuU.h"
#include "MessengerLauncher.h"

namespace {

QString U8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// Takes the URLs the desktop is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls << url; }
};

class TestAbout : public QObject {
  Q_OBJECT
 public:
  explicit TestAbout(RecordingDialogs& dialogs) : dialogs_(dialogs) {}

 private slots:
  void init();
  void cleanup();
  void showsItsTextsInPlace();
  void mailLinkOpensTheMailtoUrl();
  void otherLabelsDoNothing();
  void messengerLinkStartsTheRecordedProgram_data();
  void messengerLinkStartsTheRecordedProgram();
  void messengerLinkFailsSilently_data();
  void messengerLinkFailsSilently();
  void execLinesGiveTheirProgram_data();
  void execLinesGiveTheirProgram();
  void closeButtonEndsTheBox();
  void labelsEndLeftOfTheButton();
  void enterPressesTheFocusedButton();

 private:
  void WriteEntry(const QByteArray& content);
  void WriteScript(const QString& path);

  RecordingDialogs& dialogs_;
  std::unique_ptr<TFrmGuanYu> box_;
  std::unique_ptr<QTemporaryDir> data_;
  UrlCatcher catcher_;
};

void TestAbout::init() {
  dialogs_.Clear();
  data_ = std::make_unique<QTemporaryDir>();
  QVERIFY(data_->isValid());
  qputenv("XDG_DATA_HOME", QFile::encodeName(data_->filePath("home")));
  qputenv("XDG_DATA_DIRS", QFile::encodeName(data_->filePath("system")));
  catcher_.urls.clear();
  QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher_, "Open");
  box_ = std::make_unique<TFrmGuanYu>();
  box_->show();
  QVERIFY(QTest::qWaitForWindowExposed(box_.get()));
}

void TestAbout::cleanup() {
  box_.reset();
  QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
  data_.reset();
}

void TestAbout::WriteEntry(const QByteArray& content) {
  QVERIFY(QDir().mkpath(data_->filePath("home/applications")));
  QFile entry(data_->filePath("home/applications/") + kMessengerDesktopEntry);
  QVERIFY(entry.open(QIODevice::WriteOnly));
  entry.write(content);
}

// A program that leaves its arguments, one a line, in "started" beside it.
void TestAbout::WriteScript(const QString& path) {
  QFile script(path);
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write(
      "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/started.tmp\"\n"
      "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n");
  script.close();
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestAbout::showsItsTextsInPlace() {
  QCOMPARE(box_->windowTitle(), U8("关于"));
  QCOMPARE(box_->size(), QSize(234, 106));
  QCOMPARE(box_->minimumSize(), box_->maximumSize());
  QVERIFY(!(box_->windowFlags() & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(box_->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(box_->windowFlags() & Qt::WindowCloseButtonHint);

  struct Expected {
    QLabel* label;
    int top;
    QString text;
  };
  const Expected labels[] = {
      {box_->Label4, 14, U8("版本：1.0")},
      {box_->Label1, 34, U8("作者：") + U8(corvan::author::kName)},
      {box_->Label3, 53, U8("QQ：") + U8(corvan::author::kMessengerNumber)},
      {box_->Label2, 72, U8("Email:") + U8(corvan::author::kEmail)},
  };
  for (const Expected& e : labels) {
    QCOMPARE(e.label->text(), e.text);
    QCOMPARE(e.label->pos(), QPoint(59, e.top));
  }
  QCOMPARE(box_->Label2->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(box_->Label3->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xE1));
  QCOMPARE(box_->Button1->text(), U8("关闭"));
  QCOMPARE(box_->Button1->geometry(), QRect(181, 81, 49, 23));
}

void TestAbout::mailLinkOpensTheMailtoUrl() {
  QTest::mouseClick(box_->Label2, Qt::LeftButton);
  QCOMPARE(catcher_.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:corvan@example.org"))});
  QVERIFY(box_->isVisible());
  QVERIFY(dialogs_.boxes.empty());
}

void TestAbout::otherLabelsDoNothing() {
  const QString script = data_->filePath("messenger");
  WriteScript(script);
  WriteEntry("[Desktop Entry]\nExec=" + QFile::encodeName(script) + "\n");
  QTest::mouseClick(box_->Label4, Qt::LeftButton);
  QTest::mouseClick(box_->Label1, Qt::LeftButton);
  QTest::qWait(300);
  QVERIFY(catcher_.urls.isEmpty());
  QVERIFY(!QFile::exists(data_->filePath("started")));
  QVERIFY(box_->isVisible());
}

void TestAbout::messengerLinkStartsTheRecordedProgram_data() {
  QTest::addColumn<QByteArray>("execLine");  // %1 stands for the program
  QTest::newRow("bare path") << QByteArray("Exec=%1");
  QTest::newRow("arguments and field codes left out") << QByteArray("Exec=%1 -x %U");
  QTest::newRow("quoted") << QByteArray("Exec=\"%1\" %u");
}

void TestAbout::messengerLinkStartsTheRecordedProgram() {
  QFETCH(QByteArray, execLine);
  const QString script = data_->filePath("messenger");
  WriteScript(script);
  WriteEntry("[Desktop Entry]\nType=Application\nName=Messenger\n" +
             execLine.replace("%1", QFile::encodeName(script)) + "\n");

  QTest::mouseClick(box_->Label3, Qt::LeftButton);

  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data_->filePath("started")), 10000);
  QFile started(data_->filePath("started"));
  QVERIFY(started.open(QIODevice::ReadOnly));
  QCOMPARE(started.readAll(), QByteArray("\n"));  // no arguments at all
  QVERIFY(box_->isVisible());
  QVERIFY(dialogs_.boxes.empty());
}

void TestAbout::messengerLinkFailsSilently_data() {
  QTest::addColumn<QByteArray>("entry");  // empty: no entry at all
  QTest::newRow("no entry") << QByteArray();
  QTest::newRow("no Exec key") << QByteArray("[Desktop Entry]\nName=Messenger\n");
  QTest::newRow("Exec of another group") << QByteArray("[Desktop Action x]\nExec=/bin/true\n");
  QTest::newRow("program missing") << QByteArray("[Desktop Entry]\nExec=/nonexistent/messenger\n");
  QTest::newRow("binary garbage") << QByteArray("\xff\xfe\x00[Desktop", 10);
}

void TestAbout::messengerLinkFailsSilently() {
  QFETCH(QByteArray, entry);
  if (!entry.isEmpty()) WriteEntry(entry);
  QTest::mouseClick(box_->Label3, Qt::LeftButton);
  QTest::qWait(100);
  QVERIFY(box_->isVisible());
  QVERIFY(dialogs_.boxes.empty());
}

void TestAbout::execLinesGiveTheirProgram_data() {
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("program");
  QTest::newRow("plain") << "[Desktop Entry]\nExec=/opt/m/bin/m\n"
                         << "/opt/m/bin/m";
  QTest::newRow("blanks around =") << "[Desktop Entry]\nExec = m %U\n"
                                   << "m";
  QTest::newRow("quoted with blank") << "[Desktop Entry]\nExec=\"/opt/my m/m\" --x\n"
                                     << "/opt/my m/m";
  // In the file: "/opt/a\\"b" and "/opt/a\\\\b": the backslash of the
  // string escapes comes off before the quoting rules.
  QTest::newRow("quoted escapes") << "[Desktop Entry]\nExec=\"/opt/a\\\\\"b\"\n"
                                  << "/opt/a\"b";
  QTest::newRow("quoted backslash") << "[Desktop Entry]\nExec=\"/opt/a\\\\\\\\b\"\n"
                                    << "/opt/a\\b";
  QTest::newRow("string escape for blank") << "[Desktop Entry]\nExec=/opt/a\\sb\n"
                                           << "/opt/a";
  QTest::newRow("CR LF") << "[Desktop Entry]\r\nExec=/opt/m\r\n"
                         << "/opt/m";
  QTest::newRow("first Exec of the main group")
      << "[Other]\nExec=/x\n[Desktop Entry]\nTryExec=/y\nExec=/z\nExec=/w\n"
      << "/z";
  QTest::newRow("empty Exec") << "[Desktop Entry]\nExec=\n"
                              << "";
}

void TestAbout::execLinesGiveTheirProgram() {
  QFETCH(QString, entry);
  QFETCH(QString, program);
  QCOMPARE(DesktopEntryProgram(entry), program);
}

void TestAbout::closeButtonEndsTheBox() {
  QTest::mouseClick(box_->Button1, Qt::LeftButton);
  QVERIFY(!box_->isVisible());
  QCOMPARE(box_->result(), int(QDialog::Rejected));
}

// The mail label shares its line with the close button.
void TestAbout::labelsEndLeftOfTheButton() {
  for (QLabel* label :
       std::initializer_list<QLabel*>{box_->Label4, box_->Label1, box_->Label3, box_->Label2}) {
    QVERIFY2(label->x() + label->width() <= box_->Button1->x(), qPrintable(label->text()));
    QCOMPARE(label->font().family(), QStringLiteral("Times New Roman"));
    QVERIFY(label->font().pixelSize() <= 11);
    QCOMPARE(label->font(), box_->Label2->font());
  }
}

void TestAbout::enterPressesTheFocusedButton() {
  box_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(box_.get()));
  QCOMPARE(QApplication::focusWidget(), box_->Button1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QVERIFY(!box_->isVisible());
  QCOMPARE(box_->result(), int(QDialog::Rejected));
}

CORVAN_TEST_MAIN(TestAbout)
#include "tst_about.moc"
