#include "WindowFrame.h"

#include "XcbCalls.h"

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// A window manager answers within milliseconds; one that claims to answer
// and never does costs the window this much delay once.
constexpr int kAnswerMilliseconds = 500;

XcbReply<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type, uint32_t length) {
  return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(
      connection, xcb_get_property(connection, false, window, property, type, 0, length), nullptr));
}

// Whether the running window manager says it answers frame requests.
bool AnswersFrameRequests(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
  const auto supported =
      Property(connection, root, XAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
  if (!supported || supported->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const int count = xcb_get_property_value_length(supported.get()) / 4;
  return std::find(atoms, atoms + count, request) != atoms + count;
}

// The frame the window manager has announced for window; none before it
// has.
std::optional<QMargins> FrameExtents(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t extents) {
  const auto reply = Property(connection, window, extents, XCB_ATOM_CARDINAL, 4);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return std::nullopt;
  }
  // Left, right, top, bottom.
  const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

// Asks the window manager which frame it will draw round window, not yet
// mapped, and waits until it has announced it on the window.  The wait
// polls the window's property: the event loop, which would bring the
// change, cannot run here, since a window being shown must not run other
// events meanwhile.
void AskFrame(QWindow* window) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr || window == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const XcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
  if (!geometry) return;
  const xcb_atom_t request = XAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = XAtom(connection, "_NET_FRAME_EXTENTS");
  if (!AnswersFrameRequests(connection, geometry->root, request)) return;

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(connection, false, geometry->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  QElapsedTimer waited;
  waited.start();
  while (!FrameExtents(connection, id, extents) && waited.elapsed() <= kAnswerMilliseconds) {
    QThread::msleep(2);
  }
}

}  // namespace

FrameFollower::FrameFollower(QWidget* window, std::function<void(bool firstFrame)> place)
    : QObject(window), window_(window), place_(std::move(place)) {
  window_->installEventFilter(this);
  if (xcb_connection_t* connection = XConnection()) {
    extentsAtom_ = XAtom(connection, "_NET_FRAME_EXTENTS");
    stateAtom_ = XAtom(connection, "_NET_WM_STATE");
    largeStateAtoms_ = {XAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                        XAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                        XAtom(connection, "_NET_WM_STATE_FULLSCREEN")};
    qGuiApp->installNativeEventFilter(this);
  }
}

// On X11 only the window manager's word counts.  Where it says nothing (as
// weston's does not) Qt guesses the frame from the windows round the
// client, which may hold a shadow as well, and the client would lose that
// much of its size.
QMargins FrameFollower::Frame() const {
  const QWindow* handle = window_->windowHandle();
  if (handle == nullptr) return {};
  if (xcb_connection_t* connection = XConnection()) {
    const std::optional<QMargins> frame =
        FrameExtents(connection, static_cast<xcb_window_t>(handle->winId()), extentsAtom_);
    if (!frame) return {};
    // The window manager tells screen pixels; Qt's frame, in the window's
    // own pixels, rounds each side the same way.
    const qreal ratio = handle->devicePixelRatio();
    if (ratio == 1) return *frame;
    return QMargins(qRound(frame->left() / ratio), qRound(frame->top() / ratio),
                    qRound(frame->right() / ratio), qRound(frame->bottom() / ratio));
  }
  return handle->frameMargins();
}

bool FrameFollower::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_->windowHandle() && event->type() == QEvent::Expose) FollowFrame();
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::Show:
      // Sent before the window is mapped, and before its own show handler
      // sizes and places it.
      if (!asked_) {
        asked_ = true;
        AskFrame(window_->windowHandle());
        // Qt's own decoration on Wayland is made as the window is shown,
        // after this, and is known by the time the window is first
        // exposed, before it is painted.
        window_->windowHandle()->installEventFilter(this);
      }
      break;
    case QEvent::Move:
    case QEvent::Resize:
      FollowFrame();
      break;
    default:
      break;
  }
  return false;
}

bool FrameFollower::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  // Placed from the event loop, once Qt has handled the event itself.
  if (IsPropertyChange(eventType, message, window_, extentsAtom_)) {
    QTimer::singleShot(0, this, &FrameFollower::FollowFrame);
  }
  return false;
}

// Only a window on the screen has its final frame, and only at its own
// size: a window manager that maximises a window all the same (fluxbox)
// gives it the frame of that state, without a border.  And the place runs
// only once Qt knows where the window stands and how large it is: Qt
// resizes a window by its geometry as known, place and all, so a resize
// made while the X server's word of a change is still on its way to Qt
// (as fluxbox takes a maximise back in steps) would carry the window back
// to where it stood a step before.  The move or resize that brings that
// word runs the follower again.
void FrameFollower::FollowFrame() {
  QWindow* handle = window_->windowHandle();
  if (handle == nullptr || !handle->isExposed()) return;
  if (xcb_connection_t* connection = XConnection()) {
    const auto id = static_cast<xcb_window_t>(handle->winId());
    if (WmStateHoldsAny(connection, id, stateAtom_, largeStateAtoms_)) return;
    const std::optional<ServerGeometry> geometry = GeometryOnRoot(connection, id);
    if (geometry && !QtKnows(handle, geometry->onRoot, true)) return;
  }
  const QMargins frame = Frame();
  if (frame != placedWith_) {
    const bool firstFrame = placedWith_.isNull();
    placedWith_ = frame;
    place_(firstFrame);
  }
}

std::optional<QMargins> AnnouncedFrame(const QWidget* window) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr || window->windowHandle() == nullptr) return std::nullopt;
  return FrameExtents(connection, static_cast<xcb_window_t>(window->winId()),
                      XAtom(connection, "_NET_FRAME_EXTENTS"));
}
