#include "FixedWindowSize.h"

#include "XcbCalls.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <array>

namespace {

// The Motif window manager hints, as every X11 window manager reads them.
constexpr uint32_t kHintsFunctions = 1u << 0;
constexpr uint32_t kHintsDecorations = 1u << 1;
constexpr uint32_t kFunctionMove = 1u << 2;
constexpr uint32_t kFunctionMinimise = 1u << 3;
constexpr uint32_t kFunctionClose = 1u << 5;
constexpr uint32_t kDecorationBorder = 1u << 1;
constexpr uint32_t kDecorationTitle = 1u << 3;
constexpr uint32_t kDecorationMenu = 1u << 4;
constexpr uint32_t kDecorationMinimise = 1u << 5;

void SetMotifHints(xcb_connection_t* connection, xcb_window_t window, bool minimise) {
  const xcb_atom_t atom = XAtom(connection, "_MOTIF_WM_HINTS");
  if (atom == XCB_ATOM_NONE) return;
  const uint32_t functions = kFunctionMove | kFunctionClose | (minimise ? kFunctionMinimise : 0);
  const uint32_t decorations =
      kDecorationBorder | kDecorationTitle | kDecorationMenu | (minimise ? kDecorationMinimise : 0);
  // Flags, functions, decorations, input mode, status.
  const std::array<uint32_t, 5> hints{kHintsFunctions | kHintsDecorations, functions, decorations,
                                      0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, hints.size(),
                      hints.data());
}

}  // namespace

FixedWindowSize::FixedWindowSize(QWidget* window, bool minimise)
    : QObject(window), window_(window), minimise_(minimise) {
  window_->installEventFilter(this);
}

bool FixedWindowSize::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::WindowStateChange:
      // Qt is still handling the window manager's change: the state is
      // taken back from the event loop.
      if (window_->isMaximized()) QTimer::singleShot(0, this, [this] { TakeBackMaximise(20); });
      return false;
    case QEvent::Show:
      break;
    default:
      return false;
  }
  // The show event comes before the window is mapped, and after Qt has
  // written its own hints for the window.  The offscreen platform answers
  // too, without a connection.
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return false;
  SetMotifHints(connection, static_cast<xcb_window_t>(window_->winId()), minimise_);
  return false;
}

void FixedWindowSize::TakeBackMaximise(int attemptsLeft) {
  if (!window_->isMaximized()) return;
  window_->setWindowState(window_->windowState() & ~Qt::WindowMaximized);
  if (attemptsLeft > 1)
    QTimer::singleShot(100, this, [this, attemptsLeft] { TakeBackMaximise(attemptsLeft - 1); });
}
