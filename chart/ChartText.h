// A line of chart text (the title, the footer) that keeps its ends: when the
// chart is too narrow for the text in its font, the text is drawn in a
// smaller size of that font instead of being cut at both sides.
#pragma once

#include <qcustomplot.h>

class ChartText : public QCPTextElement {
  Q_OBJECT

 public:
  ChartText(QCustomPlot* plot, const QString& text, const QFont& font, const QColor& colour);

  // The font of the last drawing: the one set, or a smaller size of it.
  QFont DrawnFont() const { return drawnFont_; }

 protected:
  void draw(QCPPainter* painter) override;

 private:
  QFont drawnFont_;
};
