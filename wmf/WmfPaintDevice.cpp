/*
 * Gives QPainter an engine that records in memory, and writes the finished bytes to the file in
 * Save(). The painter must have ended by then, because the engine completes its metafile only in
 * end().
 */
#include "WmfPaintDevice.h"

#include "WmfPaintEngine.h"

#include <QSaveFile>
#include <climits>

WmfPaintDevice::WmfPaintDevice(const QString& fileName, const QSize& sizePixels, int dpi)
    : fileName_(fileName),
      size_(sizePixels),
      dpi_(dpi > 0 ? dpi : 96),
      engine_(std::make_unique<WmfPaintEngine>(sizePixels, dpi_)) {}

// Defined here, where WmfPaintEngine is a complete type, as the unique_ptr needs to delete it.
WmfPaintDevice::~WmfPaintDevice() = default;

QPaintEngine* WmfPaintDevice::paintEngine() const { return engine_.get(); }

WmfPaintDevice::Outcome WmfPaintDevice::Save() {
  if (engine_->isActive()) {
    reason_ = QStringLiteral("the picture is still being drawn");
    return Outcome::NothingDrawn;
  }
  const QByteArray bytes = engine_->Metafile();
  if (bytes.isEmpty()) {
    // The engine's own reason comes first; without one, no painter ever finished on this device.
    const QString why = engine_->Failure();
    reason_ = why.isEmpty() ? QStringLiteral("nothing was drawn") : why;
    return Outcome::NothingDrawn;
  }
  // Written aside and renamed over the target, so a failed save never
  // leaves half a picture where an older one was.
  QSaveFile file(fileName_);
  file.setDirectWriteFallback(true);
  // commit() puts the file in place, so the save counts only once it succeeds.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    reason_ = file.errorString();
    return Outcome::CannotWrite;
  }
  reason_.clear();
  return Outcome::Saved;
}

QString WmfPaintDevice::Reason() const { return reason_; }

int WmfPaintDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return size_.width();
    case PdmHeight:
      return size_.height();
    case PdmWidthMM:
      // Size and resolution must agree: 960 pixels at 96 dpi are 254 mm.
      return qRound(size_.width() * 25.4 / dpi_);
    case PdmHeightMM:
      return qRound(size_.height() * 25.4 / dpi_);
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 24;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return dpi_;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
  }
  return QPaintDevice::metric(metric);
}
