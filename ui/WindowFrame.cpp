#include "WindowFrame.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// A window manager answers within milliseconds; one that claims to answer
// and never does costs the window this much delay once.
constexpr int kAnswerMilliseconds = 500;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// The X server's connection where the windows are on X11; none elsewhere
// (the offscreen platform answers with none too).
xcb_connection_t* XConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

ReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type, uint32_t length) {
  return ReplyPtr<xcb_get_property_reply_t>(xcb_get_property_reply(
      connection, xcb_get_property(connection, false, window, property, type, 0, length), nullptr));
}

// Whether the running window manager says it answers frame requests.
bool AnswersFrameRequests(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
  const auto supported =
      Property(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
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
// mapped, and waits for the answer.  Qt does not see the answer until its
// event loop takes in the property's change, and the loop cannot run here:
// a window being shown must not run other events meanwhile.
std::optional<QMargins> AskFrame(QWindow* window) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr || window == nullptr) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
  if (!geometry) return std::nullopt;
  const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
  if (!AnswersFrameRequests(connection, geometry->root, request)) return std::nullopt;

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
  std::optional<QMargins> frame;
  while (!(frame = FrameExtents(connection, id, extents)) &&
         waited.elapsed() <= kAnswerMilliseconds) {
    QThread::msleep(2);
  }
  // The window manager tells screen pixels; Qt's frame, in the window's own
  // pixels, rounds each side the same way.
  const qreal ratio = window->devicePixelRatio();
  if (frame && ratio != 1) {
    *frame = QMargins(qRound(frame->left() / ratio), qRound(frame->top() / ratio),
                      qRound(frame->right() / ratio), qRound(frame->bottom() / ratio));
  }
  return frame;
}

}  // namespace

FrameFollower::FrameFollower(QWidget* window, std::function<void()> place)
    : QObject(window), window_(window), place_(std::move(place)) {
  window_->installEventFilter(this);
  if (xcb_connection_t* connection = XConnection()) {
    extentsAtom_ = Atom(connection, "_NET_FRAME_EXTENTS");
    qGuiApp->installNativeEventFilter(this);
  }
}

QMargins FrameFollower::Frame() const {
  const QWindow* handle = window_->windowHandle();
  const QMargins known = handle != nullptr ? handle->frameMargins() : QMargins();
  return known.isNull() && announced_ ? *announced_ : known;
}

bool FrameFollower::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::Show:
      // Sent before the window is mapped, and before its own show handler
      // sizes and places it.
      if (!asked_) {
        asked_ = true;
        announced_ = AskFrame(window_->windowHandle());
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
  if (eventType != "xcb_generic_event_t" || window_->windowHandle() == nullptr) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
  if (change->atom == extentsAtom_ &&
      change->window == static_cast<xcb_window_t>(window_->windowHandle()->winId())) {
    // Qt reads the frame anew once it has handled this event itself.
    QTimer::singleShot(0, this, &FrameFollower::FollowFrame);
  }
  return false;
}

// On the screen the window manager has framed the window, and Qt's frame
// is the one to go by.
void FrameFollower::FollowFrame() {
  if (window_->windowHandle() == nullptr || !window_->windowHandle()->isExposed()) return;
  announced_.reset();
  const QMargins frame = Frame();
  if (frame != placedWith_) {
    placedWith_ = frame;
    place_();
  }
}

std::optional<QMargins> AnnouncedFrame(const QWidget* window) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr || window->windowHandle() == nullptr) return std::nullopt;
  return FrameExtents(connection, static_cast<xcb_window_t>(window->winId()),
                      Atom(connection, "_NET_FRAME_EXTENTS"));
}
