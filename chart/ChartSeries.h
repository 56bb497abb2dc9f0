// One series of the chart: points kept in ascending x, each with a colour of
// its own, drawn as circles and (optionally) joined by a line, with an
// optional value mark above each point that has room for one.
#pragma once

#include <qcustomplot.h>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "ChartColumns.h"
#include "ColumnSummary.h"
#include "LazyChartOrder.h"

class ChartSeries : public QCPGraph {
  Q_OBJECT

 public:
  // The pattern a value mark is written with.
  static constexpr char kMarkPattern[] = "#,##0.######";

  ChartSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

  // The colour of a point added without one (an invalid QColor).
  void SetSeriesColour(const QColor& colour);
  QColor SeriesColour() const { return seriesColour_; }
  void SetLineVisible(bool visible);
  bool LineVisible() const { return lineStyle() != lsNone; }
  // A fill shared by every marker; an invalid colour fills each marker with
  // its point's colour.
  void SetMarkerFill(const QColor& fill);
  QColor MarkerFill() const { return markerFill_; }
  // Pixels between a point and the bottom of its value mark.
  void SetArrowLength(int pixels);
  int ArrowLength() const { return arrowLength_; }
  // Pixels the axes must leave beside the outermost points so that their
  // markers, and above them their marks, are not cut off.
  double MarkerReach() const;
  double MarkReach() const;

  // Removes every point.
  void Clear();
  // Adds a point.  Points are held in ascending x; a point whose x equals
  // that of points already held goes after them (x NaN sorts last).
  void AddPoint(double x, double y, const QString& label, const QColor& colour);
  // Makes room for count points in all, so that a fill of known size
  // allocates once.
  void Reserve(int count);
  // Replaces every point by the points (x[i], y[i]), x those of order in
  // data-set order and y in the same order, all of one colour and without
  // labels: the series that adding them one by one would give, without the
  // work and the memory per point.  The series keeps the columns
  // themselves, which other series may share, and puts them in chart order
  // only when a reader asks for a point by its place (or the drawing cannot
  // do without), through order, which the series of a chart share.
  void SetColumns(std::shared_ptr<LazyChartOrder> order, SeriesValues y, const QColor& colour);
  // Whether x before y in the held order, which is chart order
  // (ChartOrder.h) with equal keys kept as they came.
  static bool KeyLess(double x, double y);
  // An inactive series keeps its points and is not drawn.
  void SetActive(bool active);
  bool Active() const { return visible(); }
  void SetMarksVisible(bool visible);
  bool MarksVisible() const { return marksVisible_; }
  void ToggleMarks() { SetMarksVisible(!marksVisible_); }

  // The points in their held order.
  int Count() const;
  double X(int i) const;
  double Y(int i) const;
  QColor PointColour(int i) const;
  QString Label(int i) const;

  // The finite extent of the held x and y values; false when there is none.
  bool FiniteKeyRange(QCPRange& range) const;
  bool FiniteValueRange(QCPRange& range) const;

  // A value mark as it would be drawn now, in the plot's pixels.
  struct Mark {
    QPointF point;  // the point it belongs to
    QRectF box;     // the box holding the text, above the point
    QString text;   // the point's y value written with kMarkPattern
  };
  // The marks of the points in view that have room for one, from left to
  // right; empty while the marks are hidden.
  std::vector<Mark> PlaceMarks() const;

  // Puts points added since the last call into their place.  Every reader
  // above calls it; the chart calls it before laying itself out.
  void Commit() const;

 protected:
  void draw(QCPPainter* painter) override;

 private:
  // Colours are held as runs: a point takes the colour of the last run that
  // starts at or before it.  A series of one colour holds one run.
  struct ColourRun {
    int start;
    QRgb colour;
  };
  struct PendingPoint {
    double x;
    double y;
    QRgb colour;
    int label;  // index into pendingLabels_, -1 for none
  };

  void RequestReplot();
  int RunEnd(size_t run) const;
  QCPScatterStyle MarkerStyle(QRgb pointColour, bool raster) const;
  void DrawMarks(QCPPainter* painter) const;
  void DrawLines(QCPPainter* painter);
  void DrawMarkers(QCPPainter* painter);
  void DrawColumns(QCPPainter* painter);
  // Draws the columns from data-set order, as they would be drawn in
  // chart order; false, having drawn nothing, where that cannot be done.
  bool DrawUnordered(QCPPainter* painter);
  LineScale LineScaleNow() const;
  MarkerScale MarkerScaleNow() const;

  // The held points in either form: the chart library's container, or
  // the columns.
  int Size() const;
  double KeyAt(int i) const;
  double ValueAt(int i) const;
  // The points the chart library would draw: those within the key axis'
  // range and one beyond each end, as [first, second).
  std::pair<int, int> VisibleBounds() const;
  // Moves the columns into the container, for points added after them.
  void ColumnsToContainer();
  // Puts the columns in chart order, for a reader of points by place.
  void InChartOrder() const;

  QColor seriesColour_;
  QColor markerFill_;
  int arrowLength_ = 8;
  bool marksVisible_ = false;
  QFont marksFont_;

  // Committed state lines up with the data container's points.  Labels are
  // held only where they are not empty, by ascending position.
  mutable std::vector<ColourRun> runs_;
  mutable std::vector<std::pair<int, QString>> labels_;
  mutable std::vector<PendingPoint> pending_;
  mutable std::vector<QString> pendingLabels_;
  // The finite y extent, found once per change of the points.
  mutable QCPRange valueRange_;
  mutable bool valueRangeKnown_ = false;
  // Set by SetColumns: the points, while the container stays empty, in
  // data-set order (order_, dataY_) and, once asked for, in chart order
  // (columnX_, columnY_).
  std::shared_ptr<LazyChartOrder> order_;
  SeriesValues dataY_;
  mutable ChartKeys columnX_;
  mutable ChartValues columnY_;
};
