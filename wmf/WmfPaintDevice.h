// A paint device that records what a QPainter draws as a 16-bit Windows
// metafile with the placeable header, made of pens, brushes, fonts, lines,
// shapes and text, so that it stays sharp and editable where it is pasted.
//
//   WmfPaintDevice device(path, plot->size());
//   QCPPainter painter(&device);
//   plot->toPainter(&painter, width, height);
//   painter.end();
//   if (!device.save()) ... device.errorString() ...
//
// Nothing touches the disk before save(), so a failed save leaves no file.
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

  // Writes the file once the painter has ended, replacing any file of that
  // name.  Returns false, with errorString() saying why ("无法保存图像："
  // with the file name and the cause), when nothing was drawn or the file
  // cannot be created or written.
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
