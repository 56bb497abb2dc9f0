#include "CentreOnScreen.h"

#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget* window) {
  const QRect area = window->screen()->geometry();
  const QSize outer = window->frameGeometry().size();
  window->move(area.x() + (area.width() - outer.width()) / 2,
               area.y() + (area.height() - outer.height()) / 2);
}
