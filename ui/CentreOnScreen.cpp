#include "CentreOnScreen.h"

#include <QMargins>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget* window, const QMargins& frame) {
  const QRect area = window->screen()->geometry();
  const QSize outer = window->size().grownBy(frame);
  const QPoint framePlace(area.x() + (area.width() - outer.width()) / 2,
                          area.y() + (area.height() - outer.height()) / 2);
  // move() takes the frame's place by the frame Qt knows, which may still
  // be none: the client area goes where frame puts it.
  const QPoint qtFrame = window->geometry().topLeft() - window->frameGeometry().topLeft();
  window->move(framePlace + QPoint(frame.left(), frame.top()) - qtFrame);
}
