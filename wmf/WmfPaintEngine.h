// The paint engine behind WmfPaintDevice: turns what a QPainter draws into
// the records of a 16-bit Windows metafile, so that the picture stays made
// of lines, shapes and text (sharp at any size, editable where it is
// pasted) instead of pixels.
//
//   pen, brush, font      -> pen, brush and font objects (WmfDeviceContext)
//   lines, open paths     -> POLYLINE
//   ellipses              -> ELLIPSE (as a polygon when rotated)
//   filled shapes, rects  -> POLYGON, POLYPOLYGON
//   text                  -> EXTTEXTOUT of the GBK bytes in a font with the
//                            GB2312 character set, turned by the font's
//                            escapement; the runs Qt splits a line into
//                            (one per script or fallback font) are joined
//                            again, so a title stays one text
//   images                -> STRETCHDIB with a 24-bit bitmap
//   clip rectangle        -> SAVEDC, INTERSECTCLIPRECT ... RESTOREDC
//
// The engine takes the painter's transform itself (it declares
// PrimitiveTransform), so Qt never falls back to handing it pixels.
#pragma once

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPaintEngine>
#include <QPen>
#include <QRectF>
#include <QSize>
#include <QTextItem>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

class WmfRecordStream;
class WmfDeviceContext;

class WmfPaintEngine : public QPaintEngine {
 public:
  // The picture is sizePixels large at dpi dots per inch.
  WmfPaintEngine(QSize sizePixels, int dpi);
  ~WmfPaintEngine() override;

  bool begin(QPaintDevice* device) override;
  bool end() override;
  void updateState(const QPaintEngineState& state) override;

  using QPaintEngine::drawEllipse;
  using QPaintEngine::drawLines;
  using QPaintEngine::drawPolygon;
  using QPaintEngine::drawRects;
  void drawPath(const QPainterPath& path) override;
  void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
  void drawLines(const QLineF* lines, int lineCount) override;
  void drawRects(const QRectF* rects, int rectCount) override;
  void drawEllipse(const QRectF& rect) override;
  void drawTextItem(const QPointF& origin, const QTextItem& textItem) override;
  void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override;
  void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                 Qt::ImageConversionFlags flags = Qt::AutoColor) override;
  Type type() const override;

  // The whole file once the painter has ended; empty before that, and when
  // the picture could not be recorded (too large, or a record failed).
  QByteArray Metafile() const { return metafile_; }
  // Why Metafile() is empty, for the user.
  QString Failure() const { return failure_; }

 private:
  using Polygon16 = std::vector<QPoint>;

  // A line of text drawn so far, held back while its runs keep coming.
  struct PendingText {
    QString text;
    QPointF origin;
    QPointF end;  // where a following run of the same line starts
    QFont font;
    QTransform transform;
    QColor colour;
    QTextItem::RenderFlags flags;
  };

  void FlushText();
  void WriteText(const PendingText& text);

  void PrepareStroke();
  void PrepareFill(bool withOutline, Qt::FillRule rule);
  void ApplyClip();
  void UpdateClip(const QPaintEngineState& state);
  Polygon16 ToUnits(const QPolygonF& polygon, const QTransform& transform) const;
  void WritePolyline(const Polygon16& points);
  void WritePolygons(const std::vector<Polygon16>& polygons);
  bool AxisAligned() const;

  QSize size_;
  int dpi_;
  int unitsPerPixel_;
  std::unique_ptr<WmfRecordStream> out_;
  std::unique_ptr<WmfDeviceContext> dc_;
  QPen pen_;
  QBrush brush_;
  QTransform painterTransform_;
  // From the painter's coordinates to the metafile's logical units.
  QTransform toUnits_;
  // Clip in logical units as the painter wants it and as the file has it.
  std::optional<QRect> clipArea_;
  bool clipEnabled_ = false;
  std::optional<QRect> clipWritten_;
  std::optional<PendingText> pendingText_;
  QByteArray metafile_;
  QString failure_;
};
