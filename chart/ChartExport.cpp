// TChartDraw's exports through Qt's own writers (declared in ChartDraw.h).
// Every export draws the chart as it shows now at the widget's size, then
// lays the widget out again, so that the chart on screen stays as it was
// whether the write succeeds or not.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>
#include <QSvgGenerator>
#include <memory>
#include <string>

#include "ChartDraw.h"
#include "Errors.h"
#include "Texts.h"

void TChartDraw::ThrowCannotWrite(const QString& path) const {
  throw corvan::Error(std::string(corvan::texts::kCannotWriteChart) + path.toStdString());
}

void TChartDraw::SavePng(const QString& path) {
  Prepare();
  const bool saved = savePng(path, width(), height());
  replot(rpQueuedReplot);
  if (!saved) ThrowCannotWrite(path);
}

void TChartDraw::SavePdf(const QString& path) {
  Prepare();
  const bool saved = savePdf(path, width(), height());
  replot(rpQueuedReplot);
  if (!saved) ThrowCannotWrite(path);
}

// QSvgGenerator reports no write error of its own: the file is opened and
// committed here, so that a failed write is seen and leaves no half file.
void TChartDraw::SaveSvg(const QString& path) {
  Prepare();
  QSaveFile file(path);
  const bool saved = file.open(QIODevice::WriteOnly) && WriteSvg(&file) && file.commit();
  replot(rpQueuedReplot);
  if (!saved) ThrowCannotWrite(path);
}

bool TChartDraw::WriteSvg(QIODevice* device) {
  QSvgGenerator svg;
  svg.setOutputDevice(device);
  svg.setSize(size());
  svg.setViewBox(rect());
  svg.setTitle(TitleText());
  QCPPainter painter;
  if (!painter.begin(&svg)) return false;
  toPainter(&painter, width(), height());
  return painter.end();
}

void TChartDraw::CopyToClipboard() {
  Prepare();
  auto data = std::make_unique<QMimeData>();
  data->setImageData(toPixmap(width(), height()).toImage());
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  if (WriteSvg(&svg)) data->setData(QStringLiteral("image/svg+xml"), svg.data());
  replot(rpQueuedReplot);
  QGuiApplication::clipboard()->setMimeData(data.release());
}
