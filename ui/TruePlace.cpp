/*
 * Window events lead to a check that compares the X server's geometry with Qt's and, on a
 * mismatch, sends the window a notice. Show, move and resize go through the timer; pointer entry
 * and activation check directly. A move that follows from the notice starts the timer again, and
 * that check stops once QtKnows agrees.
 */
#include "TruePlace.h"

#include "XcbCalls.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace {

// How long after a show, move or resize the place is read: a window
// manager that moves the window tells Qt within it.
constexpr int kSettleMs = 300;

}  // namespace

TruePlace::TruePlace(QWidget* window)
    : QObject(window), window_(window), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  timer_->setInterval(kSettleMs);
  connect(timer_, &QTimer::timeout, this, &TruePlace::Check);
  // The filter is the only way into Check, so without an X connection the timer never starts.
  if (XConnection() != nullptr) window_->installEventFilter(this);
}

bool TruePlace::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      // Restarting a running timer postpones it: events at 0 and 100 ms give one check at 400 ms.
      timer_->start();
      break;
    case QEvent::Enter:
    case QEvent::WindowActivate:
      Check();
      break;
    default:
      break;
  }
  return false;
}

void TruePlace::Check() {
  xcb_connection_t* connection = XConnection();
  QWindow* handle = window_->windowHandle();
  // The window may have been hidden while the timer ran.
  if (connection == nullptr || handle == nullptr || !window_->isVisible()) return;
  const auto id = static_cast<xcb_window_t>(window_->winId());
  const std::optional<ServerGeometry> geometry = GeometryOnRoot(connection, id);
  if (!geometry || QtKnows(handle, geometry->onRoot, false)) return;
  xcb_configure_notify_event_t notice{};
  notice.response_type = XCB_CONFIGURE_NOTIFY;
  notice.event = id;
  notice.window = id;
  notice.above_sibling = XCB_NONE;
  notice.x = static_cast<int16_t>(geometry->onRoot.x());
  notice.y = static_cast<int16_t>(geometry->onRoot.y());
  notice.width = static_cast<uint16_t>(geometry->onRoot.width());
  notice.height = static_cast<uint16_t>(geometry->onRoot.height());
  notice.border_width = geometry->borderWidth;
  notice.override_redirect = 0;
  xcb_send_event(connection, false, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&notice));
  // xcb buffers requests, so without the flush the notice could sit unsent.
  xcb_flush(connection);
}
