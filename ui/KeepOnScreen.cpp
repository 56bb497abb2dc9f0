#include "KeepOnScreen.h"

#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint KeptWithin(const QRect& outer, const QRect& area) {
  const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width()));
  const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height()));
  return {x, y};
}

void KeepOnScreen(QWidget* window, const QSize& outer) {
  const QPoint at = window->frameGeometry().topLeft();
  const QPoint kept = KeptWithin(QRect(at, outer), window->screen()->availableGeometry());
  // A window's position is its frame's, as far as Qt knows the frame: the
  // move is made by the difference.
  if (kept != at) window->move(window->pos() + (kept - at));
}
