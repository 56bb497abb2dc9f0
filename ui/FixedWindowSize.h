// A window of fixed size kept at its size under every X11 window manager.
// Qt says the size is fixed (the minimum and maximum of WM_NORMAL_HINTS are
// equal) but still lists resizing among the Motif hints' functions and
// decorations, which icewm and others go by; and fluxbox maximises on
// request whatever a window says.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <array>

class QTimer;
class QWidget;

// Sets window's _MOTIF_WM_HINTS each time the window is shown, before it
// is mapped: it may be moved and closed, minimised only where minimise is
// set, never maximised or resized; its frame has a border, a caption and a
// window menu, and a minimise button where minimise is set.  A window
// manager that maximises it all the same, in either direction, is asked at
// once to take the maximise back, and again every 100 ms while its state
// of the window still holds one (fluxbox takes it back in two steps, and
// was seen to leave the second undone when busy); the window manager puts
// the window back where it stood (the frame follower does not place a
// maximised window, which would move it).  On X11 the window manager's
// own state of the window counts, which Qt reads as maximised only in both
// directions at once; elsewhere Qt's.  Event filters run newest first:
// made after the window's frame follower, it sets the hints before the
// follower asks the window manager for the frame they decide.
class FixedWindowSize : public QObject, public QAbstractNativeEventFilter {
 public:
  // Watches window, which owns the object.
  FixedWindowSize(QWidget* window, bool minimise);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Notes a change of the window manager's state of the window.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void StartTakingBack();
  // One attempt; the timer brings the next while attempts are left.
  void TakeBackMaximise();

  QWidget* window_;
  bool minimise_;
  QTimer* timer_;
  int attemptsLeft_ = 0;
  // X11's _NET_WM_STATE and its two maximise atoms; 0 elsewhere.
  quint32 stateAtom_ = 0;
  std::array<quint32, 2> maximisedAtoms_{};
};
