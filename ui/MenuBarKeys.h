// The keyboard's way into the menu bar, as desktop programs have it: F10
// or Alt pressed and let go on its own puts the menu bar in keyboard mode
// with its first title highlighted; the arrows then move along the titles,
// Down or Enter opens the menu, Escape (or F10, or Alt, again) leaves.
#pragma once

#include <QObject>

class QMainWindow;

// Gives window's menu bar F10, and the highlight that Qt's own keyboard
// mode (which Alt enters) lacks in styles that highlight a title only
// while its menu is open.  Owned by window.
class MenuBarKeys : public QObject {
 public:
  explicit MenuBarKeys(QMainWindow* window);

 private:
  void ToggleKeyboardMode();

  QMainWindow* window_;
};
