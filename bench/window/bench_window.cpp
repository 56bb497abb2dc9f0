// Times the main window's road through one text file, as a user takes it:
// the open command answered with the file, the highest power typed as "9"
// into its box, the polynomial fit and the draw, until the chart has
// painted.  Each run takes a fresh window, shown, so that every run pays
// for what the first use of a window pays for; the process warms up on a
// small file first, so that loading fonts and the solver library's first
// use are not counted.  The file must sit in a folder the fit may write its
// result file into.
//
//   bench_window PATH [RUNS]          (default 3 runs)
//
// Prints one line for the run with the smallest sum, in milliseconds:
//   pairs open_ms degree_ms fit_ms draw_ms total_ms peak_rss_kib
// where peak_rss_kib is the process's peak resident set so far (VmHWM).
// A box shown by the window, or a step that leaves the window without what
// it should have made, ends the benchmark with exit code 1.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "CorvanApplication.h"
#include "QuietMessages.h"
#include "RecordingDialogs.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double open = 0, degree = 0, fit = 0, draw = 0;
  double Total() const { return open + degree + fit + draw; }
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_window: %s\n", why.c_str());
  std::exit(1);
}

double MillisecondsSince(Clock::time_point& start) {
  const Clock::time_point now = Clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - start).count();
  start = now;
  return ms;
}

// The process's peak resident set in KiB, as the kernel counts it.
long PeakRssKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Sees the chart paint after its next replot: the draw command only queues
// the replot, and a user sees nothing before the paint that follows it.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(TChartDraw* chart) : chart_(chart) {
    chart_->installEventFilter(this);
    connect(chart_, &QCustomPlot::afterReplot, this, [this] { replotted_ = true; });
  }
  ~PaintWatch() override { chart_->removeEventFilter(this); }

  // Delivers events until the chart has painted after a replot; false when
  // that has not happened within a minute.
  bool Wait() {
    QElapsedTimer waited;
    waited.start();
    while (!painted_) {
      if (waited.elapsed() > 60000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == chart_ && event->type() == QEvent::Paint && replotted_) painted_ = true;
    return false;
  }

 private:
  TChartDraw* chart_;
  bool replotted_ = false;
  bool painted_ = false;
};

void ExpectNoBox(const RecordingDialogs& dialogs, const char* step) {
  if (!dialogs.boxes.empty()) {
    Fail(std::string(step) + " showed " + dialogs.Shown().join(QLatin1String("; ")).toStdString());
  }
}

// One fresh window through open, degree, fit and draw.
Run OpenFitDraw(RecordingDialogs& dialogs, const QString& path, int* pairs) {
  dialogs.Clear();
  dialogs.openAnswer = path;
  const QFileInfo data(path);
  const QString result = data.absoluteDir().filePath(data.fileName().section('.', 0, 0) +
                                                     QLatin1String("-Result.txt"));
  QFile::remove(result);

  TFrmMain window(dialogs);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) Fail("the window was never exposed");
  QCoreApplication::processEvents();

  Run run;
  Clock::time_point start = Clock::now();
  window.btnOpenClick();
  run.open = MillisecondsSince(start);
  ExpectNoBox(dialogs, "open");
  if (window.state.Data == nullptr) Fail("open left no data set");

  // A user selects the box's text and types the new highest power.
  window.EditMMax->setFocus();
  window.EditMMax->selectAll();
  QTest::keyClicks(window.EditMMax, QStringLiteral("9"));
  run.degree = MillisecondsSince(start);
  ExpectNoBox(dialogs, "typing the highest power");
  if (window.state.MMax != 9) Fail("typing 9 did not set the highest power");

  window.btnMultiClick();
  run.fit = MillisecondsSince(start);
  ExpectNoBox(dialogs, "the polynomial fit");
  if (!QFile::exists(result)) Fail("the fit wrote no " + result.toStdString());

  PaintWatch watch(window.ChartDraw);
  window.btnDrawClick();
  if (!watch.Wait()) Fail("the chart did not paint within a minute");
  run.draw = MillisecondsSince(start);
  ExpectNoBox(dialogs, "the draw");
  if (!window.PanDraw->isVisible()) Fail("the draw left the chart panel hidden");

  *pairs = window.state.NumPoints;
  QFile::remove(result);
  return run;
}

// A few points near a cubic, "x y" a line, for the warm-up.
QString WriteWarmUp(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("warmup.txt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) Fail("cannot write " + path.toStdString());
  for (int i = 1; i <= 100; ++i) {
    const double x = i * 0.5;
    file.write(QByteArray::number(x) + ' ' + QByteArray::number(0.25 * x * x * x - x + 2) + '\n');
  }
  return path;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_window PATH [RUNS]\n");
    return 2;
  }
  const QString path = QFile::decodeName(argv[1]);
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  InstallQuietMessageHandler();
  RecordingDialogs dialogs;
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  CorvanApplication app(qtArgc, qtArgv, dialogs);
  try {
    QTemporaryDir scratch;
    if (!scratch.isValid()) Fail("no scratch folder");
    int pairs = 0;
    OpenFitDraw(dialogs, WriteWarmUp(scratch), &pairs);

    Run best;
    for (int i = 0; i < runs; ++i) {
      const Run run = OpenFitDraw(dialogs, path, &pairs);
      if (i == 0 || run.Total() < best.Total()) best = run;
    }
    std::printf("%d %.1f %.1f %.1f %.1f %.1f %ld\n", pairs, best.open, best.degree, best.fit,
                best.draw, best.Total(), PeakRssKib());
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  return 0;
}
