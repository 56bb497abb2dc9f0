// A paint device that records what a QPainter draws as a 16-bit Windows
// metafile with the placeable header, made of pens, brushes, fonts, lines,
// shapes and text, so that it stays sharp and editable where it is pasted.
//
//   WmfPaintDevice device(path, plot->size());
//   QCPPainter painter(&device);
//   plot->toPainter(&painter, width, height);
//   painter.end();
//   if (device.Save() != WmfPaintDevice::Outcome::Saved) ... device.Reason() ...
//
// Nothing touches the disk before Save(), so a failed save leaves no file.
// The device speaks to programs, not to users: it says what went wrong in
// plain terms, and the caller words the message its users read.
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

  enum class Outcome {
    Saved,
    // The painter has not ended, never began, or the picture could not be
    // recorded (larger than 16-bit coordinates hold, or a record failed).
    NothingDrawn,
    // The file could not be created, written or put in place.
    CannotWrite,
  };

  // Writes the file once the painter has ended, replacing any file of that
  // name.  On failure Reason() gives the recorder's or the system's own
  // words for it, without the file name.
  Outcome Save();
  QString Reason() const;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QString fileName_;
  QSize size_;
  int dpi_;
  QString reason_;
  std::unique_ptr<WmfPaintEngine> engine_;
};
