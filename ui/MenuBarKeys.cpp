#include "MenuBarKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOptionMenuItem>

namespace {

// Draws the title the menu bar's keyboard mode has selected as the style
// draws the title of an open menu.  The bar has the keyboard focus only in
// keyboard mode; a title the mouse rests on is drawn as the style has it.
class KeyboardModeStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item != nullptr && widget != nullptr && widget->hasFocus() &&
        (item->state & State_Selected)) {
      QStyleOptionMenuItem selected = *item;
      selected.state |= State_Sunken;
      QProxyStyle::drawControl(element, &selected, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

}  // namespace

MenuBarKeys::MenuBarKeys(QMainWindow* window) : QObject(window), window_(window) {
  auto* style = new KeyboardModeStyle;
  QMenuBar* bar = window->menuBar();
  style->setParent(bar);
  bar->setStyle(style);
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
  connect(f10, &QShortcut::activated, this, &MenuBarKeys::ToggleKeyboardMode);
}

// Qt enters and leaves the keyboard mode on Alt alone and offers no other
// way in: F10 is handed to the menu bar as an Alt pressed and let go.  (A
// key event of the Alt key reports the Alt modifier flipped, as platforms
// differ in whether the key's own press counts: none given reads as Alt
// held.)
void MenuBarKeys::ToggleKeyboardMode() {
  QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(window_, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(window_, &release);
}
