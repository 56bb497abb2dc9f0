// A paint device that records what a QPainter draws as a 16-bit Windows
// metafile with the placeable header.
#pragma once

#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>

class WmfPaintEngine;

class WmfPaintDevice : public QPaintDevice {
 public:
  // sizePixels is the picture's size in device pixels at dpi dots per inch.
  WmfPaintDevice(const QString& fileName, const QSize& sizePixels, int dpi = 96);
  ~WmfPaintDevice() override;

  QPaintEngine* paintEngine() const override;

  // Writes the file once the painter has ended.  Returns false, with
  // errorString() saying why, when the file cannot be created or written.
  bool save();
  QString errorString() const;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QString fileName_;
  QSize size_;
  int dpi_;
  QString error_;
  std::unique_ptr<WmfPaintEngine> engine_;
};
