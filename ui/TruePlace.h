// Keeps Qt's idea of where a top-level window stands true under an X11
// window manager that places windows without saying so.
//
// Qt learns a window's place from the ConfigureNotify events the window
// manager sends when it moves the window's frame.  A manager that places a
// window itself and sends none (weston's Xwayland window manager takes no
// move from a program and tells nothing of the place it chose) leaves Qt
// believing the window stands where the program last asked, and Qt then
// opens the window's menus and places its dialogs there, far from it.
#pragma once

#include <QObject>

class QTimer;
class QWidget;

// Watches window, which owns the object.  A while after the window shows,
// moves or changes size, and at once when the pointer enters it or it
// becomes active (before the user can open a menu in it), its place on the
// root window is read from the X server; where that differs from Qt's, the
// window is sent the synthetic ConfigureNotify a window manager sends after
// moving a frame, with the true place, which Qt takes as it comes.  A
// window manager still carrying out a move when the place is read tells Qt
// the new place itself once it has.  Does nothing off X11.
class TruePlace : public QObject {
 public:
  explicit TruePlace(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Check();

  QWidget* window_;
  QTimer* timer_;
};
