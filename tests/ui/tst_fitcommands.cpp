// The two fit commands on the real window with the solver library the
// program ships: the result file byte for byte, the command state and the
// coefficients a fit leaves, the three ways the library can fail, and the
// fits the commands refuse.  Every command is given from the event loop,
// as a menu click gives it, so that an error it raises reaches the
// program's top-level error display.
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CorvanTestMain.h"
#include "LibrarySolverLoader.h"
#include "ReadAll.h"
#include "Texts.h"
#include "Unit1.h"
#include "WindowTest.h"
#include "library_paths.h"

namespace {

namespace texts = corvan::texts;

QString U8(const char* text) { return QString::fromUtf8(text); }

// The result file's Chinese lines as their GBK bytes: 形式为, 结果如下：
// (followed by the empty line) and 计算精度：.
#define FORM_LINE            \
  "\xD0\xCE\xCA\xBD\xCE\xAA" \
  "Y=a0+a1*X+a2*X^2+...+am*X^m\r\n"
#define RESULTS_LINES                        \
  "\xBD\xE1\xB9\xFB\xC8\xE7\xCF\xC2\xA3\xBA" \
  "\r\n\r\n"
#define PRECISION_LINE                       \
  "\xBC\xC6\xCB\xE3\xBE\xAB\xB6\xC8\xA3\xBA" \
  "\r\n"

// y = 1 + 2x and y = 1.5 - 0.25x + 0.125x^2 at points whose values single
// precision holds exactly: their least-squares fits are exact.
const QByteArray kLine = "1 3\n2 5\n3 7\n4 9\n";
const QByteArray kQuadratic = "0 1.5\n1 1.375\n2 1.5\n3 1.875\n4 2.5\n";
// y = x^0.5 at powers of 4: ln y is exactly half of ln x in single
// precision too, so the line through the logarithms is exact.
const QByteArray kRootOfPowersOfFour = "1 1\n4 2\n16 4\n64 8\n";

// Gives a command as a click on its menu item does: from the event loop.
void Give(QAction* item) {
  QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
  QCoreApplication::sendPostedEvents(item, QEvent::MetaCall);
}

QList<float> Values(const float* values, int count) { return QList<float>(values, values + count); }

QList<float> CoefOf(const TFrmMain& w) { return Values(w.state.Coef.get(), w.state.MMax + 1); }

QList<float> LnColumnsOf(const TFrmMain& w) {
  const corvan::PointColumns& ln = *w.state.LnData;
  return Values(ln.X(), w.state.NumPoints) + Values(ln.Y(), w.state.NumPoints);
}

// A number as the result file prints it.
QByteArray Fixed9(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%10.9f", value);
  return text;
}

void Fill(float* values, int count, float value) { std::fill(values, values + count, value); }

// Result files anywhere under root, by path relative to it.
QStringList ResultFilesUnder(const QString& root) {
  QStringList found;
  QDirIterator it(root, {"*-Result.txt"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found << QDir(root).relativeFilePath(it.next());
  return found;
}

// The real solver library, watched: how often it is loaded, and unloading
// can be made to report failure after it has really unloaded, since a
// library that cannot be unloaded cannot be made on demand.
class WatchedSolver : public corvan::SolverLoader {
 public:
  bool Load(const std::string& name) override {
    ++loads;
    return real_.Load(name);
  }
  void* Resolve(const std::string& symbol) override { return real_.Resolve(symbol); }
  bool Unload() override { return real_.Unload() && !failUnload; }

  int loads = 0;
  bool failUnload = false;

 private:
  corvan::LibrarySolverLoader real_;
};

enum class Failure { MissingLibrary, MissingRoutine, CannotUnload };

}  // namespace

Q_DECLARE_METATYPE(Failure)

class TestFitCommands : public WindowTest {
  Q_OBJECT
 public:
  explicit TestFitCommands(RecordingDialogs& dialogs) : WindowTest(dialogs) {}

 private slots:
  void init();
  void cleanup();
  void polynomialFitWritesItsFileAndMarksTheFit_data();
  void polynomialFitWritesItsFileAndMarksTheFit();
  void resultFileIsNamedAfterTheStem_data();
  void resultFileIsNamedAfterTheStem();
  void powerLawFitReplacesThePolynomialFitAndMovesTheMark();
  void powerLawFilePrintsAFromItsLogarithm();
  void failingLibraryChangesNoFlagAndNoFile_data();
  void failingLibraryChangesNoFlagAndNoFile();
  void fitWithoutDataSetOnlyTellsTheUser_data();
  void fitWithoutDataSetOnlyTellsTheUser();
  void fitWithoutCoefficientsOnlyTellsTheUser_data();
  void fitWithoutCoefficientsOnlyTellsTheUser();
  void powerLawRefusesValuesWithoutALogarithm_data();
  void powerLawRefusesValuesWithoutALogarithm();
  void unwritableResultFileReachesTheErrorDisplay_data();
  void unwritableResultFileReachesTheErrorDisplay();

 private:
  void Open(const QString& path);
  QAction* FitItem(bool powerLaw) const { return powerLaw ? w().btnYAxB1 : w().btnMulti; }
  void ExpectFlags(const corvan::CommandState& expected);
  void ExpectSolverUnloaded();

  WatchedSolver solver_;
};

void TestFitCommands::init() {
  // The program starts in the test's folder: a result file written there
  // is found too.
  EnterNewFolder();
  QVERIFY(QDir().mkpath(dir_->filePath("data")));
  solver_.loads = 0;
  solver_.failUnload = false;
  ShowNewWindow([this](TFrmMain& window) { window.SetSolverLoader(&solver_); });
}

void TestFitCommands::cleanup() { LeaveFolder(); }

void TestFitCommands::Open(const QString& path) {
  dialogs_.openAnswer = path;
  Give(w().btnOpen);
}

// The seven flags, in the window state and on the menu.
void TestFitCommands::ExpectFlags(const corvan::CommandState& expected) {
  const corvan::CommandState& cmd = w().state.Cmd;
  QVERIFY(cmd == expected);
  QCOMPARE(w().btnOpen->isChecked(), expected.openChecked);
  QCOMPARE(w().btnJiSuan->menuAction()->isChecked(), expected.jiSuanChecked);
  QCOMPARE(w().btnMulti->isChecked(), expected.multiChecked);
  QCOMPARE(w().btnYAxB1->isChecked(), expected.yAxB1Checked);
  QCOMPARE(w().btnDraw->isChecked(), expected.drawChecked);
  QCOMPARE(w().btnJiSuan->menuAction()->isEnabled(), expected.jiSuanEnabled);
  QCOMPARE(w().btnDraw->isEnabled(), expected.drawEnabled);
}

// No copy of the library stays in the process once a command has ended.
void TestFitCommands::ExpectSolverUnloaded() {
  using corvan::fittest::IsLoaded;
  using corvan::fittest::LibraryIn;
  const std::string program = corvan::LibrarySolverLoader::ProgramFolder().toStdString();
  QVERIFY(!IsLoaded(LibraryIn(program)));
  QVERIFY(!IsLoaded(LibraryIn(corvan::fittest::kNoSymbolDir)));
}

// The flags of a finished fit (open, the fit, the draw command usable).
constexpr corvan::CommandState kAfterPolynomialFit{.openChecked = true,
                                                   .jiSuanChecked = true,
                                                   .multiChecked = true,
                                                   .jiSuanEnabled = true,
                                                   .drawEnabled = true};
constexpr corvan::CommandState kAfterPowerLawFit{.openChecked = true,
                                                 .jiSuanChecked = true,
                                                 .yAxB1Checked = true,
                                                 .jiSuanEnabled = true,
                                                 .drawEnabled = true};
constexpr corvan::CommandState kAfterFirstOpen{.openChecked = true, .jiSuanEnabled = true};

void TestFitCommands::polynomialFitWritesItsFileAndMarksTheFit_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QString>("mmax");
  QTest::addColumn<QString>("precision");
  QTest::addColumn<QList<float>>("coef");
  QTest::addColumn<QByteArray>("file");
  QTest::newRow("line at highest power 1") << kLine << "1"
                                           << "0.000001" << QList<float>{1, 2}
                                           << QByteArray(FORM_LINE RESULTS_LINES PRECISION_LINE
                                                         "0.000001000\t\r\n"
                                                         "a0\t\ta1\t\t\r\n"
                                                         "1.000000000\t2.000000000\t");
  // The worked example: 126 bytes.
  QTest::newRow("quadratic at highest power 2")
      << kQuadratic << "2"
      << "0.000001" << QList<float>{1.5f, -0.25f, 0.125f}
      << QByteArray(FORM_LINE RESULTS_LINES PRECISION_LINE
                    "0.000001000\t\r\n"
                    "a0\t\ta1\t\ta2\t\t\r\n"
                    "1.500000000\t-0.250000000\t0.125000000\t");
  // The precision is printed as the single it is held in.
  QTest::newRow("precision 0.1") << kLine << "1"
                                 << "0.1" << QList<float>{1, 2}
                                 << QByteArray(FORM_LINE RESULTS_LINES PRECISION_LINE
                                               "0.100000001\t\r\n"
                                               "a0\t\ta1\t\t\r\n"
                                               "1.000000000\t2.000000000\t");
}

void TestFitCommands::polynomialFitWritesItsFileAndMarksTheFit() {
  QFETCH(QByteArray, data);
  QFETCH(QString, mmax);
  QFETCH(QString, precision);
  QFETCH(QList<float>, coef);
  QFETCH(QByteArray, file);
  w().EditMMax->setText(mmax);
  w().EditJindDu->setText(precision);
  Open(Write("data/sample.txt", data));
  ExpectFlags(kAfterFirstOpen);

  Give(w().btnMulti);

  QCOMPARE(dialogs_.Shown(), QStringList());
  QCOMPARE(ReadAll(dir_->filePath("data/sample-Result.txt")), file);
  QCOMPARE(ResultFilesUnder(dir_->path()), QStringList{"data/sample-Result.txt"});
  QCOMPARE(CoefOf(w()), coef);
  ExpectFlags(kAfterPolynomialFit);
  QCOMPARE(solver_.loads, 1);
  ExpectSolverUnloaded();

  // A second fit replaces the file rather than adding to it.
  Give(w().btnMulti);
  QCOMPARE(ReadAll(dir_->filePath("data/sample-Result.txt")), file);
  ExpectFlags(kAfterPolynomialFit);
}

void TestFitCommands::resultFileIsNamedAfterTheStem_data() {
  QTest::addColumn<QString>("dataFile");
  QTest::addColumn<QString>("resultFile");
  QTest::newRow("plain") << "sample.txt"
                         << "sample-Result.txt";
  QTest::newRow("two dots") << "run.2.txt"
                            << "run-Result.txt";
  QTest::newRow("Chinese") << U8("数据.txt") << U8("数据-Result.txt");
  QTest::newRow("leading dot") << ".txt"
                               << "-Result.txt";
}

void TestFitCommands::resultFileIsNamedAfterTheStem() {
  QFETCH(QString, dataFile);
  QFETCH(QString, resultFile);
  Open(Write("data/" + dataFile, kLine));
  Give(w().btnMulti);
  QCOMPARE(dialogs_.Shown(), QStringList());
  QCOMPARE(ResultFilesUnder(dir_->path()), QStringList{"data/" + resultFile});
}

// A polynomial fit at highest power 3, then a power-law fit of the same
// data: the file holds only the power law's layout, the mark moves, Coef[2]
// and Coef[3] keep the polynomial's values, and LnData holds the
// logarithms.  A draw in between shows that the fit clears its mark.
void TestFitCommands::powerLawFitReplacesThePolynomialFitAndMovesTheMark() {
  w().EditMMax->setText("3");
  Open(Write("data/root.txt", kRootOfPowersOfFour));
  Give(w().btnMulti);
  QCOMPARE(dialogs_.Shown(), QStringList());
  ExpectFlags(kAfterPolynomialFit);
  const QList<float> polynomial = CoefOf(w());
  Give(w().btnDraw);
  QVERIFY(w().btnDraw->isChecked());

  Give(w().btnYAxB1);

  QCOMPARE(dialogs_.Shown(), QStringList());
  // The worked example: 83 bytes, A = e^0 printed as 1.
  QCOMPARE(ReadAll(dir_->filePath("data/root-Result.txt")),
           QByteArray(RESULTS_LINES PRECISION_LINE "0.000001000\t\r\n"
                                                   "A               B\r\n"
                                                   "1.000000000\t0.500000000\t"));
  ExpectFlags(kAfterPowerLawFit);
  QCOMPARE(CoefOf(w()), (QList<float>{0.0f, 0.5f, polynomial[2], polynomial[3]}));
  QList<float> logarithms;
  for (int column : {0, 1}) {
    for (int i = 0; i < w().state.NumPoints; ++i) {
      const float value = w().state.Data->Column(column)[i];
      logarithms << float(std::log(double(value)));
    }
  }
  QCOMPARE(LnColumnsOf(w()), logarithms);
  ExpectSolverUnloaded();

  // And back: the mark follows the last fit.
  Give(w().btnMulti);
  ExpectFlags(kAfterPolynomialFit);
}

// y = 3x: Coef[0] holds ln A, and the file prints A = e^Coef[0] worked out
// in double, never narrowed to single precision.
void TestFitCommands::powerLawFilePrintsAFromItsLogarithm() {
  Open(Write("data/triple.txt", "1 3\n2 6\n4 12\n8 24\n"));
  Give(w().btnYAxB1);
  QCOMPARE(dialogs_.Shown(), QStringList());
  const float lnA = w().state.Coef[0];
  const float b = w().state.Coef[1];
  QVERIFY2(std::fabs(lnA - std::log(3.0f)) < 1e-5f, qPrintable(QString::number(lnA)));
  QVERIFY(std::fabs(b - 1.0f) < 1e-5f);
  const QByteArray file = ReadAll(dir_->filePath("data/triple-Result.txt"));
  const QByteArray a = Fixed9(std::exp(double(lnA)));
  QVERIFY(file.endsWith("B\r\n" + a + '\t' + Fixed9(double(b)) + '\t'));
  // Narrowed to single, A would show other last digits.
  QVERIFY(a != Fixed9(double(float(std::exp(double(lnA))))));
}

void TestFitCommands::failingLibraryChangesNoFlagAndNoFile_data() {
  QTest::addColumn<Failure>("failure");
  QTest::addColumn<bool>("powerLaw");
  QTest::addColumn<QString>("shown");
  const QString cantLoad = "escaped:" + U8(texts::kCantLoadLibrary);
  const QString cantGetProc = "escaped:" + U8(texts::kCantGetProc);
  const QString cantFree = "escaped:" + U8(texts::kCantFree);
  QTest::newRow("missing library, polynomial") << Failure::MissingLibrary << false << cantLoad;
  QTest::newRow("missing library, power law") << Failure::MissingLibrary << true << cantLoad;
  QTest::newRow("no routine, polynomial") << Failure::MissingRoutine << false << cantGetProc;
  QTest::newRow("no routine, power law") << Failure::MissingRoutine << true << cantGetProc;
  QTest::newRow("cannot unload, polynomial") << Failure::CannotUnload << false << cantFree;
  QTest::newRow("cannot unload, power law") << Failure::CannotUnload << true << cantFree;
}

// After a successful polynomial fit, a fit whose library fails: the message
// (no full stop after "!"), no flag changed and the earlier result file as
// it was.  Before the routine runs Coef and LnData stay too; once it has
// run ("Can't Free!") they hold the new fit.  Then the library works again
// and the window goes on.
void TestFitCommands::failingLibraryChangesNoFlagAndNoFile() {
  QFETCH(Failure, failure);
  QFETCH(bool, powerLaw);
  QFETCH(QString, shown);
  Open(Write("data/data.txt", kLine));
  Give(w().btnMulti);
  const QString resultPath = dir_->filePath("data/data-Result.txt");
  const QByteArray earlierFile = ReadAll(resultPath);
  QVERIFY(earlierFile.endsWith("1.000000000\t2.000000000\t"));
  // Another precision, so that a file written by the failing fit would differ.
  w().EditJindDu->setText("0.001");
  Fill(w().state.Coef.get(), w().state.MMax + 1, 42.5f);
  Fill(w().state.LnData->X(), w().state.NumPoints, -7.25f);
  Fill(w().state.LnData->Y(), w().state.NumPoints, -7.25f);
  const QList<float> coefBefore = CoefOf(w());
  const QList<float> lnBefore = LnColumnsOf(w());

  QTemporaryDir emptyFolder;
  corvan::LibrarySolverLoader missing(emptyFolder.path());
  corvan::LibrarySolverLoader noRoutine(QString::fromStdString(corvan::fittest::kNoSymbolDir));
  switch (failure) {
    case Failure::MissingLibrary: {
      QLibrary elsewhere(QStringLiteral("QuelmarDll"));
      QVERIFY2(!elsewhere.load(), "the system's library search finds a QuelmarDll");
      w().SetSolverLoader(&missing);
      break;
    }
    case Failure::MissingRoutine:
      QVERIFY(QFile::exists(
          QString::fromStdString(corvan::fittest::LibraryIn(corvan::fittest::kNoSymbolDir))));
      w().SetSolverLoader(&noRoutine);
      break;
    case Failure::CannotUnload:
      solver_.failUnload = true;
      break;
  }
  dialogs_.Clear();

  Give(FitItem(powerLaw));

  QCOMPARE(dialogs_.Shown(), QStringList{shown});
  ExpectFlags(kAfterPolynomialFit);
  QCOMPARE(ReadAll(resultPath), earlierFile);
  QCOMPARE(ResultFilesUnder(dir_->path()), QStringList{"data/data-Result.txt"});
  ExpectSolverUnloaded();
  if (failure == Failure::CannotUnload) {
    // The routine ran: y = 1 + 2x, or its logarithms' line.
    if (powerLaw) {
      QVERIFY(LnColumnsOf(w()) != lnBefore);
      QVERIFY(w().state.Coef[1] > 0.5f && w().state.Coef[1] < 1.0f);
    } else {
      QCOMPARE(CoefOf(w()), (QList<float>{1, 2}));
      QCOMPARE(LnColumnsOf(w()), lnBefore);
    }
  } else {
    QCOMPARE(CoefOf(w()), coefBefore);
    QCOMPARE(LnColumnsOf(w()), lnBefore);
  }

  solver_.failUnload = false;
  w().SetSolverLoader(&solver_);
  dialogs_.Clear();
  Give(FitItem(powerLaw));
  QCOMPARE(dialogs_.Shown(), QStringList());
  QVERIFY(ReadAll(resultPath).contains("0.001000000\t\r\n"));
  ExpectFlags(powerLaw ? kAfterPowerLawFit : kAfterPolynomialFit);
}

void TestFitCommands::fitWithoutDataSetOnlyTellsTheUser_data() {
  QTest::addColumn<bool>("powerLaw");
  QTest::newRow("polynomial") << false;
  QTest::newRow("power law") << true;
}

// The submenu opens after an open that read nothing; a fit then has no data
// set to give the solver.
void TestFitCommands::fitWithoutDataSetOnlyTellsTheUser() {
  QFETCH(bool, powerLaw);
  Open(Write("data/data.dat", kLine));
  QCOMPARE(dialogs_.Shown(), QStringList{"notice:" + U8(texts::kReadFileError)});
  QVERIFY(w().btnJiSuan->menuAction()->isEnabled());
  const corvan::CommandState before = w().state.Cmd;
  const QList<float> coefBefore = CoefOf(w());
  dialogs_.Clear();

  Give(FitItem(powerLaw));

  QCOMPARE(dialogs_.Shown(), QStringList{"notice:" + U8(texts::kNoDataLoaded)});
  QCOMPARE(solver_.loads, 0);
  QCOMPARE(ResultFilesUnder(dir_->path()), QStringList());
  ExpectFlags(before);
  QCOMPARE(CoefOf(w()), coefBefore);
}

void TestFitCommands::fitWithoutCoefficientsOnlyTellsTheUser_data() {
  fitWithoutDataSetOnlyTellsTheUser_data();
}

// No highest power was ever accepted (a start-up whose edit held no valid
// one): a fit has no array for the solver to fill, and must not crash.
void TestFitCommands::fitWithoutCoefficientsOnlyTellsTheUser() {
  QFETCH(bool, powerLaw);
  Open(Write("data/data.txt", kLine));
  w().state.Coef.reset();
  w().state.MMax = 0;
  const corvan::CommandState before = w().state.Cmd;
  dialogs_.Clear();

  Give(FitItem(powerLaw));

  QCOMPARE(dialogs_.Shown(), QStringList{"notice:" + U8(texts::kNoHighestPower)});
  QCOMPARE(solver_.loads, 0);
  QCOMPARE(ResultFilesUnder(dir_->path()), QStringList());
  ExpectFlags(before);
  QVERIFY(!w().state.Coef);
}

void TestFitCommands::powerLawRefusesValuesWithoutALogarithm_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<int>("point");
  QTest::newRow("x negative at the first point") << QByteArray("-1 1\n2 2\n3 3\n") << 1;
  QTest::newRow("y negative at the second") << QByteArray("1 1\n2 -2\n3 3\n") << 2;
  QTest::newRow("x zero at the third") << QByteArray("1 1\n2 2\n0 3\n4 4\n") << 3;
  QTest::newRow("y zero at the last") << QByteArray("1 1\n2 2\n3 3\n4 0\n") << 4;
  QTest::newRow("the first of two") << QByteArray("1 1\n2 0\n-3 3\n") << 2;
}

// Nothing is loaded, transformed or written; the notice names the first
// such point counted from 1.  The polynomial fit takes the same data.
void TestFitCommands::powerLawRefusesValuesWithoutALogarithm() {
  QFETCH(QByteArray, data);
  QFETCH(int, point);
  Open(Write("data/data.txt", data));
  Fill(w().state.LnData->X(), w().state.NumPoints, -7.25f);
  Fill(w().state.LnData->Y(), w().state.NumPoints, -7.25f);
  const QList<float> lnBefore = LnColumnsOf(w());
  const QList<float> coefBefore = CoefOf(w());

  Give(w().btnYAxB1);

  QCOMPARE(dialogs_.Shown(),
           QStringList{U8("notice:Y=Ax^B拟合要求X和Y都大于0：第%1个点不符合").arg(point)});
  QCOMPARE(solver_.loads, 0);
  QCOMPARE(ResultFilesUnder(dir_->path()), QStringList());
  ExpectFlags(kAfterFirstOpen);
  QCOMPARE(LnColumnsOf(w()), lnBefore);
  QCOMPARE(CoefOf(w()), coefBefore);

  dialogs_.Clear();
  Give(w().btnMulti);
  QCOMPARE(dialogs_.Shown(), QStringList());
  ExpectFlags(kAfterPolynomialFit);
}

void TestFitCommands::unwritableResultFileReachesTheErrorDisplay_data() {
  fitWithoutDataSetOnlyTellsTheUser_data();
}

// A folder holds the result file's name (a read-only file would not stop a
// process running as root).  The message names the full path and the
// system's reason, and gets its full stop.
void TestFitCommands::unwritableResultFileReachesTheErrorDisplay() {
  QFETCH(bool, powerLaw);
  Open(Write("data/data.txt", kLine));
  QVERIFY(QDir().mkpath(dir_->filePath("data/data-Result.txt")));

  Give(FitItem(powerLaw));

  const QString path = QFileInfo(dir_->filePath("data")).canonicalFilePath() + "/data-Result.txt";
  QCOMPARE(dialogs_.Shown(),
           QStringList{U8("escaped:无法写入结果文件：%1（%2）.")
                           .arg(path, QString::fromLocal8Bit(std::strerror(EISDIR)))});
  ExpectFlags(kAfterFirstOpen);
  QVERIFY(QFileInfo(dir_->filePath("data/data-Result.txt")).isDir());
  ExpectSolverUnloaded();
}

CORVAN_TEST_MAIN(TestFitCommands)
#include "tst_fitcommands.moc"
