// TChartDraw's export to a Windows metafile (declared in ChartDraw.h), the
// picture format the save command offers.  Like the other exports it leaves
// the chart on screen as it was, and reports a file it cannot write by
// throwing.
#include "ChartDraw.h"
#include "WmfPaintDevice.h"

void TChartDraw::SaveMetafile(const QString& path) {
  Prepare();
  WmfPaintDevice device(path, size());
  QCPPainter painter(&device);
  const bool painted = painter.isActive();
  if (painted) toPainter(&painter, width(), height());
  painter.end();
  replot(rpQueuedReplot);
  // The device's own reason stays unsaid: the user reads the same message
  // for every format the chart is saved in.
  if (!painted || device.Save() != WmfPaintDevice::Outcome::Saved) ThrowCannotWrite(path);
}
