// A whole session of the main window, as a user has it: open a text file,
// fit a polynomial with the solver library the program ships, draw, open a
// second file of another size, fit at another degree, draw, exit through
// the menu, and destroy the window.  Every data set, every coefficient
// array, the chart's points and the solver library loaded for each fit must
// be released by then.  Built with AddressSanitizer, this program asks
// LeakSanitizer for unreachable memory right after the window is gone, and
// LeakSanitizer looks again at process exit; in a build without it the
// session still runs as a check of the road itself.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "CorvanTestMain.h"
#include "Unit1.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVAN_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CORVAN_LEAK_CHECK 1
#endif
#ifdef CORVAN_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// n points near a cubic, "x y" a line.
QByteArray CubicPoints(int n) {
  QByteArray text;
  for (int i = 1; i <= n; ++i) {
    const double x = i * 0.5;
    const double y = 0.25 * x * x * x - x + 2 + ((i % 3) - 1) * 0.01;
    text += QByteArray::number(x) + ' ' + QByteArray::number(y) + '\n';
  }
  return text;
}

}  // namespace

class TestLeakCycle : public QObject {
  Q_OBJECT
 public:
  explicit TestLeakCycle(RecordingDialogs& dialogs) : dialogs_(dialogs) {}

 private slots:
  void loadFitDrawReloadAndExitLeaveNothingBehind();

 private:
  void OpenFitDraw(TFrmMain& window, const QString& path, const char* degree,
                   const QString& resultFile);

  RecordingDialogs& dialogs_;
};

// One pass of the road: the file through the open dialog, the degree typed
// into its box, the polynomial fit and the draw, each from the menu.
void TestLeakCycle::OpenFitDraw(TFrmMain& window, const QString& path, const char* degree,
                                const QString& resultFile) {
  dialogs_.openAnswer = path;
  window.btnOpen->trigger();
  QVERIFY(window.state.Data != nullptr);
  window.EditMMax->setText(QLatin1String(degree));
  window.btnMulti->trigger();
  QVERIFY(QFile::exists(resultFile));
  window.btnDraw->trigger();
  QVERIFY(window.PanDraw->isVisible());
  QCOMPARE(window.ChartDraw->SeriesYuan->Count(), window.state.NumPoints);
  QVERIFY2(dialogs_.boxes.empty(), qPrintable(dialogs_.Shown().join(QLatin1Char('\n'))));
}

void TestLeakCycle::loadFitDrawReloadAndExitLeaveNothingBehind() {
  const QString savedCwd = QDir::currentPath();
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const struct {
    const char* name;
    int points;
  } files[] = {{"first.txt", 7}, {"second.txt", 40}};
  for (const auto& f : files) {
    QFile file(dir.filePath(QLatin1String(f.name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(CubicPoints(f.points));
  }
  dialogs_.Clear();

  auto* window = new TFrmMain(dialogs_);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));

  OpenFitDraw(*window, dir.filePath("first.txt"), "3", dir.filePath("first-Result.txt"));
  QCOMPARE(window->state.NumPoints, 7);
  OpenFitDraw(*window, dir.filePath("second.txt"), "5", dir.filePath("second-Result.txt"));
  QCOMPARE(window->state.NumPoints, 40);
  window->ChartDraw->replot();

  window->btnTuiChu->trigger();
  QTRY_VERIFY(!window->isVisible());
  delete window;
  QDir::setCurrent(savedCwd);
  QVERIFY(dialogs_.boxes.empty());

#ifdef CORVAN_LEAK_CHECK
  // Non-zero when unreachable memory was found; the report is on stderr.
  QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
#endif
}

CORVAN_TEST_MAIN(TestLeakCycle)
#include "tst_leakcycle.moc"
