// A window of fixed size kept at its size under every X11 window manager.
// Qt says the size is fixed (the minimum and maximum of WM_NORMAL_HINTS are
// equal) but still lists resizing among the Motif hints' functions and
// decorations, which icewm and others go by; and fluxbox maximises on
// request whatever a window says.
#pragma once

#include <QObject>

class QWidget;

// Sets window's _MOTIF_WM_HINTS each time the window is shown, before it
// is mapped: it may be moved and closed, minimised only where minimise is
// set, never maximised or resized; its frame has a border, a caption and a
// window menu, and a minimise button where minimise is set.  A window
// manager that maximises it all the same is asked at once to take the
// maximised state back; the window manager puts it back where it stood
// (the frame follower does not place a maximised window, which would move
// it).  Event filters run newest first: made after the window's frame
// follower, it sets the hints before the follower asks the window manager
// for the frame they decide.  The hints are X11's; the rest holds on
// every platform.
class FixedWindowSize : public QObject {
 public:
  // Watches window, which owns the object.
  FixedWindowSize(QWidget* window, bool minimise);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Takes the maximised state back, and again from the event loop for as
  // long as the window manager still reports it (a busy window manager
  // was seen to carry the maximise out after the first take-back).
  void TakeBackMaximise(int attemptsLeft);

  QWidget* window_;
  bool minimise_;
};
