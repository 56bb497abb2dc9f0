// The open command through the real window: the dialog it asks for, the
// data set and names it leaves, the command state and the layout after it.
// The cases that end the process run in a child: this program started
// again with "--open-child PATH", which opens PATH with the program's own
// ending of the process and prints each box it shows.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <cstring>

#include "CorvanApplication.h"
#include "FileDialogFilter.h"
#include "RecordingDialogs.h"
#include "Texts.h"
#include "Unit1.h"
#include "WindowTest.h"

namespace {

// Runs the open command against files written or copied into a new folder for each test, then
// checks the window's state, menu and layout. Outcomes fall into three groups: a load that
// replaces the data, a cancel or unreadable choice that keeps it, and a fatal file that ends the
// process. The first two run in this process through Open. The last goes through
// ExpectChildEndsWith, which starts this program again, and main sends that child to RunOpenChild
// instead of the tests.
QString U8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// The folder, the window and the recorded dialogs come from WindowTest. Rows for a slot are
// supplied by the slot of the same name ending in _data.
class TestOpenCommand : public WindowTest {
  Q_OBJECT
 public:
  explicit TestOpenCommand(RecordingDialogs& dialogs) : WindowTest(dialogs) {}

 private slots:
  void init();
  void cleanup();
  void pairedFiltersBecomeQtFilters_data();
  void pairedFiltersBecomeQtFilters();
  void asksWithTitleFolderAndFilters();
  void cancelChangesNothing();
  void goodFileLoadsAndResetsTheWindow();
  void upperCaseExtensionIsReadAsText();
  void nothingReadKeepsTheLoadedFileNamed_data();
  void nothingReadKeepsTheLoadedFileNamed();
  void fatalFilesEndTheProcessAfterTheirBox_data();
  void fatalFilesEndTheProcessAfterTheirBox();
  void workbooksLoadWhateverTheExtensionsCase_data();
  void workbooksLoadWhateverTheExtensionsCase();
  void fatalWorkbooksEndTheProcessAfterTheirBox_data();
  void fatalWorkbooksEndTheProcessAfterTheirBox();

 private:
  QString CopyWorkbook(const QString& fixture, const QString& relative);
  void Open(const QString& path);
  void ExpectChildEndsWith(const QString& path, const QString& box);
};

void TestOpenCommand::init() {
  // The folder comes before the window, because a new window takes its StartDir from the current
  // folder. Having two subfolders lets a test tell the folder of one load from that of the next.
  EnterNewFolder();
  QVERIFY(QDir().mkpath(dir_->filePath("first")));
  QVERIFY(QDir().mkpath(dir_->filePath("second")));
  ShowNewWindow();
}

void TestOpenCommand::cleanup() { LeaveFolder(); }

// Gives the path of the copy, or an empty string if copying failed; QFile::copy does not
// overwrite, so the target must be new. Fixtures are looked up from the xls folder, which is why
// the .xlsx ones are named with a leading ../xlsx/.
QString TestOpenCommand::CopyWorkbook(const QString& fixture, const QString& relative) {
  const QString to = dir_->filePath(relative);
  if (!QFile::copy(QStringLiteral(CORVAN_FIXTURES "/xls/") + fixture, to)) return {};
  return to;
}

void TestOpenCommand::Open(const QString& path) {
  // The answer stays set after the call, so a later trigger picks the same file again unless a
  // test changes or resets it.
  dialogs_.openAnswer = path;
  window_->btnOpen->trigger();
}

void TestOpenCommand::pairedFiltersBecomeQtFilters_data() {
  QTest::addColumn<QString>("paired");
  QTest::addColumn<QString>("qt");
  QTest::newRow("open")
      << U8(corvan::texts::kOpenFilter)
      << U8("文本源(*.txt);;Excel源(*.xls);;Excel源(*.xlsx);;CSV文件(*.csv;*.tsv);;所有文件(*.*)");
  QTest::newRow("save") << U8(corvan::texts::kSaveFilter) << U8("图元文件(*.wmf)");
  // The patterns are added in parentheses when the description lacks them, with the semicolon
  // turned into the space that Qt expects between patterns.
  QTest::newRow("pattern not in description") << "Data|*.txt;*.dat"
                                              << "Data(*.txt *.dat)";
  // Descriptions and patterns come in pairs, so the trailing B without a pattern is dropped.
  QTest::newRow("description without pattern") << "A(*.a)|*.a|B"
                                               << "A(*.a)";
}

void TestOpenCommand::pairedFiltersBecomeQtFilters() {
  QFETCH(QString, paired);
  QFETCH(QString, qt);
  QCOMPARE(QtNameFilters(paired), qt);
}

void TestOpenCommand::asksWithTitleFolderAndFilters() {
  window_->btnOpen->trigger();
  QCOMPARE(dialogs_.openRequests.size(), size_t{1});
  // Refers into the recorder's list, so it is read before Open adds another request.
  const OpenFileRequest& asked = dialogs_.openRequests[0];
  QCOMPARE(asked.title, U8("打开数据源"));
  QCOMPARE(asked.folder, QString::fromStdString(window_->state.StartDir));
  QCOMPARE(
      asked.nameFilters,
      U8("文本源(*.txt);;Excel源(*.xls);;Excel源(*.xlsx);;CSV文件(*.csv;*.tsv);;所有文件(*.*)"));

  // After a load the dialog starts in the loaded file's folder.
  Open(Write("second/a.txt", "1 2\n3 4\n5 6\n"));
  window_->btnOpen->trigger();
  QCOMPARE(dialogs_.openRequests.back().folder, dir_->filePath("second") + "/");
}

void TestOpenCommand::cancelChangesNothing() {
  Open(Write("first/a.txt", "1 2\n3 4\n5 6\n"));
  // These values differ from what a finished open leaves, so a cancel that ran any part of the
  // reset would show.
  window_->state.Cmd.jiSuanChecked = true;
  window_->state.Cmd.drawEnabled = true;
  window_->SyncCommandState();
  window_->PanDraw->show();
  window_->SetOuterSize(400, 450);
  const corvan::CommandState before = window_->state.Cmd;
  // The address serves as the identity of the data set: if it is unchanged, the set was neither
  // replaced nor read again.
  const float* data = window_->state.Data->X();

  dialogs_.openAnswer.reset();
  window_->btnOpen->trigger();

  QVERIFY(window_->state.Cmd == before);
  QVERIFY(window_->btnJiSuan->menuAction()->isChecked());
  QVERIFY(window_->btnOpen->isChecked());
  QCOMPARE(window_->state.Data->X(), data);
  QCOMPARE(window_->state.DataFileName, std::string("a.txt"));
  QVERIFY(window_->PanDraw->isVisible());
  QTRY_COMPARE(window_->frameGeometry().size(), QSize(400, 450));
  QVERIFY(dialogs_.boxes.empty());
}

void TestOpenCommand::goodFileLoadsAndResetsTheWindow() {
  // openChecked starts false and jiSuanChecked and drawChecked start true, so the open has to
  // change all three. multiChecked and drawEnabled are set to show that it leaves them alone.
  window_->state.Cmd = {.jiSuanChecked = true,
                        .multiChecked = true,
                        .drawChecked = true,
                        .jiSuanEnabled = true,
                        .drawEnabled = true};
  window_->PanDraw->show();
  window_->SetOuterSize(400, 450);
  // Moved off centre, so that the position checked at the end must come from the command.
  window_->move(0, 0);

  Open(Write("second/run.1.txt", "1 2\n3 4\n5 6\n7 8\n"));

  QVERIFY(dialogs_.boxes.empty());
  const corvan::WindowState& s = window_->state;
  QCOMPARE(s.NumPoints, 4);
  // Numbers are taken in pairs, so the fourth line, 7 8, lands at index 3 of X and Y.
  QCOMPARE(s.Data->X()[3], 7.0f);
  QCOMPARE(s.Data->Y()[3], 8.0f);
  // Only the folder is removed from the name; the extra dot in run.1.txt does not cut it short.
  QCOMPARE(s.DataFileName, std::string("run.1.txt"));
  QCOMPARE(QString::fromStdString(s.OpenDir), dir_->filePath("second") + "/");
  QCOMPARE(QDir::currentPath(), dir_->filePath("second"));
  // Flags of a finished open; the last fit's kind and the draw command stay.
  QVERIFY(window_->btnOpen->isChecked());
  QVERIFY(!window_->btnJiSuan->menuAction()->isChecked());
  QVERIFY(window_->btnJiSuan->menuAction()->isEnabled());
  QVERIFY(!window_->btnDraw->isChecked());
  QVERIFY(window_->btnDraw->isEnabled());
  QVERIFY(window_->btnMulti->isChecked());
  // Back to the settings-only layout, centred.
  QVERIFY(!window_->PanDraw->isVisible());
  QTRY_COMPARE(window_->frameGeometry().size(), QSize(400, 145));
  const QRect screen = window_->screen()->geometry();
  // The frame may settle late under a window manager, so size and place are awaited. On a 1920 by
  // 1080 screen the corner is expected at 760, 467.
  QTRY_COMPARE(window_->frameGeometry().topLeft(),
               QPoint((screen.width() - 400) / 2, (screen.height() - 145) / 2));

  // A second load replaces the set.
  Open(Write("second/b.txt", "1 2 3 4 5 6"));
  // Six numbers on a single line make three pairs, so line breaks do not matter to the reader.
  QCOMPARE(window_->state.NumPoints, 3);
  QCOMPARE(window_->state.DataFileName, std::string("b.txt"));
}

void TestOpenCommand::upperCaseExtensionIsReadAsText() {
  Open(Write("first/DATA.TXT", "1 2\n3 4\n5 6\n"));
  QVERIFY(dialogs_.boxes.empty());
  QCOMPARE(window_->state.NumPoints, 3);
  // The extension is matched without regard to case, but the stored name keeps its spelling.
  QCOMPARE(window_->state.DataFileName, std::string("DATA.TXT"));
}

// Each row names a file from which nothing can be read, for lack of a known extension, a workbook
// reader or the file itself. None of them is fatal, unlike a file that is read and found damaged.
void TestOpenCommand::nothingReadKeepsTheLoadedFileNamed_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("exists");
  QTest::addColumn<bool>("workbookReader");
  QTest::newRow("unknown extension") << "data.dat" << true << true;
  QTest::newRow("no extension") << "data" << true << true;
  QTest::newRow("workbook without its reader") << "book.xls" << true << false;
  QTest::newRow(".xlsx workbook without its reader") << "book.xlsx" << true << false;
  QTest::newRow("missing file") << "missing.txt" << false << true;
}

void TestOpenCommand::nothingReadKeepsTheLoadedFileNamed() {
  QFETCH(QString, name);
  QFETCH(bool, exists);
  QFETCH(bool, workbookReader);
  // A null reader means that workbooks cannot be read. The text file opened next does not need it
  // and still loads.
  if (!workbookReader) window_->SetWorkbookReader(nullptr);
  Open(Write("first/good.txt", "1 2\n3 4\n5 6\n"));
  window_->state.Cmd.jiSuanChecked = true;
  window_->PanDraw->show();
  const float* data = window_->state.Data->X();
  // A file that exists gets four valid pairs against the three already loaded, so a count of 3
  // afterwards proves that its content was not taken.
  const QString path =
      exists ? Write("second/" + name, "1 2\n3 4\n5 6\n7 8\n") : dir_->filePath("second/" + name);

  Open(path);

  // The box is a notice and not an error, and the process goes on after it.
  QCOMPARE(dialogs_.Shown(), QStringList{"notice:" + U8(corvan::texts::kReadFileError)});
  QCOMPARE(window_->state.NumPoints, 3);
  QCOMPARE(window_->state.Data->X(), data);
  QCOMPARE(window_->state.DataFileName, std::string("good.txt"));
  // Both folders stay with the last good load, although the failed choice lay in another one.
  QCOMPARE(QString::fromStdString(window_->state.OpenDir), dir_->filePath("first") + "/");
  QCOMPARE(QDir::currentPath(), dir_->filePath("first"));
  // The command still finishes: flags, layout.
  QVERIFY(window_->btnOpen->isChecked());
  QVERIFY(!window_->btnJiSuan->menuAction()->isChecked());
  QVERIFY(window_->btnJiSuan->menuAction()->isEnabled());
  QVERIFY(!window_->PanDraw->isVisible());
}

void TestOpenCommand::fatalFilesEndTheProcessAfterTheirBox_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("box");
  const QString tooFew = "error:" + U8(corvan::texts::kTooFewPoints);
  const QString damaged = "error:" + U8(corvan::texts::kDataFormatError);
  // Three pairs are the fewest accepted, so two are too few, and an empty file fails for the same
  // reason.
  QTest::newRow("two pairs") << QByteArray("1 2\n3 4\n") << tooFew;
  QTest::newRow("empty") << QByteArray() << tooFew;
  QTest::newRow("header line") << QByteArray("x y\n1 2\n3 4\n5 6\n") << damaged;
  QTest::newRow("comma separated") << QByteArray("1,2\n3,4\n5,6\n") << damaged;
  // Seven numbers leave the last x without its y, which counts as damage even though three whole
  // pairs come before it.
  QTest::newRow("odd count") << QByteArray("1 2\n3 4\n5 6\n7\n") << damaged;
}

void TestOpenCommand::fatalFilesEndTheProcessAfterTheirBox() {
  QFETCH(QByteArray, content);
  QFETCH(QString, box);
  ExpectChildEndsWith(Write("second/data.txt", content), box);
}

// Opens path in a child and expects exactly box, then the end with code 0.
void TestOpenCommand::ExpectChildEndsWith(const QString& path, const QString& box) {
  QProcess child;
  // The application path is absolute, so the child is found even though the tests change the
  // current folder.
  child.start(QCoreApplication::applicationFilePath(), {"--open-child", path});
  QVERIFY(child.waitForFinished(60000));
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
  // Checked before the code, because an exit code means something only after a normal exit.
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QCOMPARE(child.exitCode(), 0);
  // Comparing the whole output rules out a second box, and also the RETURNED line that the child
  // prints if the open comes back.
  QCOMPARE(out, "BOX " + box + "\n");
}

void TestOpenCommand::workbooksLoadWhateverTheExtensionsCase_data() {
  QTest::addColumn<QString>("fixture");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("points");
  QTest::addColumn<float>("lastY");
  // Each row gives the fixture, the name of its copy, the number of points and the last Y. The
  // values -12.25, 80 and 4 are exact in a float.
  QTest::newRow("plain") << "plain.xls"
                         << "plain.xls" << 5 << -12.25f;
  // The same workbook under another name must give the same five points, so only the case of the
  // extension is on trial.
  QTest::newRow("upper case") << "plain.xls"
                              << "PLAIN.XLS" << 5 << -12.25f;
  QTest::newRow("below empty rows") << "below-empty-rows.xls"
                                    << "rows.xls" << 8 << 80.0f;
  QTest::newRow("second sheet active") << "second-active.xls"
                                       << "two.xls" << 4 << 4.0f;
  QTest::newRow("xlsx") << "../xlsx/plain.xlsx"
                        << "plain.xlsx" << 5 << -12.25f;
  QTest::newRow("xlsx upper case") << "../xlsx/plain-calc.xlsx"
                                   << "PLAIN.XLSX" << 5 << -12.25f;
  QTest::newRow("xlsx mixed case") << "../xlsx/below-empty-rows-gnumeric.xlsx"
                                   << "rows.XlSx" << 8 << 80.0f;
  QTest::newRow("xlsx second sheet active") << "../xlsx/second-active-gnumeric.xlsx"
                                            << "two.xlsx" << 4 << 4.0f;
}

void TestOpenCommand::workbooksLoadWhateverTheExtensionsCase() {
  QFETCH(QString, fixture);
  QFETCH(QString, name);
  QFETCH(int, points);
  QFETCH(float, lastY);
  // If copying fails the path is empty, no data is loaded, and the checks below fail.
  Open(CopyWorkbook(fixture, "second/" + name));
  QVERIFY(dialogs_.boxes.empty());
  QCOMPARE(window_->state.NumPoints, points);
  // Reached only when the count has matched, so the index lies within the set.
  QCOMPARE(window_->state.Data->Y()[points - 1], lastY);
  QCOMPARE(QString::fromStdString(window_->state.DataFileName), name);
  QCOMPARE(QDir::currentPath(), dir_->filePath("second"));
  QVERIFY(window_->btnJiSuan->menuAction()->isEnabled());
}

void TestOpenCommand::fatalWorkbooksEndTheProcessAfterTheirBox_data() {
  QTest::addColumn<QString>("fixture");
  QTest::addColumn<QString>("box");
  const QString tooFew = "error:" + U8(corvan::texts::kTooFewPoints);
  const QString damaged = "error:" + U8(corvan::texts::kDataFormatError);
  QTest::newRow("too few rows") << "too-few.xls" << tooFew;
  QTest::newRow("header row") << "header-text.xls" << damaged;
  QTest::newRow("error value") << "error-value.xls" << damaged;
  QTest::newRow("text renamed") << "text-renamed.xls" << damaged;
  QTest::newRow("truncated") << "truncated.xls" << damaged;
  // An empty workbook counts as damaged, whereas an empty text file counts as having too few
  // points.
  QTest::newRow("empty file") << "empty.xls" << damaged;
  // The extension picks the reader and the content does not, so a workbook of the other kind is
  // damaged to the reader it reaches. The row with the .xls renamed to .xlsx is the reverse case.
  QTest::newRow("xlsx renamed") << "xlsx-renamed.xls" << damaged;
  QTest::newRow(".xlsx too few rows") << "../xlsx/too-few.xlsx" << tooFew;
  QTest::newRow(".xlsx header row") << "../xlsx/header-text-calc.xlsx" << damaged;
  QTest::newRow(".xlsx error value") << "../xlsx/error-value-gnumeric.xlsx" << damaged;
  QTest::newRow(".xlsx truncated") << "../xlsx/truncated.xlsx" << damaged;
  QTest::newRow(".xlsx not a workbook") << "../xlsx/not-a-workbook.xlsx" << damaged;
  QTest::newRow(".xls renamed .xlsx") << "../xlsx/xls-renamed.xlsx" << damaged;
}

// Runs in a child, as the end of the process would otherwise take the test run with it. The
// fixture ../xlsx/too-few.xlsx, for example, is copied to second/book.xlsx.
void TestOpenCommand::fatalWorkbooksEndTheProcessAfterTheirBox() {
  QFETCH(QString, fixture);
  QFETCH(QString, box);
  // Named with the fixture's own extension, which picks the reader.
  ExpectChildEndsWith(CopyWorkbook(fixture, "second/book." + QFileInfo(fixture).suffix()), box);
}

// The child: opens path through the window's own command, with boxes that
// print themselves and the program's own end of the process.  Reaching the
// end of this function means the process was not ended.
static int RunOpenChild(int argc, char* argv[]) {
  RecordingDialogs dialogs;
  // Makes each box print itself to standard output, where the parent reads it.
  dialogs.echo = true;
  CorvanApplication app(argc, argv, dialogs);
  TFrmMain window(dialogs);
  window.show();
  // Arguments arrive in the local 8-bit encoding. The answer must be set before the trigger, or
  // the dialog would count as cancelled.
  dialogs.openAnswer = QString::fromLocal8Bit(argv[2]);
  window.btnOpen->trigger();
  // The extra line and the code 3 each fail the parent's checks, which expect one box and code 0.
  std::printf("RETURNED\n");
  return 3;
}

int main(int argc, char* argv[]) {
  // Decided before any test object exists, so the child never runs the tests. Checking argc first
  // keeps argv[1] and argv[2] within the arguments given.
  if (argc == 3 && std::strcmp(argv[1], "--open-child") == 0) return RunOpenChild(argc, argv);
  RecordingDialogs dialogs;
  // Qt needs the application object before the first widget, and the tests create their windows
  // later, inside qExec.
  CorvanApplication app(argc, argv, dialogs);
  TestOpenCommand test(dialogs);
  // qExec gives the number of failed tests, so the program ends with 0 only if none failed.
  return QTest::qExec(&test, argc, argv);
}

#include "tst_opencommand.moc"
