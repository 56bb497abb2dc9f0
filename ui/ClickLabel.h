// A label that reports a click, for the About box's two links.
#pragma once

#include <QLabel>

class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  // A left button pressed and released over the label.
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};
