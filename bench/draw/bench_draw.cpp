// Times the chart's part of a draw for each point count given: the
// assessment, the fill of the three series with their layout, and the render
// of both views to PNG (the residuals with their value marks shown); then a
// render at a new size, as a window resize makes.  A small chart is drawn
// first so that loading the fonts is not counted.  Prints one line per
// count: N assess_ms fill_ms png_ms resize_ms.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Assessment.h"
#include "ChartDraw.h"

namespace {

struct Series {
  std::vector<float> x, y;
  corvan::DrawnFit drawn;
};

// Measured values scattered about the line 1 + x/2.
void Fill(Series& s, int n) {
  s.x.resize(n);
  s.y.resize(n);
  for (int i = 0; i < n; ++i) {
    s.x[i] = float(i + 1);
    s.y[i] = 0.5f * s.x[i] + 1 + std::sin(i * 1.7f);
  }
  s.drawn.X = s.x.data();
  s.drawn.Y = s.y.data();
  s.drawn.NumPoints = n;
}

// The draw command's assessment of that line as the fit.
void Assess(Series& s) {
  static const float coef[] = {1.0f, 0.5f};
  s.drawn.Fit = corvan::AssessFit(s.drawn.X, s.drawn.Y, s.drawn.NumPoints,
                                  corvan::FitKind::Polynomial, coef, 1);
}

double Milliseconds(QElapsedTimer& timer) {
  const double ms = timer.nsecsElapsed() / 1e6;
  timer.restart();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString outDir = QDir::tempPath();
  {
    Series warmUp;
    Fill(warmUp, 10);
    Assess(warmUp);
    TChartDraw chart;
    QMenu popup;
    chart.ShowFit(warmUp.drawn, &popup);
    chart.toPixmap(200, 150);
  }
  for (int arg = 1; arg < argc; ++arg) {
    const int n = std::atoi(argv[arg]);
    Series series;
    Fill(series, n);
    QElapsedTimer timer;
    timer.start();
    Assess(series);
    const double assess = Milliseconds(timer);

    TChartDraw chart;
    chart.resize(800, 600);
    QMenu popupYuan, popupChanCha;
    timer.restart();
    chart.ShowFit(series.drawn, &popupYuan);
    chart.Prepare();
    const double fill = Milliseconds(timer);

    chart.SavePng(outDir + QString("/corvan_bench_measured_%1.png").arg(n));
    chart.ShowResidualsView(&popupChanCha);
    chart.SeriesPianCha->ToggleMarks();
    chart.SavePng(outDir + QString("/corvan_bench_residuals_%1.png").arg(n));
    const double png = Milliseconds(timer);

    chart.resize(640, 480);
    chart.Prepare();
    const QPixmap resized = chart.toPixmap();
    const double resize = Milliseconds(timer);

    std::printf("%d %.1f %.1f %.1f %.1f\n", n, assess, fill, png, resize);
    std::fflush(stdout);
  }
  return 0;
}
