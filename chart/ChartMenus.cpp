/*
 * Builds the chart's two context menus and returns plain structs of pointers; Qt's parent chain
 * owns the objects, so the pointers dangle once the owner widget is destroyed.
 */
#include "ChartMenus.h"

#include <QAction>
#include <QMenu>

#include "Texts.h"

namespace {

// With a null owner the menu has no parent, and the caller must delete it.
QMenu* NamedMenu(QWidget* owner, const char* name) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

QAction* NamedItem(QMenu* menu, const char* name, const char* caption) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

TPopupYuan MakePopupYuan(QWidget* owner) {
  namespace t = corvan::texts;
  QMenu* menu = NamedMenu(owner, "PopupYuan");
  TPopupYuan popup{menu, nullptr, nullptr, nullptr, nullptr};
  // Items are appended, so call order is screen order: N2 stands third, after N6.
  popup.N5 = NamedItem(menu, "N5", t::kPopupToggleMeasured);
  popup.N6 = NamedItem(menu, "N6", t::kPopupToggleFitted);
  popup.N2 = NamedItem(menu, "N2", t::kPopupShowResiduals);
  popup.N8 = NamedItem(menu, "N8", t::kPopupSaveA);
  return popup;
}

TPopupChanCha MakePopupChanCha(QWidget* owner) {
  namespace t = corvan::texts;
  QMenu* menu = NamedMenu(owner, "PopupChanCha");
  // Filled by position, so Menu must stay the struct's first field.
  TPopupChanCha popup{menu, nullptr, nullptr, nullptr};
  popup.N9 = NamedItem(menu, "N9", t::kPopupToggleResiduals);
  popup.N10 = NamedItem(menu, "N10", t::kPopupShowMeasured);
  popup.N11 = NamedItem(menu, "N11", t::kPopupSaveB);
  return popup;
}
