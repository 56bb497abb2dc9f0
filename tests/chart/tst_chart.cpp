// The chart of the draw command: its fill, its order of points, its two
// views and marks driven through the real context menus, its settings and
// its picture files.
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "Assessment.h"
#include "ChartDraw.h"
#include "ChartMenus.h"
#include "ChartTicker.h"
#include "DrawCommand.h"
#include "Errors.h"
#include "PointColumns.h"
#include "Texts.h"

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kFuchsia(255, 0, 255);
const QColor kLime(0, 255, 0);
const QColor kGreen(0, 128, 0);

QString U(const char* text) { return QString::fromUtf8(text); }

// A data set and the assessment of a polynomial fit of it, as the draw
// command hands them to the chart.
struct Drawn {
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> coef;
  corvan::DrawnFit fit;

  Drawn(std::vector<float> xs, std::vector<float> ys, std::vector<float> c)
      : x(std::move(xs)), y(std::move(ys)), coef(std::move(c)) {
    fit.X = x.data();
    fit.Y = y.data();
    fit.NumPoints = int32_t(x.size());
    fit.Fit = corvan::AssessFit(x.data(), y.data(), fit.NumPoints, corvan::FitKind::Polynomial,
                                coef.data(), int32_t(coef.size()) - 1);
  }
};

Drawn LineData(int n) {
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = float(i + 1);
    y[i] = 0.5f * x[i] + 1 + std::sin(i * 1.7f);
  }
  return Drawn(x, y, {1.0f, 0.5f});
}

// The handlers the main window connects to the menus, one chart call each.
class Window : public QWidget {
  Q_OBJECT
 public:
  Window() {
    chart->resize(392, 290);
    connect(yuan.N5, &QAction::triggered, this, &Window::N5Click);
    connect(yuan.N6, &QAction::triggered, this, &Window::N6Click);
    connect(yuan.N2, &QAction::triggered, this, &Window::N2Click);
    connect(chanCha.N9, &QAction::triggered, this, &Window::N9Click);
    connect(chanCha.N10, &QAction::triggered, this, &Window::N10Click);
    chart->SetPopupMenu(yuan.Menu);
  }
  TChartDraw* chart = new TChartDraw(this);
  TPopupYuan yuan = MakePopupYuan(this);
  TPopupChanCha chanCha = MakePopupChanCha(this);

 public slots:
  void N5Click() { chart->SeriesYuan->ToggleMarks(); }
  void N6Click() { chart->SeriesNiHe->ToggleMarks(); }
  void N2Click() { chart->ShowResidualsView(chanCha.Menu); }
  void N9Click() { chart->SeriesPianCha->ToggleMarks(); }
  void N10Click() { chart->ShowMeasuredView(yuan.Menu); }
};

struct ViewState {
  bool yuan, niHe, pianCha;
  QMenu* menu;
};

ViewState ViewOf(const TChartDraw& chart) {
  return {chart.SeriesYuan->Active(), chart.SeriesNiHe->Active(), chart.SeriesPianCha->Active(),
          chart.PopupMenu()};
}

void ExpectMarks(const TChartDraw& chart, bool yuan, bool niHe, bool pianCha) {
  QCOMPARE(chart.SeriesYuan->MarksVisible(), yuan);
  QCOMPARE(chart.SeriesNiHe->MarksVisible(), niHe);
  QCOMPARE(chart.SeriesPianCha->MarksVisible(), pianCha);
}

// Whether any pixel of image (in Format_RGB32) has exactly colour.
bool HasColour(const QImage& image, const QColor& colour) {
  const QRgb wanted = colour.rgb();
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xff000000u) == wanted) return true;
  }
  return false;
}

// The export the file name's suffix names.
void Save(TChartDraw& chart, const QString& path) {
  if (path.endsWith(".wmf"))
    chart.SaveMetafile(path);
  else if (path.endsWith(".png"))
    chart.SavePng(path);
  else
    chart.SavePdf(path);
}

// Saves the measured and fitted view, then (through the menu) the residuals
// view, as NAME.suffix in dir; returns the two paths.
QPair<QString, QString> SaveBothViews(Window& w, const QTemporaryDir& dir, const QString& suffix) {
  w.chart->ShowFit(LineData(12).fit, w.yuan.Menu);
  const QString measured = dir.filePath("measured." + suffix);
  Save(*w.chart, measured);
  w.yuan.N2->trigger();
  const QString residuals = dir.filePath("residuals." + suffix);
  Save(*w.chart, residuals);
  return {measured, residuals};
}

QStringList TickLabels(const ChartTicker& ticker, const QCPRange& range) {
  QVector<double> ticks;
  QVector<QString> labels;
  const_cast<ChartTicker&>(ticker).generate(range, QLocale::c(), 'g', 6, ticks, nullptr, &labels);
  return QStringList(labels.begin(), labels.end());
}

// The draw command's fill as it was first made: every point added on its
// own, the series putting them in order.
void FillPointByPoint(TChartDraw& chart, const corvan::DrawnFit& drawn, QMenu* popupYuan) {
  for (ChartSeries* series : {chart.SeriesYuan, chart.SeriesNiHe, chart.SeriesPianCha}) {
    series->Clear();
    series->Reserve(drawn.NumPoints);
  }
  for (int32_t i = 0; i < drawn.NumPoints; ++i) {
    chart.SeriesYuan->AddPoint(drawn.X[i], drawn.Y[i], QString(), kRed);
    chart.SeriesNiHe->AddPoint(drawn.X[i], drawn.Fit.Fitted[i], QString(), kBlue);
    chart.SeriesPianCha->AddPoint(drawn.X[i], drawn.Fit.Residuals[i], QString(), kFuchsia);
  }
  chart.SetFooterText(QString::fromStdString(drawn.Fit.FooterText));
  chart.ShowMeasuredView(popupYuan);
  for (ChartSeries* series : {chart.SeriesYuan, chart.SeriesNiHe, chart.SeriesPianCha})
    series->SetMarksVisible(false);
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestChart : public QObject {
  Q_OBJECT

 private slots:
  void fillHoldsNumPointsPerSeries();
  void pointsAscendInXWithEqualXInAddingOrder_data();
  void pointsAscendInXWithEqualXInAddingOrder();
  void descendingDataIsHeldAscending();
  void viewsAndMarksFollowTheMenus();
  void drawFromResidualsViewResetsViewAndMarks();
  void rightClickOpensTheViewsMenu();
  void menusHoldTheirItems();
  void settings();
  void tickLabelsUseThePatterns_data();
  void tickLabelsUseThePatterns();
  void marksShowValuesWhereTheyFit();
  void longFooterStaysWhole();
  void pngShowsTheActiveView();
  void metafileShowsTheActiveView();
  void failedSaveThrowsAndChangesNothing_data();
  void failedSaveThrowsAndChangesNothing();
  void wholeFillDrawsAsAddingPointByPoint_data();
  void wholeFillDrawsAsAddingPointByPoint();
  void manyPointsDrawAsEveryPoint();
  void sharedDataSetOutlivesTheWindowState();
  void onePairOutOfOrderIsFoundWherever();
  void unsortedDrawIsTheSortedDraw_data();
  void unsortedDrawIsTheSortedDraw();
  void formedValuesDrawAsHeldOnes_data();
  void formedValuesDrawAsHeldOnes();
};

void TestChart::fillHoldsNumPointsPerSeries() {
  TChartDraw chart;
  const Drawn drawn = LineData(7);
  QMenu menu;
  for (int round = 0; round < 2; ++round) {
    chart.ShowFit(drawn.fit, &menu);
    for (ChartSeries* s : {chart.SeriesYuan, chart.SeriesNiHe, chart.SeriesPianCha})
      QCOMPARE(s->Count(), 7);
  }
  QCOMPARE(chart.FooterText().toStdString(), drawn.fit.Fit.FooterText);
  for (int i = 0; i < 7; ++i) {
    QCOMPARE(chart.SeriesYuan->Y(i), double(drawn.y[i]));
    QCOMPARE(chart.SeriesNiHe->Y(i), drawn.fit.Fit.Fitted[i]);
    QCOMPARE(chart.SeriesPianCha->Y(i), drawn.fit.Fit.Residuals[i]);
    QCOMPARE(chart.SeriesYuan->PointColour(i), kRed);
    QCOMPARE(chart.SeriesNiHe->PointColour(i), kBlue);
    QCOMPARE(chart.SeriesPianCha->PointColour(i), kFuchsia);
  }
}

// Each row adds points one by one; a "|" makes the series put what it holds
// in order (as a read or a replot does) before the next point comes.
void TestChart::pointsAscendInXWithEqualXInAddingOrder_data() {
  QTest::addColumn<QString>("adds");  // x:y pairs
  QTest::addColumn<QString>("held");  // y values in held order
  QTest::newRow("ascending") << "1:1 2:2 3:3"
                             << "1 2 3";
  QTest::newRow("descending") << "3:1 2:2 1:3"
                              << "3 2 1";
  QTest::newRow("equal x keep order") << "2:1 1:2 2:3 1:4 2:5"
                                      << "2 4 1 3 5";
  QTest::newRow("equal x after held points") << "2:1 | 2:2 | 2:3"
                                             << "1 2 3";
  QTest::newRow("insert between held") << "1:1 3:2 | 2:3 | 2:4 3:5 0:6"
                                       << "6 1 3 4 2 5";
  QTest::newRow("NaN x last") << "nan:1 2:2 -inf:3 1:4"
                              << "3 4 2 1";
}

void TestChart::pointsAscendInXWithEqualXInAddingOrder() {
  QFETCH(QString, adds);
  QFETCH(QString, held);
  TChartDraw chart;
  ChartSeries* s = chart.SeriesYuan;
  const QColor colours[] = {kRed, kBlue, kLime};
  int n = 0;
  for (const QString& token : adds.split(' ')) {
    if (token == "|") {
      s->Count();
      continue;
    }
    const QStringList xy = token.split(':');
    const double y = xy[1].toDouble();
    // The label and colour of a point go with it.
    s->AddPoint(xy[0].toDouble(), y, QString::number(y), colours[n++ % 3]);
  }
  QStringList got;
  for (int i = 0; i < s->Count(); ++i) {
    got << QString::number(s->Y(i));
    QCOMPARE(s->Label(i), QString::number(s->Y(i)));
    QCOMPARE(s->PointColour(i), colours[(int(s->Y(i)) - 1) % 3]);
    if (i > 0 && !std::isnan(s->X(i))) QVERIFY(s->X(i - 1) <= s->X(i));
  }
  QCOMPARE(got.join(' '), held);
}

// A data set whose x values fall is held, and so drawn, from left to right,
// each series' values staying with their x.
void TestChart::descendingDataIsHeldAscending() {
  TChartDraw chart;
  const Drawn drawn({3, 1, 2}, {4, 1, 2}, {0, 1});
  QMenu menu;
  chart.ShowFit(drawn.fit, &menu);
  for (ChartSeries* s : {chart.SeriesYuan, chart.SeriesNiHe, chart.SeriesPianCha})
    for (int i = 0; i < 3; ++i) QCOMPARE(s->X(i), double(i + 1));
  QCOMPARE(chart.SeriesYuan->Y(0), 1.0);
  QCOMPARE(chart.SeriesYuan->Y(2), 4.0);
  QCOMPARE(chart.SeriesPianCha->Y(2), 1.0);  // the residual of (3, 4)
  QCOMPARE(chart.SeriesNiHe->Y(2), 3.0);
}

void TestChart::viewsAndMarksFollowTheMenus() {
  Window w;
  TChartDraw& chart = *w.chart;
  const Drawn drawn = LineData(5);
  chart.ShowFit(drawn.fit, w.yuan.Menu);
  const QString title = chart.TitleText();
  const QString footer = chart.FooterText();

  QCOMPARE(ViewOf(chart).menu, w.yuan.Menu);
  QVERIFY(chart.SeriesYuan->Active() && chart.SeriesNiHe->Active());
  QVERIFY(!chart.SeriesPianCha->Active());
  ExpectMarks(chart, false, false, false);

  w.yuan.N5->trigger();
  ExpectMarks(chart, true, false, false);
  w.yuan.N6->trigger();
  ExpectMarks(chart, true, true, false);
  w.yuan.N5->trigger();
  ExpectMarks(chart, false, true, false);

  w.yuan.N2->trigger();
  const ViewState residuals = ViewOf(chart);
  QVERIFY(!residuals.yuan && !residuals.niHe && residuals.pianCha);
  QCOMPARE(residuals.menu, w.chanCha.Menu);
  ExpectMarks(chart, false, true, false);  // a view leaves the marks alone
  w.chanCha.N9->trigger();
  ExpectMarks(chart, false, true, true);

  w.chanCha.N10->trigger();
  const ViewState measured = ViewOf(chart);
  QVERIFY(measured.yuan && measured.niHe && !measured.pianCha);
  QCOMPARE(measured.menu, w.yuan.Menu);
  ExpectMarks(chart, false, true, true);

  QCOMPARE(chart.TitleText(), U(corvan::texts::kChartTitle));
  QCOMPARE(chart.TitleText(), title);
  QCOMPARE(chart.FooterText(), footer);
  for (ChartSeries* s : {chart.SeriesYuan, chart.SeriesNiHe, chart.SeriesPianCha})
    QCOMPARE(s->Count(), 5);
  // Each axis shows while an active series uses it.
  chart.Prepare();
  QVERIFY(chart.yAxis->visible() && !chart.yAxis2->visible());
  w.yuan.N2->trigger();
  chart.Prepare();
  QVERIFY(!chart.yAxis->visible() && chart.yAxis2->visible());
}

void TestChart::drawFromResidualsViewResetsViewAndMarks() {
  Window w;
  TChartDraw& chart = *w.chart;
  // The residual marks show until the first draw.
  ExpectMarks(chart, false, false, true);
  const Drawn drawn = LineData(4);
  chart.ShowFit(drawn.fit, w.yuan.Menu);
  w.yuan.N5->trigger();
  w.yuan.N2->trigger();
  w.chanCha.N9->trigger();
  ExpectMarks(chart, true, false, true);

  chart.ShowFit(drawn.fit, w.yuan.Menu);
  const ViewState v = ViewOf(chart);
  QVERIFY(v.yuan && v.niHe && !v.pianCha);
  QCOMPARE(v.menu, w.yuan.Menu);
  ExpectMarks(chart, false, false, false);
  w.yuan.N2->trigger();
  w.chanCha.N9->trigger();
  ExpectMarks(chart, false, false, true);
}

void TestChart::rightClickOpensTheViewsMenu() {
  Window w;
  w.resize(400, 300);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(50, 50),
                          w.chart->mapToGlobal(QPoint(50, 50)));
  QApplication::sendEvent(w.chart, &click);
  QTRY_VERIFY(w.yuan.Menu->isVisible());
  QVERIFY(!w.chanCha.Menu->isVisible());
  w.yuan.Menu->hide();

  w.yuan.N2->trigger();
  QApplication::sendEvent(w.chart, &click);
  QTRY_VERIFY(w.chanCha.Menu->isVisible());
  w.chanCha.Menu->hide();

  w.chart->SetPopupMenu(nullptr);
  QApplication::sendEvent(w.chart, &click);
  QVERIFY(!w.yuan.Menu->isVisible() && !w.chanCha.Menu->isVisible());
}

void TestChart::menusHoldTheirItems() {
  QWidget owner;
  const TPopupYuan yuan = MakePopupYuan(&owner);
  const TPopupChanCha chanCha = MakePopupChanCha(&owner);
  QCOMPARE(yuan.Menu->objectName(), QString("PopupYuan"));
  QCOMPARE(chanCha.Menu->objectName(), QString("PopupChanCha"));
  namespace t = corvan::texts;
  const QList<QPair<QString, QString>> yuanItems = {{"N5", U(t::kPopupToggleMeasured)},
                                                    {"N6", U(t::kPopupToggleFitted)},
                                                    {"N2", U(t::kPopupShowResiduals)},
                                                    {"N8", U(t::kPopupSaveA)}};
  const QList<QPair<QString, QString>> chanChaItems = {{"N9", U(t::kPopupToggleResiduals)},
                                                       {"N10", U(t::kPopupShowMeasured)},
                                                       {"N11", U(t::kPopupSaveB)}};
  for (const auto& [menu, items] :
       {std::pair{yuan.Menu, yuanItems}, std::pair{chanCha.Menu, chanChaItems}}) {
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
      QCOMPARE(actions[i]->objectName(), items[i].first);
      QCOMPARE(actions[i]->text(), items[i].second);
    }
  }
  QCOMPARE(yuan.N8->text(), U("保存图象"));
  QCOMPARE(chanCha.N11->text(), U("保存图像"));
}

void TestChart::settings() {
  TChartDraw chart;
  QCOMPARE(chart.axisRect()->backgroundBrush().style(), Qt::NoBrush);
  QVERIFY(!chart.legend->visible());
  QCOMPARE(chart.plotLayout()->margins().top(), 5);
  QCOMPARE(chart.TitleText(), U("原始数据点与拟合曲线"));
  QCOMPARE(chart.FooterText(), U("剩余标准偏差："));
  chart.SetFooterText(U("剩余标准偏差：0.100000<0.5   拟合效果好"));
  QCOMPARE(chart.FooterText(), U("剩余标准偏差：0.100000<0.5   拟合效果好"));

  for (QCPTextElement* text : {chart.Title(), chart.Footer()}) {
    QCOMPARE(text->font().family(), U("仿宋_GB2312"));
    QCOMPARE(text->font().pixelSize(), 13);
    QCOMPARE(text->textColor(), kGreen);
  }
  struct AxisCase {
    QCPAxis* axis;
    const char* title;
    std::string pattern;
    int inside, outside;
    bool grid;
  };
  const AxisCase axes[] = {{chart.xAxis, "X序列", "#,##0.######", 0, 4, true},
                           {chart.yAxis, "原始值与拟合值", "#,##0.########", 5, 0, true},
                           {chart.yAxis2, "残差值(原始值--拟合值)", "#,##0.########", 5, 0, false}};
  for (const AxisCase& c : axes) {
    QCOMPARE(c.axis->label(), U(c.title));
    QCOMPARE(c.axis->labelFont().family(), U("仿宋_GB2312"));
    QCOMPARE(c.axis->labelFont().pixelSize(), 13);
    QCOMPARE(c.axis->labelColor(), kGreen);
    QCOMPARE(c.axis->tickLabelFont().family(), U("Arial"));
    QCOMPARE(c.axis->tickLabelFont().pixelSize(), 11);
    QCOMPARE(c.axis->tickLabelColor(), kGreen);
    QCOMPARE(c.axis->tickLengthIn(), c.inside);
    QCOMPARE(c.axis->tickLengthOut(), c.outside);
    QCOMPARE(c.axis->basePen().width(), 1);
    QCOMPARE(c.axis->grid()->visible(), c.grid);
    auto ticker = c.axis->ticker().dynamicCast<ChartTicker>();
    QVERIFY(ticker);
    QCOMPARE(ticker->Pattern(), c.pattern);
  }
  QCOMPARE(chart.SeriesPianCha->valueAxis(), chart.yAxis2);
  QCOMPARE(chart.SeriesYuan->valueAxis(), chart.yAxis);

  struct SeriesCase {
    ChartSeries* series;
    QColor colour;
    bool line;
    QColor fill;
    int arrow;
    bool marks;
  };
  const SeriesCase series[] = {{chart.SeriesYuan, kFuchsia, false, QColor(), 8, false},
                               {chart.SeriesNiHe, kBlue, true, kLime, 8, false},
                               {chart.SeriesPianCha, kRed, true, QColor(), 15, true}};
  for (const SeriesCase& c : series) {
    QCOMPARE(c.series->SeriesColour(), c.colour);
    QCOMPARE(c.series->LineVisible(), c.line);
    QCOMPARE(c.series->MarkerFill(), c.fill);
    QCOMPARE(c.series->ArrowLength(), c.arrow);
    QCOMPARE(c.series->MarksVisible(), c.marks);
    QCOMPARE(c.series->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    QCOMPARE(c.series->scatterStyle().size(), 5.0);
    QCOMPARE(c.series->scatterStyle().pen().color(), QColor(Qt::black));
    // A point added without a colour takes the series' colour.
    c.series->AddPoint(1, 1, QString(), QColor());
    QCOMPARE(c.series->PointColour(0), c.colour);
  }
}

void TestChart::tickLabelsUseThePatterns_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<double>("lower");
  QTest::addColumn<double>("upper");
  QTest::addColumn<QStringList>("labels");
  QTest::newRow("thousands") << "#,##0.######" << 0.0 << 2000.0
                             << QStringList{"0", "500", "1,000", "1,500", "2,000"};
  QTest::newRow("negative tenths")
      << "#,##0.########" << -0.35 << 0.15 << QStringList{"-0.3", "-0.2", "-0.1", "0", "0.1"};
  QTest::newRow("eight decimals") << "#,##0.########" << 0.0 << 8e-8
                                  << QStringList{"0", "0.00000002", "0.00000004", "0.00000006",
                                                 "0.00000008"};
  QTest::newRow("six decimals round away")
      << "#,##0.######" << 0.0 << 8e-8 << QStringList{"0", "0", "0", "0", "0"};
}

void TestChart::tickLabelsUseThePatterns() {
  QFETCH(QString, pattern);
  QFETCH(double, lower);
  QFETCH(double, upper);
  QFETCH(QStringList, labels);
  const ChartTicker ticker(pattern.toStdString());
  QCOMPARE(TickLabels(ticker, QCPRange(lower, upper)), labels);
}

void TestChart::marksShowValuesWhereTheyFit() {
  TChartDraw chart;
  chart.resize(400, 300);
  ChartSeries* s = chart.SeriesPianCha;
  chart.ShowResidualsView(nullptr);
  const double values[] = {1234.5, -0.25, 0.1234567, 2};
  for (int i = 0; i < 4; ++i) s->AddPoint(i, values[i], QString(), kFuchsia);
  chart.replot();
  std::vector<ChartSeries::Mark> marks = s->PlaceMarks();
  QStringList texts;
  for (const auto& m : marks) texts << m.text;
  QCOMPARE(texts, (QStringList{"1,234.5", "-0.25", "0.123457", "2"}));
  for (const auto& m : marks) {
    QCOMPARE(m.box.bottom(), m.point.y() - 15);      // arrow length of the residuals
    QVERIFY(chart.rect().contains(m.box.toRect()));  // room was left above the top point
    // The end points' marks are pushed in from the sides, over their point.
    const QRectF plot = chart.axisRect()->rect();
    QVERIFY(m.box.left() >= plot.left() && m.box.right() <= plot.right());
    QVERIFY(m.box.left() <= m.point.x() && m.point.x() <= m.box.right());
  }

  // Many points: marks only where they do not overlap, never one per point.
  s->Clear();
  const int many = 200000;
  for (int i = 0; i < many; ++i) s->AddPoint(i, std::sin(i * 0.001), QString(), kFuchsia);
  chart.replot();
  marks = s->PlaceMarks();
  QVERIFY(marks.size() > 3);
  QVERIFY(marks.size() < 50);
  for (size_t i = 1; i < marks.size(); ++i) QVERIFY(marks[i - 1].box.right() < marks[i].box.left());

  s->SetMarksVisible(false);
  QVERIFY(s->PlaceMarks().empty());
}

// A footer wider than the chart is drawn whole in a smaller size of its
// font, and the axes keep their place.
void TestChart::longFooterStaysWhole() {
  TChartDraw chart;
  chart.resize(392, 313);
  chart.ShowFit(LineData(5).fit, nullptr);
  chart.replot();
  const QRect usual = chart.axisRect()->outerRect();
  chart.SetFooterText(U("剩余标准偏差：7012.652832>0.5   拟合效果差建议删除第123456个点"));
  chart.replot();
  QCOMPARE(chart.axisRect()->outerRect(), usual);

  const QFont drawn = chart.Footer()->DrawnFont();
  QCOMPARE(drawn.family(), U("仿宋_GB2312"));
  QVERIFY(drawn.pixelSize() < 13);
  QVERIFY(QFontMetricsF(drawn).horizontalAdvance(chart.FooterText()) <=
          chart.Footer()->rect().width());

  chart.SetFooterText(U("剩余标准偏差：0.100000<0.5   拟合效果好"));
  chart.replot();
  QCOMPARE(chart.Footer()->DrawnFont().pixelSize(), 13);
}

void TestChart::pngShowsTheActiveView() {
  QTemporaryDir dir;
  Window w;
  const TChartDraw& chart = *w.chart;
  const auto [measuredPath, residualsPath] = SaveBothViews(w, dir, "png");
  const QImage measured = QImage(measuredPath).convertToFormat(QImage::Format_RGB32);
  const QImage residuals = QImage(residualsPath).convertToFormat(QImage::Format_RGB32);
  QCOMPARE(measured.size(), chart.size());
  QCOMPARE(residuals.size(), chart.size());
  // Red measured markers, lime fitted markers on a blue line; fuchsia
  // residuals only in the other view; green texts in both.
  QVERIFY(HasColour(measured, kRed));
  QVERIFY(HasColour(measured, kLime));
  QVERIFY(HasColour(measured, kBlue));
  QVERIFY(!HasColour(measured, kFuchsia));
  QVERIFY(HasColour(residuals, kFuchsia));
  QVERIFY(!HasColour(residuals, kRed));
  QVERIFY(!HasColour(residuals, kLime));
  QVERIFY(HasColour(measured, kGreen) && HasColour(residuals, kGreen));
  // The chart's colour, also behind the axes (the back wall lets it through).
  const QColor infoBk(255, 255, 225);
  QCOMPARE(measured.pixelColor(0, 0), infoBk);
  const QRect plot = chart.axisRect()->rect();
  int background = 0;
  for (int y = plot.top(); y <= plot.bottom(); ++y)
    for (int x = plot.left(); x <= plot.right(); ++x)
      background += measured.pixelColor(x, y) == infoBk;
  QVERIFY(background > plot.width() * plot.height() / 2);
}

// A real reader of metafiles (libwmf) finds the view that was showing: the
// fill colours of its markers, and no marker of the other view.
void TestChart::metafileShowsTheActiveView() {
  QTemporaryDir dir;
  Window w;
  const auto [measuredPath, residualsPath] = SaveBothViews(w, dir, "wmf");

  const auto fills = [](const QString& wmf) {
    QFile file(wmf);
    if (!file.open(QIODevice::ReadOnly)) return QMap<QString, int>();
    if (file.read(4) != QByteArray("\xD7\xCD\xC6\x9A", 4)) return QMap<QString, int>();
    QProcess convert;
    convert.start("wmf2svg", {"-o", wmf + ".svg", wmf});
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0) return QMap<QString, int>();
    QFile svg(wmf + ".svg");
    svg.open(QIODevice::ReadOnly);
    QMap<QString, int> counts;
    const QRegularExpression fill("fill:([a-z]+)");
    for (auto m = fill.globalMatch(QString::fromLatin1(svg.readAll())); m.hasNext();)
      ++counts[m.next().captured(1)];
    return counts;
  };
  const QMap<QString, int> measured = fills(measuredPath);
  const QMap<QString, int> residuals = fills(residualsPath);
  QCOMPARE(measured.value("red"), 12);
  QCOMPARE(measured.value("lime"), 12);
  QCOMPARE(measured.value("fuchsia"), 0);
  QCOMPARE(residuals.value("fuchsia"), 12);
  QCOMPARE(residuals.value("red"), 0);
  QCOMPARE(residuals.value("lime"), 0);
}

void TestChart::failedSaveThrowsAndChangesNothing_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("metafile") << "chart.wmf";
  QTest::newRow("png") << "chart.png";
  QTest::newRow("pdf") << "chart.pdf";
}

void TestChart::failedSaveThrowsAndChangesNothing() {
  QFETCH(QString, name);
  QTemporaryDir dir;
  Window w;
  TChartDraw& chart = *w.chart;
  chart.ShowFit(LineData(6).fit, w.yuan.Menu);
  w.yuan.N2->trigger();
  w.chanCha.N9->trigger();
  const QString footer = chart.FooterText();
  const QCPRange keys = (chart.Prepare(), chart.xAxis->range());

  const QString path = dir.filePath("missing/" + name);
  try {
    Save(chart, path);
    QFAIL("a save into a missing folder did not throw");
  } catch (const corvan::Error& e) {
    QCOMPARE(QString::fromUtf8(e.what()), U(corvan::texts::kCannotWriteChart) + path);
  }
  QVERIFY(!QFile::exists(path));
  const ViewState v = ViewOf(chart);
  QVERIFY(!v.yuan && !v.niHe && v.pianCha);
  QCOMPARE(v.menu, w.chanCha.Menu);
  ExpectMarks(chart, false, false, true);
  QCOMPARE(chart.FooterText(), footer);
  QCOMPARE(chart.SeriesPianCha->Count(), 6);
  chart.Prepare();
  QCOMPARE(chart.xAxis->range(), keys);

  // The same chart then saves where it can.
  const QString good = dir.filePath(name);
  Save(chart, good);
  QVERIFY(QFileInfo(good).size() > 0);
}

// Sets of few points, where every point is drawn, and of a few points per
// pixel column, where the chart library samples them.
void TestChart::wholeFillDrawsAsAddingPointByPoint_data() {
  QTest::addColumn<int>("points");
  QTest::addColumn<bool>("shuffled");
  QTest::addColumn<bool>("oddValues");
  QTest::newRow("12 in order") << 12 << false << false;
  QTest::newRow("12 shuffled with equal x") << 12 << true << false;
  QTest::newRow("40 with NaN and infinite values") << 40 << true << true;
  QTest::newRow("1000 shuffled, a few per pixel column") << 1000 << true << false;
}

// The chart filled whole shows, pixel for pixel and record for record, what
// the chart filled point by point showed: both views, with and without the
// value marks, as PNG and as metafile.
void TestChart::wholeFillDrawsAsAddingPointByPoint() {
  QFETCH(int, points);
  QFETCH(bool, shuffled);
  QFETCH(bool, oddValues);
  std::vector<float> x(points), y(points);
  for (int i = 0; i < points; ++i) {
    // Shuffled: x runs down and up again in steps that repeat values.
    x[i] = shuffled ? float((i * 7919) % (points / 2 + 1)) / 3 : float(i + 1) / 4;
    y[i] = 0.5f * x[i] + 1 + std::sin(i * 1.7f);
  }
  if (oddValues) {
    x[3] = NAN;
    y[5] = NAN;
    x[7] = -INFINITY;
    y[9] = INFINITY;
  }
  const Drawn drawn(x, y, {1.0f, 0.5f, 0.01f});
  QTemporaryDir dir;
  Window whole, byPoint;
  whole.chart->ShowFit(drawn.fit, whole.yuan.Menu);
  FillPointByPoint(*byPoint.chart, drawn.fit, byPoint.yuan.Menu);
  const auto seriesOf = [](TChartDraw& c) {
    return std::vector<ChartSeries*>{c.SeriesYuan, c.SeriesNiHe, c.SeriesPianCha};
  };
  for (int k = 0; k < 3; ++k) {
    ChartSeries* a = seriesOf(*whole.chart)[k];
    ChartSeries* b = seriesOf(*byPoint.chart)[k];
    QCOMPARE(a->Count(), b->Count());
    for (int i = 0; i < a->Count(); ++i) {
      QCOMPARE(std::bit_cast<uint64_t>(a->X(i)), std::bit_cast<uint64_t>(b->X(i)));
      QCOMPARE(std::bit_cast<uint64_t>(a->Y(i)), std::bit_cast<uint64_t>(b->Y(i)));
      QCOMPARE(a->PointColour(i), b->PointColour(i));
    }
  }
  const auto compare = [&](const QString& name) {
    for (const char* suffix : {".png", ".wmf"}) {
      const QString a = dir.filePath("whole-" + name + suffix);
      const QString b = dir.filePath("bypoint-" + name + suffix);
      Save(*whole.chart, a);
      Save(*byPoint.chart, b);
      if (QString(suffix) == ".png") {
        const QImage imageA(a), imageB(b);
        QVERIFY(!imageA.isNull());
        QCOMPARE(imageA, imageB);
      } else {
        const QByteArray bytesA = FileBytes(a);
        QVERIFY(bytesA.size() > 100);
        QVERIFY2(bytesA == FileBytes(b), qPrintable(name + suffix));
      }
    }
  };
  compare("measured");
  whole.yuan.N5->trigger();
  byPoint.yuan.N5->trigger();
  whole.yuan.N6->trigger();
  byPoint.yuan.N6->trigger();
  compare("measured-marks");
  whole.yuan.N2->trigger();
  byPoint.yuan.N2->trigger();
  compare("residuals");
  whole.chanCha.N9->trigger();
  byPoint.chanCha.N9->trigger();
  compare("residuals-marks");
}

// Far more points than pixel columns: the chart draws a few per column and
// a marker per pixel, and covers the plot where drawing every point covers
// it.
void TestChart::manyPointsDrawAsEveryPoint() {
  const int points = 200000;
  std::vector<float> x(points), y(points);
  for (int i = 0; i < points; ++i) {
    x[i] = float(i) / 1000;
    y[i] = std::sin(x[i]) * 10 + float((i * 7919) % 101) / 25;  // a band of noise
  }
  const Drawn drawn(x, y, {0.0f, 0.1f});
  Window summary, every;
  summary.chart->ShowFit(drawn.fit, summary.yuan.Menu);
  FillPointByPoint(*every.chart, drawn.fit, every.yuan.Menu);
  for (ChartSeries* s :
       {every.chart->SeriesYuan, every.chart->SeriesNiHe, every.chart->SeriesPianCha})
    s->setAdaptiveSampling(false);
  // Each view with markers, then with the lines alone.
  for (int pass = 0; pass < 4; ++pass) {
    const int view = pass % 2;
    if (pass == 2) {
      for (TChartDraw* chart : {summary.chart, every.chart})
        for (ChartSeries* s : {chart->SeriesYuan, chart->SeriesNiHe, chart->SeriesPianCha})
          s->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    }
    if (view == 1) {
      summary.yuan.N2->trigger();
      every.yuan.N2->trigger();
    } else {
      summary.chanCha.N10->trigger();
      every.chanCha.N10->trigger();
    }
    summary.chart->Prepare();
    every.chart->Prepare();
    const QImage a = summary.chart->toPixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage b = every.chart->toPixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(a.size(), b.size());
    const QRect plot = summary.chart->axisRect()->rect();
    QCOMPARE(plot, every.chart->axisRect()->rect());
    // Where the series cover the plot: the shades differ, since every point
    // drawn lays outline over outline.
    const QColor background(255, 255, 225);
    int differing = 0;
    for (int py = plot.top(); py <= plot.bottom(); ++py)
      for (int px = plot.left(); px <= plot.right(); ++px)
        differing += (a.pixelColor(px, py) == background) != (b.pixelColor(px, py) == background);
    QVERIFY2(differing < plot.width() * plot.height() / 200,
             qPrintable(QString("pass %1: %2 pixels differ").arg(pass).arg(differing)));
    if (pass < 2) QVERIFY(HasColour(a, view == 1 ? kFuchsia : kRed));
  }
}

// The draw command hands the chart the data set itself, which a later open
// lets go of while the chart still shows it (hidden, until the next draw):
// the chart keeps it alive and draws as from a copy of its own.  Under the
// sanitizers a chart that only borrowed the column reads freed memory here.
void TestChart::sharedDataSetOutlivesTheWindowState() {
  const Drawn copied = LineData(40);
  const int32_t n = copied.fit.NumPoints;
  auto points = std::make_shared<corvan::PointColumns>(n);
  std::copy_n(copied.x.data(), n, points->X());
  std::copy_n(copied.y.data(), n, points->Y());
  corvan::DrawnFit shared;
  shared.Points = points;
  shared.X = points->X();
  shared.Y = points->Y();
  shared.NumPoints = n;
  shared.Fit = corvan::AssessFit(shared.X, shared.Y, n, corvan::FitKind::Polynomial,
                                 copied.coef.data(), int32_t(copied.coef.size()) - 1);
  Window fromShared, fromCopy;
  fromShared.chart->ShowFit(shared, fromShared.yuan.Menu);
  fromCopy.chart->ShowFit(copied.fit, fromCopy.yuan.Menu);

  shared = corvan::DrawnFit();
  points.reset();
  // Memory freed above is likely handed out again here.
  corvan::PointColumns other(n);
  std::fill_n(other.X(), n, -1.0f);

  for (int i = 0; i < n; ++i) QCOMPARE(fromShared.chart->SeriesYuan->X(i), double(copied.x[i]));
  for (Window* w : {&fromShared, &fromCopy}) w->chart->Prepare();
  QCOMPARE(fromShared.chart->toPixmap().toImage(), fromCopy.chart->toPixmap().toImage());
}

// Whether millions of points already stand in chart order is asked in
// parts, one per core: a single pair out of order is found at a seam between
// parts as well as inside one.  210000 points split evenly into 2 to 8
// parts, so every possible seam is tried.
void TestChart::onePairOutOfOrderIsFoundWherever() {
  const int n = 210000;
  std::vector<int> swaps{1, n - 1};
  for (int parts = 2; parts <= 8; ++parts)
    for (int p = 1; p < parts; ++p) swaps.push_back(n / parts * p);
  for (int at : swaps) {
    std::vector<float> x(n), y(n, 1.0f);
    for (int i = 0; i < n; ++i) x[i] = float(i);
    std::swap(x[at - 1], x[at]);
    const Drawn drawn(x, y, {1.0f});
    TChartDraw chart;
    chart.ShowFit(drawn.fit, nullptr);
    QVERIFY2(chart.SeriesYuan->X(at - 1) == at - 1 && chart.SeriesYuan->X(at) == at,
             qPrintable(QString("pair at %1 left out of order").arg(at)));
  }
}

void TestChart::unsortedDrawIsTheSortedDraw_data() {
  QTest::addColumn<QString>("kind");
  for (const char* kind : {"ascending", "shuffled", "shuffled with equal x and zeros",
                           "shuffled with a NaN y", "shuffled with a NaN x"})
    QTest::newRow(kind) << QString(kind);
}

// A chart of many points draws them from data-set order, without putting
// them in chart order, until a reader asks for a point by its place; then
// from chart order.  Both draw the same pixels and metafile records, in
// both views.
void TestChart::unsortedDrawIsTheSortedDraw() {
  QFETCH(QString, kind);
  const int points = 150000;
  std::vector<float> x(points), y(points);
  for (int i = 0; i < points; ++i) {
    x[i] = float(i) / 1000 - 20;
    if (kind.contains("equal x")) x[i] = float(i / 50) / 20 - 20;
  }
  if (kind.startsWith("shuffled")) {
    for (int i = points - 1; i > 0; --i) std::swap(x[i], x[(i * 7919L + 13) % i]);
  }
  for (int i = 0; i < points; ++i) {
    y[i] = std::sin(x[i] / 4) * 10 + float((i * 7919) % 101) / 25;
    if (kind.contains("zeros") && i % 7 == 0) y[i] = i % 2 ? 0.0f : -0.0f;
  }
  if (kind.contains("NaN y")) y[points / 3] = NAN;
  if (kind.contains("NaN x")) x[points / 3] = NAN;
  const Drawn drawn(x, y, {0.5f, 0.1f, -0.002f});
  Window unsorted, sorted;
  unsorted.chart->ShowFit(drawn.fit, unsorted.yuan.Menu);
  sorted.chart->ShowFit(drawn.fit, sorted.yuan.Menu);
  for (ChartSeries* s :
       {sorted.chart->SeriesYuan, sorted.chart->SeriesNiHe, sorted.chart->SeriesPianCha})
    QVERIFY(std::isfinite(s->X(0)));  // asks for chart order
  QTemporaryDir dir;
  for (const QString view : {"measured", "residuals"}) {
    if (view == "residuals") {
      unsorted.yuan.N2->trigger();
      sorted.yuan.N2->trigger();
    }
    const QString a = dir.filePath("unsorted-" + view), b = dir.filePath("sorted-" + view);
    Save(*unsorted.chart, a + ".png");
    Save(*sorted.chart, b + ".png");
    QCOMPARE(QImage(a + ".png"), QImage(b + ".png"));
    Save(*unsorted.chart, a + ".wmf");
    Save(*sorted.chart, b + ".wmf");
    QVERIFY2(FileBytes(a + ".wmf") == FileBytes(b + ".wmf"), qPrintable(view));
  }
}

void TestChart::formedValuesDrawAsHeldOnes_data() {
  QTest::addColumn<int>("points");
  QTest::addColumn<bool>("shuffled");
  QTest::addColumn<bool>("nanY");
  QTest::newRow("12 in order") << 12 << false << false;
  QTest::newRow("150000 in order") << 150000 << false << false;
  QTest::newRow("150000 shuffled") << 150000 << true << false;
  QTest::newRow("150000 shuffled with a NaN y") << 150000 << true << true;
}

// A draw that kept only the judgement (as the batch tool asks) hands the
// chart no fitted values or residuals: it forms them again from the
// coefficients, to the bits the assessment keeps, and draws what it draws
// from the assessment's columns, point readers and pictures alike.
void TestChart::formedValuesDrawAsHeldOnes() {
  QFETCH(int, points);
  QFETCH(bool, shuffled);
  QFETCH(bool, nanY);
  std::vector<float> x(points), y(points);
  for (int i = 0; i < points; ++i) {
    x[i] = shuffled ? float((i * 7919L) % points) / 997 - 30 : float(i) / 997 - 30;
    y[i] = std::sin(x[i] / 4) * 10 + float((i * 7919) % 101) / 25;
  }
  if (nanY) y[size_t(points) / 3] = NAN;
  const Drawn held(x, y, {0.5f, 0.1f, -0.002f, 1e-5f});
  corvan::DrawnFit formed = held.fit;
  formed.Coef = held.coef;
  formed.Fit = corvan::AssessFit(formed.X, formed.Y, formed.NumPoints,
                                 corvan::FitKind::Polynomial, held.coef.data(),
                                 int32_t(held.coef.size()) - 1, corvan::AssessedColumns::Drop);
  QVERIFY(formed.Fit.Fitted.empty());
  QCOMPARE(formed.Fit.FooterText, held.fit.Fit.FooterText);
  Window a, b;
  a.chart->ShowFit(held.fit, a.yuan.Menu);
  b.chart->ShowFit(formed, b.yuan.Menu);
  QTemporaryDir dir;
  for (const QString view : {"measured", "residuals"}) {
    if (view == "residuals") {
      a.yuan.N2->trigger();
      b.yuan.N2->trigger();
    }
    const QString pa = dir.filePath("held-" + view), pb = dir.filePath("formed-" + view);
    Save(*a.chart, pa + ".png");
    Save(*b.chart, pb + ".png");
    QCOMPARE(QImage(pa + ".png"), QImage(pb + ".png"));
    Save(*a.chart, pa + ".wmf");
    Save(*b.chart, pb + ".wmf");
    QVERIFY2(FileBytes(pa + ".wmf") == FileBytes(pb + ".wmf"), qPrintable(view));
  }
  const std::vector<ChartSeries*> heldSeries{a.chart->SeriesYuan, a.chart->SeriesNiHe,
                                             a.chart->SeriesPianCha};
  const std::vector<ChartSeries*> formedSeries{b.chart->SeriesYuan, b.chart->SeriesNiHe,
                                               b.chart->SeriesPianCha};
  for (size_t k = 0; k < 3; ++k) {
    QCOMPARE(formedSeries[k]->Count(), points);
    for (int i = 0; i < points; i += 1 + points / 500) {
      QCOMPARE(std::bit_cast<uint64_t>(formedSeries[k]->X(i)),
               std::bit_cast<uint64_t>(heldSeries[k]->X(i)));
      QCOMPARE(std::bit_cast<uint64_t>(formedSeries[k]->Y(i)),
               std::bit_cast<uint64_t>(heldSeries[k]->Y(i)));
    }
  }
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
