#include "ChartDraw.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "ChartTicker.h"
#include "InParts.h"
#include "InfoBackground.h"
#include "Texts.h"

namespace {

// The system palette's colours the chart uses (clGreen, clRed, ...).
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kFuchsia(255, 0, 255);
const QColor kLime(0, 255, 0);

constexpr char kBottomPattern[] = "#,##0.######";
constexpr char kValuePattern[] = "#,##0.########";

// A family this system may lack is still requested by its name: fontconfig
// then substitutes an installed font, and Qt falls back per character to one
// that has the Chinese glyphs.
QFont TextFont(const char* family, int pixelSize) {
  QFont font(QString::fromUtf8(family));
  font.setPixelSize(pixelSize);
  return font;
}

QFont TitleFont() { return TextFont("仿宋_GB2312", 13); }
QFont LabelFont() { return TextFont("Arial", 11); }

void StyleAxis(QCPAxis* axis, const char* title, const char* pattern, int ticksInside,
               int ticksOutside) {
  axis->setLabel(QString::fromUtf8(title));
  axis->setLabelFont(TitleFont());
  axis->setLabelColor(kGreen);
  axis->setTicker(QSharedPointer<ChartTicker>::create(pattern));
  axis->setTickLabelFont(LabelFont());
  axis->setTickLabelColor(kGreen);
  const QPen line(Qt::black, 1);
  axis->setBasePen(line);
  axis->setTickPen(line);
  axis->setSubTickPen(line);
  axis->setTickLength(ticksInside, ticksOutside);
  axis->setSubTickLength(ticksInside > 0 ? 2 : 0, ticksOutside > 0 ? 2 : 0);
  axis->grid()->setZeroLinePen(Qt::NoPen);
}

void StyleSeries(ChartSeries* series, const QColor& colour, bool line, int arrowLength) {
  series->SetSeriesColour(colour);
  series->SetLineVisible(line);
  series->SetArrowLength(arrowLength);
}

template <class T>
using Column = std::vector<T, corvan::DefaultInitAllocator<T>>;

// The first count values of a column, on every core.
template <class T, class Values>
std::shared_ptr<Column<T>> Copy(const Values& values, int32_t count) {
  const size_t n = size_t(count);
  auto copy = std::make_shared<Column<T>>(n);
  T* out = copy->data();
  corvan::InParts(n, corvan::ThreadsFor(n, size_t{1} << 16), [&](size_t, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) out[k] = values[k];
  });
  return copy;
}

}  // namespace

TChartDraw::TChartDraw(QWidget* parent)
    : QCustomPlot(parent),
      SeriesYuan(new ChartSeries(xAxis, yAxis)),
      SeriesNiHe(new ChartSeries(xAxis, yAxis)),
      SeriesPianCha(new ChartSeries(xAxis, yAxis2)),
      title_(
          new ChartText(this, QString::fromUtf8(corvan::texts::kChartTitle), TitleFont(), kGreen)),
      footer_(new ChartText(this, QString::fromUtf8(corvan::texts::kFooterStart), TitleFont(),
                            kGreen)) {
  namespace t = corvan::texts;
  setBackground(corvan::kInfoBackground);
  axisRect()->setBackground(Qt::NoBrush);  // the back wall lets the chart's colour through
  legend->setVisible(false);
  // A click gives the chart the keyboard focus for its copy key; Tab passes
  // it by, so the edits keep their order.
  setFocusPolicy(Qt::ClickFocus);

  plotLayout()->setMargins(QMargins(3, 5, 3, 3));
  plotLayout()->insertRow(0);
  plotLayout()->addElement(0, 0, title_);
  plotLayout()->addElement(2, 0, footer_);

  StyleAxis(xAxis, t::kAxisX, kBottomPattern, 0, 4);
  StyleAxis(yAxis, t::kAxisLeft, kValuePattern, 5, 0);
  StyleAxis(yAxis2, t::kAxisRight, kValuePattern, 5, 0);
  yAxis2->setTickLabels(true);
  yAxis2->grid()->setVisible(false);
  xAxis2->setVisible(false);

  StyleSeries(SeriesYuan, kFuchsia, false, 8);
  StyleSeries(SeriesNiHe, kBlue, true, 8);
  SeriesNiHe->SetMarkerFill(kLime);
  StyleSeries(SeriesPianCha, kRed, true, 15);
  SeriesPianCha->SetMarksVisible(true);
  EnterView(false);

  connect(this, &QCustomPlot::beforeReplot, this, &TChartDraw::Prepare);
}

// The series hold columns rather than points: for millions of points the
// work per point of adding them, and 16 bytes per value in each of three
// series, cost more than the drawing.  They hold them in data-set order, x
// the data set's own column and the measured, fitted and residual columns
// the assessment's own, and share one chart order, found only if asked for
// (LazyChartOrder.h): points out of order are drawn without being sorted.
void TChartDraw::ShowFit(const corvan::DrawnFit& drawn, QMenu* popupYuan) {
  const corvan::FitAssessment& fit = drawn.Fit;
  const int32_t count = std::max(drawn.NumPoints, 0);
  const auto order = std::make_shared<LazyChartOrder>(
      drawn.Points ? ChartKeys(drawn.Points, drawn.X, size_t(count))
                   : ChartKeys(Copy<float>(drawn.X, count)));
  if (fit.Fitted.size() < size_t(count) && drawn.Kind == corvan::FitKind::Polynomial &&
      !drawn.Coef.empty()) {
    ShowFormedFit(drawn, order);
  } else {
    ShowHeldFit(drawn, order);
  }
  SetFooterText(QString::fromStdString(fit.FooterText));
  EnterView(false);
  for (ChartSeries* series : {SeriesYuan, SeriesNiHe, SeriesPianCha})
    series->SetMarksVisible(false);
  SetPopupMenu(popupYuan);
}

// The assessment's columns, shared.
void TChartDraw::ShowHeldFit(const corvan::DrawnFit& drawn,
                             const std::shared_ptr<LazyChartOrder>& order) {
  const corvan::FitAssessment& fit = drawn.Fit;
  const int32_t count = int32_t(order->Size());
  Q_ASSERT(fit.Fitted.size() >= size_t(count));
  Q_ASSERT(fit.Residuals.size() >= size_t(count));
  // A column of the assessment's own storage when it holds exactly the
  // points, else a copy of their part.
  const auto exact = [&](const auto& part) {
    using T = typename std::decay_t<decltype(*part)>::value_type;
    using Shared = std::shared_ptr<const Column<T>>;
    if (part->size() == size_t(count)) return Shared(part);
    return Shared(Copy<T>(*part, count));
  };
  const ChartValues::Singles measured = fit.Residuals.Subtrahend()
                                            ? exact(fit.Residuals.SinglesPart())
                                            : Copy<float>(drawn.Y, count);
  ChartValues fitted, residuals;
  if (fit.Fitted.SinglesPart()) {
    const ChartValues::Singles f = exact(fit.Fitted.SinglesPart());
    fitted = ChartValues(f);
    if (fit.Residuals.Subtrahend()) residuals = ChartValues(measured, f);
  } else if (fit.Fitted.DoublesPart()) {
    fitted = ChartValues(exact(fit.Fitted.DoublesPart()));
  }
  if (residuals.size() != size_t(count) && fit.Residuals.DoublesPart())
    residuals = ChartValues(exact(fit.Residuals.DoublesPart()));
  SeriesYuan->SetColumns(order, ChartValues(measured), kRed);
  SeriesNiHe->SetColumns(order, fitted, kBlue);
  SeriesPianCha->SetColumns(order, residuals, kFuchsia);
}

// Without the assessment's columns (a draw that asked for the judgement
// alone) a polynomial's fitted values and residuals are formed again from x
// and y whenever the chart reads them, and the measured values are y
// itself: the chart holds nothing the size of the data set.
void TChartDraw::ShowFormedFit(const corvan::DrawnFit& drawn,
                               const std::shared_ptr<LazyChartOrder>& order) {
  const size_t n = order->Size();
  const std::shared_ptr<const void> owner =
      drawn.Points ? std::shared_ptr<const void>(drawn.Points)
                   : std::shared_ptr<const void>(Copy<float>(drawn.Y, int32_t(n)));
  const float* y = drawn.Points ? drawn.Y : static_cast<const Column<float>*>(owner.get())->data();
  const auto formed = [&](SeriesValues::Formed::What what) {
    auto p = std::make_shared<SeriesValues::Formed>();
    p->what = what;
    p->owner = owner;
    p->x = order->DataKeys().data();
    p->y = y;
    p->coef = drawn.Coef;
    p->n = n;
    return SeriesValues(std::shared_ptr<const SeriesValues::Formed>(std::move(p)));
  };
  using What = SeriesValues::Formed::What;
  SeriesYuan->SetColumns(order, formed(What::Measured), kRed);
  SeriesNiHe->SetColumns(order, formed(What::Fitted), kBlue);
  SeriesPianCha->SetColumns(order, formed(What::Residuals), kFuchsia);
}

void TChartDraw::ShowMeasuredView(QMenu* popupYuan) {
  EnterView(false);
  SetPopupMenu(popupYuan);
}

void TChartDraw::ShowResidualsView(QMenu* popupChanCha) {
  EnterView(true);
  SetPopupMenu(popupChanCha);
}

// The Active flags of a view: the residuals alone, or the other two.
void TChartDraw::EnterView(bool residuals) {
  SeriesPianCha->SetActive(residuals);
  SeriesYuan->SetActive(!residuals);
  SeriesNiHe->SetActive(!residuals);
}

QString TChartDraw::FooterText() const { return footer_->text(); }

void TChartDraw::SetFooterText(const QString& text) {
  footer_->setText(text);
  replot(rpQueuedReplot);
}

QString TChartDraw::TitleText() const { return title_->text(); }

void TChartDraw::SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

void TChartDraw::contextMenuEvent(QContextMenuEvent* event) {
  if (popupMenu_) popupMenu_->popup(event->globalPos());
  event->accept();
}

void TChartDraw::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyToClipboard();
    event->accept();
    return;
  }
  QCustomPlot::keyPressEvent(event);
}

// The room left beyond the data is counted in pixels, so the axes are fitted
// once to find the layout (a first draw, a new size, wider tick labels) and
// again in it.  A widget not yet shown has had no resize event, hence the
// viewport taken from its geometry.
void TChartDraw::Prepare() {
  for (ChartSeries* series : {SeriesYuan, SeriesNiHe, SeriesPianCha}) series->Commit();
  setViewport(rect());
  for (int pass = 0; pass < 2; ++pass) {
    FitAxis(xAxis, true, {SeriesYuan, SeriesNiHe, SeriesPianCha});
    FitAxis(yAxis, false, {SeriesYuan, SeriesNiHe});
    FitAxis(yAxis2, false, {SeriesPianCha});
    if (pass == 0) updateLayout();
  }
}

// An axis is shown while an active series is plotted against it, and then
// spans those series' finite values.  Beyond that span it leaves the pixels
// their markers reach and, above the top, those their visible marks need: a
// point at the edge keeps its whole circle and its mark stays in the plot.
void TChartDraw::FitAxis(QCPAxis* axis, bool horizontal,
                         const std::initializer_list<ChartSeries*>& series) {
  bool used = false;
  bool found = false;
  QCPRange span;
  double padLow = 0;
  double padHigh = 0;
  for (ChartSeries* s : series) {
    if (!s->Active()) continue;
    used = true;
    QCPRange r;
    if (!(horizontal ? s->FiniteKeyRange(r) : s->FiniteValueRange(r))) continue;
    if (found)
      span.expand(r);
    else
      span = r;
    found = true;
    padLow = std::max(padLow, s->MarkerReach());
    padHigh =
        std::max(padHigh, horizontal || !s->MarksVisible() ? s->MarkerReach() : s->MarkReach());
  }
  axis->setVisible(used);
  if (!found) return;

  if (span.size() == 0) {
    const double half = span.lower == 0 ? 1 : std::abs(span.lower) / 10;
    span = QCPRange(span.lower - half, span.upper + half);
  }
  const double pixels = horizontal ? axisRect()->width() : axisRect()->height();
  const double free = pixels - padLow - padHigh;
  if (free > 10) {
    const double perPixel = span.size() / free;
    span = QCPRange(span.lower - padLow * perPixel, span.upper + padHigh * perPixel);
  }
  if (QCPRange::validRange(span)) axis->setRange(span);
}
