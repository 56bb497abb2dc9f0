/*
 * Translates QPainter's calls into metafile records in 16-bit logical units, several to a pixel.
 * updateState() only keeps the painter's pen, brush, transform and clip; the drawing methods write
 * them through the device context just before the shape that needs them. Shapes are mapped by
 * toUnits_, rounded and written as polygons, polylines, ellipses or bitmaps. Text is held back in
 * pendingText_ so that adjoining pieces become one record, and must be flushed before anything
 * else is drawn or the clip changes. begin() creates the stream and the context; end() closes them
 * and leaves the bytes in metafile_.
 */
#include "WmfPaintEngine.h"

#include "WmfDeviceContext.h"
#include "WmfGbkText.h"
#include "WmfRecordStream.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

extern "C" {
#include <uwmf.h>
}

namespace {

using Slot = WmfDeviceContext::Slot;

// Logical units per pixel at most: 15 makes an inch of 96 pixels 1440
// units (twips), fine enough for anti-aliased curves and small markers.
constexpr int kMaxUnitsPerPixel = 15;
constexpr int kMaxCoordinate = std::numeric_limits<std::int16_t>::max();
// Points per POLYLINE record; long lines go on in the next record.
constexpr std::size_t kPolylineChunk = 8000;
// A POLYGON cannot be split; one longer than this is thinned out.
constexpr std::size_t kMaxPolygonPoints = 32000;
// Bytes of one text record; longer texts are cut between two characters.
constexpr int kMaxTextBytes = 4096;
constexpr std::uint8_t kGb2312Charset = U_GB2312_CHARSET;

// Rounds to the nearest 16-bit value and holds what lies outside at the limit, so 40000.4 becomes
// 32767 instead of wrapping to a negative number. The inner clamp comes first because lround has
// no defined result for values a long cannot hold.
std::int16_t Clamp16(double value) {
  if (std::isnan(value)) return 0;
  return std::int16_t(std::clamp(std::lround(std::clamp(value, -1e9, 1e9)), -32768L, 32767L));
}

U_POINT16 Point16(const QPoint& point) {
  return U_POINT16{std::int16_t(point.x()), std::int16_t(point.y())};
}

// Alpha is dropped, as the format has none: a half-transparent colour comes out opaque. Only full
// transparency matters, and Visible() tests for that.
U_COLORREF ColourRef(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return U_RGB(std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue()));
}

// Red goes in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF, the order
// SetTextColour() takes apart again.
std::uint32_t ColourRefValue(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return std::uint32_t(rgb.red()) | std::uint32_t(rgb.green()) << 8 |
         std::uint32_t(rgb.blue()) << 16;
}

// The colour a brush shows where the format has no counterpart for its
// style: a gradient is shown in its first colour.
QColor BrushColour(const QBrush& brush) {
  if (const QGradient* gradient = brush.gradient(); gradient && !gradient->stops().isEmpty())
    return gradient->stops().first().second;
  return brush.color();
}

bool Visible(const QPen& pen) {
  return pen.style() != Qt::NoPen && pen.brush().style() != Qt::NoBrush && pen.color().alpha() != 0;
}

// Judged by the colour that will really be written, so a gradient whose first stop is fully
// transparent counts as no brush.
bool Visible(const QBrush& brush) {
  return brush.style() != Qt::NoBrush && BrushColour(brush).alpha() != 0;
}

// How much the transform enlarges lengths (the geometric mean of its two
// scale factors, exact for rotations and uniform scales).
double ScaleOf(const QTransform& transform) { return std::sqrt(std::abs(transform.determinant())); }

// Polygon and ellipse records outline with whatever pen is selected; a fill without an outline
// needs this one selected.
U_PEN NullPen() { return U_PEN_set(U_PS_NULL, 0, U_RGB(0, 0, 0)); }

U_PEN WmfPen(const QPen& pen, const QTransform& painterTransform, int unitsPerPixel) {
  if (!Visible(pen)) return NullPen();
  std::uint16_t style = U_PS_SOLID;
  switch (pen.style()) {
    case Qt::DashLine:
    // The format has a fixed set of dash styles, so a custom pattern is shown as plain dashes.
    case Qt::CustomDashLine:
      style = U_PS_DASH;
      break;
    case Qt::DotLine:
      style = U_PS_DOT;
      break;
    case Qt::DashDotLine:
      style = U_PS_DASHDOT;
      break;
    case Qt::DashDotDotLine:
      style = U_PS_DASHDOTDOT;
      break;
    default:
      break;
  }
  double pixels = pen.widthF();
  if (!pen.isCosmetic()) pixels *= ScaleOf(painterTransform);
  // A player draws dashes only with its thinnest pen, and width 0 is the
  // player's one-pixel hairline, as a cosmetic pen is in Qt.
  std::uint16_t width = 0;
  // At 15 units per pixel a solid pen of 2 pixels becomes 30 units, and a dashed pen of 1 pixel
  // keeps width 0 and so its dashes. The lower limit of 1 keeps a very thin solid pen from
  // rounding to 0, which would mean the hairline. This test must stay ahead of the cap and join
  // bits, which change style.
  if (pen.widthF() > 0 && (style == U_PS_SOLID || pixels > 1.0))
    width =
        std::uint16_t(std::clamp(std::lround(pixels * unitsPerPixel), 1L, long(kMaxCoordinate)));
  if (style == U_PS_SOLID) {
    switch (pen.capStyle()) {
      case Qt::FlatCap:
        style |= U_PS_ENDCAP_FLAT;
        break;
      case Qt::SquareCap:
        style |= U_PS_ENDCAP_SQUARE;
        break;
      default:
        style |= U_PS_ENDCAP_ROUND;
        break;
    }
    switch (pen.joinStyle()) {
      case Qt::MiterJoin:
      case Qt::SvgMiterJoin:
        style |= U_PS_JOIN_MITER;
        break;
      case Qt::BevelJoin:
        style |= U_PS_JOIN_BEVEL;
        break;
      default:
        style |= U_PS_JOIN_ROUND;
        break;
    }
  }
  return U_PEN_set(style, width, ColourRef(pen.color()));
}

// Returns a null brush for an invisible one, so that the shape records leave the inside empty.
// Hatches map one to one; dense patterns, textures and gradients fall to the default case and
// become a solid fill.
U_WLOGBRUSH WmfBrush(const QBrush& brush) {
  if (!Visible(brush)) return U_WLOGBRUSH_set(U_BS_NULL, U_RGB(0, 0, 0), 0);
  const U_COLORREF colour = ColourRef(BrushColour(brush));
  std::uint16_t hatch = 0;
  switch (brush.style()) {
    case Qt::HorPattern:
      hatch = U_HS_HORIZONTAL;
      break;
    case Qt::VerPattern:
      hatch = U_HS_VERTICAL;
      break;
    case Qt::CrossPattern:
      hatch = U_HS_CROSS;
      break;
    case Qt::BDiagPattern:
      hatch = U_HS_BDIAGONAL;
      break;
    case Qt::FDiagPattern:
      hatch = U_HS_FDIAGONAL;
      break;
    case Qt::DiagCrossPattern:
      hatch = U_HS_DIAGCROSS;
      break;
    default:
      return U_WLOGBRUSH_set(U_BS_SOLID, colour, 0);
  }
  return U_WLOGBRUSH_set(U_BS_HATCHED, colour, hatch);
}

// A font's face name as the record holds it: at most 31 bytes of GBK.
QByteArray FaceName(const QFont& font) { return WmfGbkBytes(font.family(), U_LF_FACESIZE - 1); }

}  // namespace

// The features named here are those QPainter leaves to the engine instead of emulating them. With
// PrimitiveTransform the coordinates arrive untransformed, which is why the drawing methods apply
// toUnits_ themselves; gradients and alpha are accepted and then approximated.
WmfPaintEngine::WmfPaintEngine(QSize sizePixels, int dpi)
    : QPaintEngine(PrimitiveTransform | PainterPaths | Antialiasing | AlphaBlend | ConstantOpacity |
                   PatternBrush | LinearGradientFill | RadialGradientFill | ConicalGradientFill |
                   PixmapTransform),
      size_(sizePixels),
      dpi_(dpi > 0 ? dpi : 96) {
  // The longest side must fit 32767 units, and the units per inch must fit 16 bits. 800 pixels
  // would allow 40 units each and get the maximum of 15; 4000 pixels get 8. An oversized picture
  // still gets 1 here and is turned down in begin(). The 1 in the list avoids dividing by zero for
  // an empty size.
  const int longest = std::max({size_.width(), size_.height(), 1});
  unitsPerPixel_ =
      std::clamp(std::min(kMaxCoordinate / longest, 0xFFFF / dpi_), 1, kMaxUnitsPerPixel);
}

WmfPaintEngine::~WmfPaintEngine() = default;

// Starts afresh each time, so nothing of an earlier picture carries over. When it returns false
// out_ stays null, and end() then fails as well.
bool WmfPaintEngine::begin(QPaintDevice*) {
  metafile_.clear();
  failure_.clear();
  const QSize extent = size_ * unitsPerPixel_;
  if (size_.isEmpty() || extent.width() > kMaxCoordinate || extent.height() > kMaxCoordinate) {
    failure_ = QStringLiteral("%1 × %2 pixels do not fit a 16-bit metafile")
                   .arg(size_.width())
                   .arg(size_.height());
    return false;
  }
  // At 96 dpi and 15 units per pixel the stream is told 1440 units per inch. The context keeps a
  // reference to the stream, so it is created after it and destroyed before it.
  out_ = std::make_unique<WmfRecordStream>(extent, dpi_ * unitsPerPixel_);
  dc_ = std::make_unique<WmfDeviceContext>(*out_);
  // In this mode the window extent names the picture's size in units, and the player is free to
  // stretch it to any output size.
  out_->Append(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
  out_->Append(U_WMRSETWINDOWORG_set(U_POINT16{0, 0}));
  out_->Append(U_WMRSETWINDOWEXT_set(
      U_POINT16{std::int16_t(extent.width()), std::int16_t(extent.height())}));
  // Leaves what lies behind text and between hatch lines or dashes visible instead of filling it
  // with the background colour.
  out_->Append(U_WMRSETBKMODE_set(U_TRANSPARENT));
  // Qt places text by the left end of its baseline.
  out_->Append(U_WMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_LEFT | U_TA_NOUPDATECP));
  pen_ = QPen();
  brush_ = QBrush();
  painterTransform_ = QTransform();
  toUnits_ = QTransform::fromScale(unitsPerPixel_, unitsPerPixel_);
  clipArea_.reset();
  clipEnabled_ = false;
  clipWritten_.reset();
  pendingText_.reset();
  return true;
}

// The order matters: held text may still need a font and a clip, so it is written before the
// context deletes its objects, and the stream is closed last. An empty result means that some
// record failed.
bool WmfPaintEngine::end() {
  if (!out_) return false;
  FlushText();
  dc_->Finish();
  metafile_ = out_->Finish();
  if (metafile_.isEmpty()) failure_ = QStringLiteral("a metafile record could not be made");
  dc_.reset();
  out_.reset();
  return !metafile_.isEmpty();
}

QPaintEngine::Type WmfPaintEngine::type() const { return User; }

void WmfPaintEngine::updateState(const QPaintEngineState& state) {
  const DirtyFlags flags = state.state();
  if (flags & DirtyPen) pen_ = state.pen();
  if (flags & DirtyBrush) brush_ = state.brush();
  // Taken before the clip, which UpdateClip() maps through toUnits_ and which may change in the
  // same call. The painter's transform applies first, then the scale: after a shift by 10, x = 2
  // lands on (2 + 10) * 15 = 180 units.
  if (flags & DirtyTransform) {
    painterTransform_ = state.transform();
    toUnits_ = painterTransform_ * QTransform::fromScale(unitsPerPixel_, unitsPerPixel_);
  }
  if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) {
    // Text held back was drawn under the clip that is going.
    FlushText();
    UpdateClip(state);
  }
}

// The format clips to rectangles; a clip of another shape is taken as its
// bounding rectangle, which only ever shows a little more.
void WmfPaintEngine::UpdateClip(const QPaintEngineState& state) {
  // Only updates clipEnabled_ and clipArea_; ApplyClip() writes the records when something is next
  // drawn. The area is kept in units, so later changes of the transform do not move it.
  const DirtyFlags flags = state.state();
  // Turning clipping off keeps the area, for when it is turned on again.
  if (flags & DirtyClipEnabled) clipEnabled_ = state.isClipEnabled();
  QRectF area;
  if (flags & DirtyClipPath)
    area = toUnits_.map(state.clipPath()).boundingRect();
  else if (flags & DirtyClipRegion)
    area = toUnits_.mapRect(QRectF(state.clipRegion().boundingRect()));
  else
    return;
  const QRect rect = area.toAlignedRect();
  switch (state.clipOperation()) {
    case Qt::NoClip:
      clipArea_.reset();
      break;
    case Qt::ReplaceClip:
      clipArea_ = rect;
      break;
    case Qt::IntersectClip:
      // Without an earlier area the new one stands alone. An intersection that comes out empty is
      // still a clip, unlike a reset area, which means no clipping.
      clipArea_ = clipArea_ ? clipArea_->intersected(rect) : rect;
      break;
  }
}

// Compares with the clip last written, so repeated clip changes with nothing drawn between them
// cost no records. The area is cut to the 16-bit range before the comparison.
void WmfPaintEngine::ApplyClip() {
  std::optional<QRect> clip;
  if (clipEnabled_ && clipArea_)
    clip = clipArea_->intersected(QRect(QPoint(-32768, -32768), QPoint(32767, 32767)));
  if (clip == clipWritten_) return;
  dc_->SetClip(clip);
  clipWritten_ = clip;
}

// The clip must come before the pen: changing it can make the player restore its saved state,
// which would bring back the objects selected earlier.
void WmfPaintEngine::PrepareStroke() {
  ApplyClip();
  dc_->Select(Slot::Pen,
              U_WMRCREATEPENINDIRECT_set(WmfPen(pen_, painterTransform_, unitsPerPixel_)));
}

// Sets up everything a shape record uses, since it fills and outlines in one go. An invisible pen
// or brush is selected as its null kind, so the record draws just the other part. The clip goes
// first, as in PrepareStroke().
void WmfPaintEngine::PrepareFill(bool withOutline, Qt::FillRule rule) {
  ApplyClip();
  const U_PEN pen = withOutline ? WmfPen(pen_, painterTransform_, unitsPerPixel_) : NullPen();
  dc_->Select(Slot::Pen, U_WMRCREATEPENINDIRECT_set(pen));
  dc_->Select(Slot::Brush, U_WMRCREATEBRUSHINDIRECT_set(WmfBrush(brush_)));
  dc_->SetPolyFillMode(rule == Qt::WindingFill ? U_WINDING : U_ALTERNATE);
}

// Maps, rounds and drops repeated neighbours: at 15 units per pixel, x = 1.00 and x = 1.01 both
// give 15. Only neighbours are compared, so a closed outline keeps its last point equal to its
// first. The result may be a single point.
WmfPaintEngine::Polygon16 WmfPaintEngine::ToUnits(const QPolygonF& polygon,
                                                  const QTransform& transform) const {
  Polygon16 points;
  points.reserve(std::size_t(polygon.size()));
  for (const QPointF& point : polygon) {
    const QPointF mapped = transform.map(point);
    const QPoint unit(Clamp16(mapped.x()), Clamp16(mapped.y()));
    // Neighbours that fall on one unit say nothing more.
    if (points.empty() || points.back() != unit) points.push_back(unit);
  }
  return points;
}

void WmfPaintEngine::WritePolyline(const Polygon16& points) {
  if (points.empty()) return;
  if (points.size() == 1) {
    // A zero-length line still shows its pen's dot.
    WritePolyline({points.front(), points.front() + QPoint(1, 0)});
    return;
  }
  // Each record starts on the last point of the one before, so the line has no gap. 10000 points
  // give one record with points 0 to 7999 and one with 7999 to 9999; exactly 8000 points give just
  // one.
  for (std::size_t start = 0; start + 1 < points.size(); start += kPolylineChunk - 1) {
    const std::size_t count = std::min(kPolylineChunk, points.size() - start);
    std::vector<U_POINT16> chunk;
    chunk.reserve(count);
    for (std::size_t i = 0; i < count; ++i) chunk.push_back(Point16(points[start + i]));
    out_->Append(U_WMRPOLYLINE_set(std::uint16_t(count), chunk.data()));
  }
}

void WmfPaintEngine::WritePolygons(const std::vector<Polygon16>& polygons) {
  std::vector<U_POINT16> points;
  std::vector<std::uint16_t> counts;
  for (const Polygon16& polygon : polygons) {
    if (polygon.size() < 2) continue;
    // Rounded up, so that the points kept never exceed the limit: 32000 points give step 1, 70000
    // give step 3 and 23334 points.
    const std::size_t step = (polygon.size() + kMaxPolygonPoints - 1) / kMaxPolygonPoints;
    std::uint16_t count = 0;
    for (std::size_t i = 0; i < polygon.size(); i += step, ++count)
      points.push_back(Point16(polygon[i]));
    counts.push_back(count);
  }
  if (counts.empty()) return;
  // Several outlines go into one record so that the fill rule sees them together; written one by
  // one, the hole of a ring would be filled.
  if (counts.size() == 1)
    out_->Append(U_WMRPOLYGON_set(counts.front(), points.data()));
  else
    out_->Append(U_WMRPOLYPOLYGON_set(std::uint16_t(counts.size()), counts.data(), points.data()));
}

// True while the transform only moves, scales or mirrors. An ellipse record holds just an upright
// box, so it cannot show a rotation or shear.
bool WmfPaintEngine::AxisAligned() const { return toUnits_.type() <= QTransform::TxScale; }

void WmfPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) {
  FlushText();
  const QPolygonF polygon(QList<QPointF>(points, points + pointCount));
  // An open line is never filled, whatever brush is set.
  if (mode == PolylineMode) {
    if (!Visible(pen_)) return;
    PrepareStroke();
    WritePolyline(ToUnits(polygon, toUnits_));
    return;
  }
  if (!Visible(pen_) && !Visible(brush_)) return;
  // Odd-even also serves the convex mode, where both rules fill the same area. The record closes
  // the polygon itself, so the first point need not be repeated.
  PrepareFill(true, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
  WritePolygons({ToUnits(polygon, toUnits_)});
}

void WmfPaintEngine::drawLines(const QLineF* lines, int lineCount) {
  FlushText();
  if (!Visible(pen_) || lineCount <= 0) return;
  PrepareStroke();
  // Segments that meet end to start make one polyline.
  QPolygonF run;
  for (int i = 0; i < lineCount; ++i) {
    // The lines (0,0)-(10,0), (10,0)-(10,5) and (20,0)-(30,0) give one polyline of three points
    // and one of two. Joined this way, the corners get the pen's join instead of two line ends.
    if (!run.isEmpty() && run.last() != lines[i].p1()) {
      WritePolyline(ToUnits(run, toUnits_));
      run.clear();
    }
    if (run.isEmpty()) run << lines[i].p1();
    run << lines[i].p2();
  }
  WritePolyline(ToUnits(run, toUnits_));
}

void WmfPaintEngine::drawRects(const QRectF* rects, int rectCount) {
  for (int i = 0; i < rectCount; ++i) {
    const QRectF& r = rects[i];
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    // Goes through a polygon because its corners can follow a rotation, which an upright rectangle
    // record could not.
    drawPolygon(corners, 4, OddEvenMode);
  }
}

void WmfPaintEngine::drawEllipse(const QRectF& rect) {
  FlushText();
  if (!AxisAligned()) {
    QPainterPath path;
    path.addEllipse(rect);
    drawPath(path);
    return;
  }
  if (!Visible(pen_) && !Visible(brush_)) return;
  PrepareFill(true, Qt::OddEvenFill);
  // mapRect() returns an ordered rectangle even under a mirroring transform, so left stays below
  // right.
  const QRectF units = toUnits_.mapRect(rect);
  out_->Append(U_WMRELLIPSE_set(U_RECT16{Clamp16(units.left()), Clamp16(units.top()),
                                         Clamp16(units.right()), Clamp16(units.bottom())}));
}

void WmfPaintEngine::drawPath(const QPainterPath& path) {
  FlushText();
  const bool stroke = Visible(pen_);
  const bool fill = Visible(brush_);
  if (path.isEmpty() || (!stroke && !fill)) return;
  // Curves are flattened in logical units, so they stay smooth.
  const QList<QPolygonF> subpaths = path.toSubpathPolygons(toUnits_);
  std::vector<Polygon16> polygons;
  bool allClosed = true;
  for (const QPolygonF& subpath : subpaths) {
    // One open subpath is enough to have the whole outline drawn separately: a polygon record
    // would add a closing edge the path does not have.
    allClosed = allClosed && subpath.size() > 2 && subpath.isClosed();
    polygons.push_back(ToUnits(subpath, QTransform()));
  }
  if (fill) {
    // Closed outlines can be drawn by the same records that fill them.
    PrepareFill(stroke && allClosed, path.fillRule());
    WritePolygons(polygons);
    if (!stroke || allClosed) return;
  }
  // Reached when there is no fill, or when the fill was written without an outline because a
  // subpath is open. The stroke comes after the fill and so lies on top of it.
  PrepareStroke();
  for (const Polygon16& polygon : polygons) WritePolyline(polygon);
}

void WmfPaintEngine::drawTextItem(const QPointF& origin, const QTextItem& textItem) {
  const QString text = textItem.text();
  // Qt draws text with the pen, so no pen shows no text.
  if (text.isEmpty() || !Visible(pen_)) return;
  const QColor colour = pen_.color();
  const QPointF advance(textItem.width(), 0);
  // A piece is joined when it looks the same and starts within half a pixel of where the last one
  // ended. After a piece at x = 10 with width 30, one at 40.2 on the same baseline is added and
  // one at 45 starts anew. The player then spaces the joined text by its own font, with no seam
  // between the pieces.
  if (pendingText_ && pendingText_->font == textItem.font() &&
      pendingText_->transform == painterTransform_ && pendingText_->colour == colour &&
      pendingText_->flags == textItem.renderFlags() &&
      (origin - pendingText_->end).manhattanLength() < 0.5) {
    pendingText_->text += text;
    pendingText_->end = origin + advance;
    return;
  }
  FlushText();
  pendingText_ = PendingText{text,
                             origin,
                             origin + advance,
                             textItem.font(),
                             painterTransform_,
                             colour,
                             textItem.renderFlags()};
}

// Called before other shapes are written, so that held text keeps its place in the painting order.
// Does nothing when no text waits.
void WmfPaintEngine::FlushText() {
  if (!pendingText_) return;
  const PendingText text = std::move(*pendingText_);
  pendingText_.reset();
  WriteText(text);
}

void WmfPaintEngine::WriteText(const PendingText& text) {
  const QByteArray bytes = WmfGbkBytes(text.text, kMaxTextBytes);
  if (bytes.isEmpty()) return;
  ApplyClip();

  // Uses the transform kept with the text, as the painter's may have changed since the text was
  // drawn.
  const QTransform toUnits = text.transform * QTransform::fromScale(unitsPerPixel_, unitsPerPixel_);
  const QFont& font = text.font;
  // A font set in points reports no pixel size: 12 points at 96 dpi are 16 pixels, which makes 240
  // units at 15 units per pixel.
  const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi_ / 72.0;
  // The mapped origin is the start of both lines, which cancels any shift and leaves pure scale
  // and angle. A painter rotated by -90 degrees, as for text reading upwards, gives an angle of 90
  // and so an escapement of 900.
  const QPointF base = toUnits.map(QPointF(0, 0));
  const double unitsPerFontPixel = QLineF(base, toUnits.map(QPointF(0, 1))).length();
  // Escapement turns the baseline counterclockwise in tenths of a degree;
  // the painter's rotation of an axis title arrives here as that angle.
  const int escapement =
      int(std::lround(QLineF(base, toUnits.map(QPointF(1, 0))).angle() * 10)) % 3600;
  const QByteArray faceName = FaceName(font);
  // A negative height asks the player for the size of the characters themselves, as Qt's pixel
  // size means it, not of the line cell. Qt's weights use the record's scale, 400 for normal and
  // 700 for bold.
  U_FONT* wmfFont = U_FONT_set(
      std::int16_t(-std::clamp(std::lround(pixels * unitsPerFontPixel), 1L, long(kMaxCoordinate))),
      0, std::int16_t(escapement), std::int16_t(escapement),
      std::int16_t(std::clamp(int(font.weight()), 1, 1000)), font.italic() ? 1 : 0,
      (font.underline() || (text.flags & QTextItem::Underline)) ? 1 : 0,
      (font.strikeOut() || (text.flags & QTextItem::StrikeOut)) ? 1 : 0, kGb2312Charset,
      U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH,
      const_cast<char*>(faceName.constData()));
  if (wmfFont == nullptr) {
    out_->Append(nullptr);
    return;
  }
  dc_->Select(Slot::Font, U_WMRCREATEFONTINDIRECT_set(wmfFont));
  // Select() takes over only the record made from the font; the font description is still to be
  // freed here.
  std::free(wmfFont);
  dc_->SetTextColour(ColourRefValue(text.colour));

  const QPointF at = toUnits.map(text.origin);
  // The length counts bytes, not characters, and fits 16 bits thanks to kMaxTextBytes. No spacing
  // array is given, so the player uses its font's own widths.
  out_->Append(U_WMREXTTEXTOUT_set(U_POINT16{Clamp16(at.x()), Clamp16(at.y())},
                                   std::int16_t(bytes.size()), 0, bytes.constData(), nullptr,
                                   U_RECT16{0, 0, 0, 0}));
}

void WmfPaintEngine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) {
  drawImage(target, pixmap.toImage(), source);
}

// Images go in as 24-bit bitmaps laid on white: the format has no alpha.
// A rotated image keeps its bounding rectangle.
void WmfPaintEngine::drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                               Qt::ImageConversionFlags) {
  const QRect sourceRect = source.toAlignedRect().intersected(image.rect());
  const QRect dest = toUnits_.mapRect(target).toAlignedRect();
  if (sourceRect.isEmpty() || dest.isEmpty()) return;
  FlushText();
  ApplyClip();

  // This format stores red, green, blue and alpha as bytes in that order on every machine, as the
  // conversion below reads them. Painting over white mixes in the transparency the bitmap cannot
  // hold.
  QImage flat(sourceRect.size(), QImage::Format_RGBA8888);
  flat.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&flat);
    painter.drawImage(QPoint(0, 0), image, sourceRect);
  }
  char* pixels = nullptr;
  std::uint32_t pixelBytes = 0;
  U_RGBQUAD* colorTable = nullptr;
  int colors = 0;
  // Rows are inverted because a bitmap of positive height is stored from the bottom row up. A
  // failed conversion marks the whole picture as failed.
  if (RGBA_to_DIB(&pixels, &pixelBytes, &colorTable, &colors,
                  reinterpret_cast<const char*>(flat.constBits()), flat.width(), flat.height(),
                  int(flat.bytesPerLine()), U_BCBM_COLOR24, U_CT_NO, U_ROW_ORDER_INVERT) != 0) {
    out_->Append(nullptr);
    return;
  }
  const U_BITMAPINFOHEADER header = bitmapinfoheader_set(
      flat.width(), flat.height(), 1, U_BCBM_COLOR24, U_BI_RGB, pixelBytes, 0, 0, 0, 0);
  U_BITMAPINFO* info = bitmapinfo_set(header, nullptr);
  // The bitmap keeps its own resolution and the player stretches it: 100 × 50 pixels drawn at that
  // size cover 1500 × 750 units at 15 units per pixel.
  out_->Append(
      U_WMRSTRETCHDIB_set(U_POINT16{Clamp16(dest.x()), Clamp16(dest.y())},
                          U_POINT16{Clamp16(dest.width()), Clamp16(dest.height())}, U_POINT16{0, 0},
                          U_POINT16{std::int16_t(flat.width()), std::int16_t(flat.height())},
                          U_DIB_RGB_COLORS, U_SRCCOPY, info, pixelBytes, pixels));
  // The record holds its own copy of header and pixels, so the buffers can go. The colour table
  // stays null for 24-bit pixels, which free() accepts.
  std::free(info);
  std::free(pixels);
  std::free(colorTable);
}
