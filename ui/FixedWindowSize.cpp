/*
 * Writes Motif hints when the watched window is shown, and undoes a maximise that the window
 * manager applies regardless. Qt's state change event and a native property change can both report
 * a maximise; either one restarts the same single-shot timer. Its handler makes one attempt and
 * rearms the timer while attempts remain. With an X11 connection it goes by the window manager's
 * state atoms, without one by Qt's window state.
 */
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
  // The property's type is the same atom as its name. The length counts 32-bit elements, not
  // bytes, so it is 5 here.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, hints.size(),
                      hints.data());
}

}  // namespace

FixedWindowSize::FixedWindowSize(QWidget* window, bool minimise)
    : QObject(window), window_(window), minimise_(minimise), timer_(new QTimer(this)) {
  window_->installEventFilter(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &FixedWindowSize::TakeBackMaximise);
  // Without a connection the atoms stay 0 and no native filter is installed; eventFilter alone
  // then starts the timer.
  if (xcb_connection_t* connection = XConnection()) {
    stateAtom_ = XAtom(connection, "_NET_WM_STATE");
    maximisedAtoms_ = {XAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                       XAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT")};
    qGuiApp->installNativeEventFilter(this);
  }
}

bool FixedWindowSize::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::WindowStateChange:
      if (window_->isMaximized()) StartTakingBack();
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

bool FixedWindowSize::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (IsPropertyChange(eventType, message, window_, stateAtom_)) StartTakingBack();
  return false;
}

// From the event loop: Qt is still handling the window manager's change.
void FixedWindowSize::StartTakingBack() {
  // A new maximise restores the full count. The first attempt runs at once and up to 29 more
  // follow 100 ms apart, so trying ends after roughly three seconds.
  attemptsLeft_ = 30;
  timer_->start(0);
}

void FixedWindowSize::TakeBackMaximise() {
  if (xcb_connection_t* connection = XConnection()) {
    const auto id = static_cast<xcb_window_t>(window_->winId());
    // This is the normal end of the retries: once neither atom is set, the timer is not started
    // again.
    if (!WmStateHoldsAny(connection, id, stateAtom_, maximisedAtoms_)) return;
    // EWMH's request to remove a state (_NET_WM_STATE), as from the
    // program itself.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = stateAtom_;
    request.data.data32[0] = 0;  // remove
    request.data.data32[1] = maximisedAtoms_[0];
    request.data.data32[2] = maximisedAtoms_[1];
    request.data.data32[3] = 1;  // asked by the program
    // EWMH wants the request sent to the root window, which the geometry reply supplies. Without a
    // reply the retries end as well.
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry) return;
    xcb_send_event(connection, false, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    // xcb buffers its requests, so without the flush this one could sit unsent while the timer
    // waits.
    xcb_flush(connection);
  } else {
    if (!window_->isMaximized()) return;
    // Clearing just this bit keeps the window's other states, such as minimised.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMaximized);
  }
  if (--attemptsLeft_ > 0) timer_->start(100);
}
