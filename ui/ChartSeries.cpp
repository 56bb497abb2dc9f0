#include "ChartSeries.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

#include "NumberFormat.h"

namespace {

// Markers are circles reaching 2 pixels from their point (5 across) with a
// one-pixel black outline.
constexpr double kMarkerSize = 5.0;
// Space around a mark's text inside its box, and between two marks.
constexpr double kMarkPadding = 2.0;
constexpr double kMarkGap = 4.0;
const QColor kMarkBox(255, 255, 225);  // clInfoBk

QString MarkText(double value) {
  return QString::fromStdString(corvan::FormatFloat(ChartSeries::kMarkPattern, value));
}

}  // namespace

// Ascending x with NaN after every number, so that the order stays a strict
// weak ordering whatever the data hold.
bool ChartSeries::KeyLess(double a, double b) {
  return a < b || (std::isnan(b) && !std::isnan(a));
}

ChartSeries::ChartSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPGraph(keyAxis, valueAxis), marksFont_(QStringLiteral("Arial")) {
  marksFont_.setPixelSize(11);
  setLineStyle(lsLine);
  // The base style sizes the scatter sampling; each run of colour draws with
  // a copy of it (MarkerStyle).
  setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black, 1),
                                  Qt::NoBrush, kMarkerSize));
  setAdaptiveSampling(true);
  setSelectable(QCP::stNone);
}

void ChartSeries::SetSeriesColour(const QColor& colour) {
  seriesColour_ = colour;
  setPen(QPen(colour, 1));
  RequestReplot();
}

void ChartSeries::SetLineVisible(bool visible) {
  setLineStyle(visible ? lsLine : lsNone);
  RequestReplot();
}

void ChartSeries::SetMarkerFill(const QColor& fill) {
  markerFill_ = fill;
  RequestReplot();
}

void ChartSeries::SetArrowLength(int pixels) {
  arrowLength_ = pixels;
  RequestReplot();
}

double ChartSeries::MarkerReach() const {
  return kMarkerSize / 2 + 1;
}

double ChartSeries::MarkReach() const {
  return arrowLength_ + QFontMetricsF(marksFont_).height() + 2 * kMarkPadding + 1;
}

void ChartSeries::Clear() {
  mDataContainer->clear();
  valueRangeKnown_ = false;
  runs_.clear();
  labels_.clear();
  pending_.clear();
  pendingLabels_.clear();
  RequestReplot();
}

void ChartSeries::AddPoint(double x, double y, const QString& label, const QColor& colour) {
  const QRgb rgb = (colour.isValid() ? colour : seriesColour_).rgb();
  QCPGraphDataContainer& held = *mDataContainer;
  valueRangeKnown_ = false;
  // Points that come in ascending x (the usual data set) go straight to
  // their place; the others wait for Commit.
  if (pending_.empty() && (held.isEmpty() || !KeyLess(x, (held.constEnd() - 1)->key))) {
    const int at = held.size();
    held.add(QCPGraphData(x, y));
    if (runs_.empty() || runs_.back().colour != rgb) runs_.push_back({at, rgb});
    if (!label.isEmpty()) labels_.emplace_back(at, label);
  } else {
    int labelIndex = -1;
    if (!label.isEmpty()) {
      labelIndex = int(pendingLabels_.size());
      pendingLabels_.push_back(label);
    }
    pending_.push_back({x, y, rgb, labelIndex});
  }
  RequestReplot();
}

void ChartSeries::Reserve(int count) {
  Commit();
  QVector<QCPGraphData> points;
  points.reserve(std::max(count, mDataContainer->size()));
  std::copy(mDataContainer->constBegin(), mDataContainer->constEnd(), std::back_inserter(points));
  mDataContainer->set(points, true);
}

void ChartSeries::SetPoints(QVector<QCPGraphData> points, const QColor& colour) {
  Clear();
  if (points.isEmpty()) return;
  runs_.push_back({0, (colour.isValid() ? colour : seriesColour_).rgb()});
  mDataContainer->set(points, true);
}

void ChartSeries::SetActive(bool active) {
  setVisible(active);
  RequestReplot();
}

void ChartSeries::SetMarksVisible(bool visible) {
  marksVisible_ = visible;
  RequestReplot();
}

int ChartSeries::Count() const {
  Commit();
  return mDataContainer->size();
}

double ChartSeries::X(int i) const {
  Commit();
  return mDataContainer->at(i)->key;
}

double ChartSeries::Y(int i) const {
  Commit();
  return mDataContainer->at(i)->value;
}

QColor ChartSeries::PointColour(int i) const {
  Commit();
  const auto run = std::upper_bound(runs_.begin(), runs_.end(), i,
                                    [](int index, const ColourRun& r) { return index < r.start; });
  return run == runs_.begin() ? QColor() : QColor::fromRgb(std::prev(run)->colour);
}

QString ChartSeries::Label(int i) const {
  Commit();
  const auto it = std::lower_bound(labels_.begin(), labels_.end(), i,
                                   [](const std::pair<int, QString>& l, int index) { return l.first < index; });
  return it != labels_.end() && it->first == i ? it->second : QString();
}

bool ChartSeries::FiniteKeyRange(QCPRange& range) const {
  Commit();
  // Keys ascend with NaN last, so the finite ones lie between the ends.
  auto first = mDataContainer->constBegin();
  auto last = mDataContainer->constEnd();
  while (first != last && !std::isfinite(first->key)) ++first;
  while (last != first && !std::isfinite(std::prev(last)->key)) --last;
  if (first == last) return false;
  range = QCPRange(first->key, std::prev(last)->key);
  return true;
}

bool ChartSeries::FiniteValueRange(QCPRange& range) const {
  Commit();
  if (!valueRangeKnown_) {
    double lower = std::numeric_limits<double>::infinity();
    double upper = -lower;
    const auto end = mDataContainer->constEnd();
    for (auto it = mDataContainer->constBegin(); it != end; ++it) {
      if (!std::isfinite(it->value) || !std::isfinite(it->key)) continue;
      lower = std::min(lower, it->value);
      upper = std::max(upper, it->value);
    }
    valueRange_ = QCPRange(lower, upper);
    valueRangeKnown_ = true;
  }
  if (valueRange_.lower > valueRange_.upper) return false;
  range = valueRange_;
  return true;
}

// Merges the pending points into the held ones in one pass.  The pending
// points are first put in ascending x by a stable sort, and a held point goes
// before a pending point of the same x, which together give the order that
// adding the points one by one would give, in O(n + m log m) rather than the
// O(n * m) of inserting each.
void ChartSeries::Commit() const {
  if (pending_.empty()) return;

  std::vector<int> order(pending_.size());
  std::iota(order.begin(), order.end(), 0);
  const auto pendingLess = [this](int a, int b) { return KeyLess(pending_[a].x, pending_[b].x); };
  if (!std::is_sorted(order.begin(), order.end(), pendingLess))
    std::stable_sort(order.begin(), order.end(), pendingLess);

  const QCPGraphDataContainer& held = *mDataContainer;
  const int heldCount = held.size();
  QVector<QCPGraphData> merged;
  merged.reserve(heldCount + int(pending_.size()));
  std::vector<ColourRun> runs;
  std::vector<std::pair<int, QString>> labels;
  size_t heldRun = 0;
  size_t heldLabel = 0;
  int i = 0;
  size_t j = 0;
  while (i < heldCount || j < order.size()) {
    const int at = int(merged.size());
    QRgb colour;
    const bool takePending =
        j < order.size() && (i == heldCount || KeyLess(pending_[order[j]].x, held.at(i)->key));
    if (takePending) {
      const PendingPoint& p = pending_[order[j++]];
      merged.push_back(QCPGraphData(p.x, p.y));
      colour = p.colour;
      if (p.label >= 0) labels.emplace_back(at, pendingLabels_[p.label]);
    } else {
      merged.push_back(*held.at(i));
      while (heldRun + 1 < runs_.size() && runs_[heldRun + 1].start <= i) ++heldRun;
      colour = runs_[heldRun].colour;
      if (heldLabel < labels_.size() && labels_[heldLabel].first == i)
        labels.emplace_back(at, labels_[heldLabel++].second);
      ++i;
    }
    if (runs.empty() || runs.back().colour != colour) runs.push_back({at, colour});
  }

  mDataContainer->set(merged, true);
  runs_ = std::move(runs);
  labels_ = std::move(labels);
  pending_.clear();
  pendingLabels_.clear();
}

void ChartSeries::RequestReplot() {
  if (mParentPlot) mParentPlot->replot(QCustomPlot::rpQueuedReplot);
}

int ChartSeries::RunEnd(size_t run) const {
  return run + 1 < runs_.size() ? runs_[run + 1].start : mDataContainer->size();
}

// On a raster device a marker is stamped from a small picture of it, drawn
// once per fill: a dense series then costs a copy per marker instead of an
// anti-aliased curve.  Other devices (the metafile, PDF) get real circles.
QCPScatterStyle ChartSeries::MarkerStyle(QRgb pointColour, bool raster) const {
  QCPScatterStyle style = scatterStyle();
  style.setBrush(markerFill_.isValid() ? markerFill_ : QColor::fromRgb(pointColour));
  if (!raster) return style;
  const int side = int(std::ceil(kMarkerSize)) + 3;
  QPixmap stamp(side, side);
  stamp.fill(Qt::transparent);
  QCPPainter painter(&stamp);
  painter.setRenderHint(QPainter::Antialiasing);
  style.applyTo(&painter, QPen());
  style.drawShape(&painter, side / 2.0, side / 2.0);
  painter.end();
  return QCPScatterStyle(stamp);
}

// Draws run by run of colour: first every line, each segment in the colour
// of the point it leads to, then the markers over them, then the marks.  The
// graph's sampling keeps each run's work bound by the pixels it covers, not
// by its number of points.
void ChartSeries::draw(QCPPainter* painter) {
  Commit();
  if (!mKeyAxis || !mValueAxis || mDataContainer->isEmpty()) return;

  QVector<QPointF> points;
  if (lineStyle() != lsNone) {
    for (size_t r = 0; r < runs_.size(); ++r) {
      getLines(&points, QCPDataRange(std::max(runs_[r].start - 1, 0), RunEnd(r)));
      painter->setPen(QPen(QColor::fromRgb(runs_[r].colour), 1));
      painter->setBrush(Qt::NoBrush);
      drawLinePlot(painter, points);
    }
  }
  const bool raster = painter->paintEngine()->type() == QPaintEngine::Raster;
  QHash<QRgb, QCPScatterStyle> styles;
  for (size_t r = 0; r < runs_.size(); ++r) {
    auto style = styles.find(runs_[r].colour);
    if (style == styles.end())
      style = styles.insert(runs_[r].colour, MarkerStyle(runs_[r].colour, raster));
    getScatters(&points, QCPDataRange(runs_[r].start, RunEnd(r)));
    drawScatterPlot(painter, points, *style);
  }
  DrawMarks(painter);
}

// A mark is the point's value in a box above it, joined to the point by a
// short line.  Marks are placed from left to right, each only where it
// clears the one before, so that they stay readable however many points the
// series holds; the points skipped are found by binary search, so the work
// grows with the number of marks placed, not with the number of points.
std::vector<ChartSeries::Mark> ChartSeries::PlaceMarks() const {
  std::vector<Mark> marks;
  if (!marksVisible_ || !mKeyAxis || !mValueAxis) return marks;
  Commit();
  QCPGraphDataContainer::const_iterator it, end;
  getVisibleDataBounds(it, end, mDataContainer->dataRange());

  const QFontMetricsF metrics(marksFont_);
  const double boxHeight = metrics.height() + 2 * kMarkPadding;
  const QRectF plot = mKeyAxis->axisRect()->rect();
  double freeFrom = -std::numeric_limits<double>::infinity();
  while (it != end) {
    const QPointF p = coordsToPixels(it->key, it->value);
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
      ++it;
      continue;
    }
    QString text = MarkText(it->value);
    const double width = metrics.horizontalAdvance(text) + 2 * kMarkPadding;
    // A mark near a side of the plot is pushed inward rather than cut or
    // laid over the axis labels; its line still meets its point.
    const double left = std::max(std::min(p.x() - width / 2, plot.right() - width), plot.left());
    if (left < freeFrom) {
      const double key = mKeyAxis->pixelToCoord(freeFrom + width / 2);
      it = std::lower_bound(std::next(it), end, key,
                            [](const QCPGraphData& d, double k) { return KeyLess(d.key, k); });
      continue;
    }
    const QRectF box(left, p.y() - arrowLength_ - boxHeight, width, boxHeight);
    marks.push_back({p, box, std::move(text)});
    freeFrom = box.right() + kMarkGap;
    ++it;
  }
  return marks;
}

// Marks may reach past the axes into the chart's margins; only the widget's
// edge cuts them.
void ChartSeries::DrawMarks(QCPPainter* painter) const {
  const std::vector<Mark> marks = PlaceMarks();
  if (marks.empty()) return;
  painter->save();
  painter->setClipRect(mParentPlot->viewport());
  painter->setFont(marksFont_);
  painter->setPen(QPen(Qt::black, 1));
  painter->setBrush(kMarkBox);
  for (const Mark& mark : marks) {
    painter->drawLine(mark.point, QPointF(mark.point.x(), mark.box.bottom()));
    painter->drawRect(mark.box);
    painter->drawText(mark.box, Qt::AlignCenter, mark.text);
  }
  painter->restore();
}
