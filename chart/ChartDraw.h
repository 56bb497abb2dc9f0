// The chart of the main window: the measured points, the fitted values and
// the residuals of the last fit, with a title, a footer line and two views.
#pragma once

#include <qcustomplot.h>
#include <QPointer>
#include <QString>

#include "ChartSeries.h"
#include "ChartText.h"
#include "DrawCommand.h"

class QMenu;

class TChartDraw : public QCustomPlot {
  Q_OBJECT

 public:
  explicit TChartDraw(QWidget* parent = nullptr);

  // Owned by the chart.
  ChartSeries* const SeriesYuan;     // measured points, left axis
  ChartSeries* const SeriesNiHe;     // fitted values, left axis
  ChartSeries* const SeriesPianCha;  // residuals, right axis

  // The draw command's chart steps: empties the three series, fills them
  // from drawn in data-set order (measured red, fitted blue, residuals
  // fuchsia), writes its footer, enters the measured and fitted view with
  // popupYuan as context menu, and hides every value mark.
  void ShowFit(const corvan::DrawnFit& drawn, QMenu* popupYuan);
  // The two views.  Neither touches the points, the marks or the footer.
  void ShowMeasuredView(QMenu* popupYuan);
  void ShowResidualsView(QMenu* popupChanCha);

  QString FooterText() const;
  void SetFooterText(const QString& text);
  QString TitleText() const;
  ChartText* Title() const { return title_; }
  ChartText* Footer() const { return footer_; }

  // The menu a right click opens; none when null.  Not owned.
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu);

  // The exports, kept apart from the drawing: ChartExport.cpp writes
  // through Qt's own picture writers and the clipboard, ChartMetafile.cpp
  // through the metafile paint device.
  //
  // Write the chart as it shows now (view, titles, axes, footer, marks),
  // covering the widget's area.  A file that cannot be written throws
  // corvan::Error("无法保存图像：" + path); the chart stays as it was.
  void SaveMetafile(const QString& path);  // 16-bit WMF, placeable header
  void SavePng(const QString& path);
  void SavePdf(const QString& path);
  void SaveSvg(const QString& path);
  // Puts the chart as it shows now on the clipboard, at its size on screen,
  // as an image (offered as PNG and the other image types) and as SVG, for
  // pasting into a document or a drawing program.
  void CopyToClipboard();

  // Commits pending points and sets the axes: each shown only while an
  // active series uses it, each spanning its active series with room for
  // their markers and marks.  Runs before every replot and every export.
  void Prepare();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Ctrl+C (the desktop's copy key) copies the chart once a click has given
  // it the focus.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowHeldFit(const corvan::DrawnFit& drawn, const std::shared_ptr<LazyChartOrder>& order);
  void ShowFormedFit(const corvan::DrawnFit& drawn, const std::shared_ptr<LazyChartOrder>& order);
  void EnterView(bool residuals);
  void FitAxis(QCPAxis* axis, bool horizontal, const std::initializer_list<ChartSeries*>& series);
  // The one message of every export that fails, whatever the cause.
  [[noreturn]] void ThrowCannotWrite(const QString& path) const;
  // Draws the chart as SVG into device, which must be open for writing.
  bool WriteSvg(QIODevice* device);

  ChartText* title_;
  ChartText* footer_;
  QPointer<QMenu> popupMenu_;
};
