// The frame a window manager draws round a top-level window.  Qt learns its
// size only once the window manager has framed the window, after the window
// is shown; a window sized and placed by its outer size (frame included)
// before then is sized and placed as if it had no frame.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <array>
#include <functional>

class QWidget;

// Keeps a top-level window placed by its outer size as its frame becomes
// known.  When the window is first shown, before it appears, the window
// manager is asked which frame it will draw (where it answers such a
// request: X11 window managers of the EWMH, _NET_REQUEST_FRAME_EXTENTS), so
// that the window can appear in its place at once instead of jumping there.
// Each time the window, once on the screen, is exposed, moves, changes
// size or is told a new frame, and the frame is other than the one place
// last ran with, place runs again; it must be idempotent.  Its argument
// says whether this is the window's first frame, the one it starts with:
// later frames come while the window stands where the user or the window
// manager put it, which a placement must keep.  Without a window manager
// the frame is none throughout.
class FrameFollower : public QObject, public QAbstractNativeEventFilter {
 public:
  // Watches window, which owns the follower and so outlives it.
  FrameFollower(QWidget* window, std::function<void(bool firstFrame)> place);

  // The frame round the window as far as known, in the window's own
  // pixels: on X11 the one the window manager announces
  // (_NET_FRAME_EXTENTS), none where it never tells; elsewhere Qt's (its
  // own decoration on Wayland).
  QMargins Frame() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Notes a change of the frame the window manager announces for the
  // window; Qt raises no event of its own for it.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void FollowFrame();

  QWidget* window_;
  std::function<void(bool firstFrame)> place_;
  QMargins placedWith_;
  bool asked_ = false;
  // X11's _NET_FRAME_EXTENTS, _NET_WM_STATE and the states that give a
  // window another size than its own; 0 elsewhere.
  quint32 extentsAtom_ = 0;
  quint32 stateAtom_ = 0;
  std::array<quint32, 3> largeStateAtoms_{};
};

// The frame the X11 window manager announces for window
// (_NET_FRAME_EXTENTS), in the screen's pixels, which Qt rounds to whole
// pixels of a scaled window; none where it has announced none or off X11.
std::optional<QMargins> AnnouncedFrame(const QWidget* window);
