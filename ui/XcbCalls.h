// What the windows' X11 helpers share: the X server's connection, replies
// that free themselves, atoms by name, the window manager's state of a
// window, and a window's geometry as the server has it against the one Qt
// knows.  Header-only; xcb's own calls do the rest.
#pragma once

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QByteArray>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

struct FreeXcbReply {
  void operator()(void* reply) const { std::free(reply); }
};
// An xcb reply, which the caller must free, freed with its owner.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, FreeXcbReply>;

// The X server's connection where the windows are on X11; none elsewhere
// (the offscreen platform answers with none too).
inline xcb_connection_t* XConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The atom named name; XCB_ATOM_NONE where the server gives none.
inline xcb_atom_t XAtom(xcb_connection_t* connection, const char* name) {
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether a native event Qt hands its filters (eventType, message) tells
// of a change of the property atom of window's X11 window.
inline bool IsPropertyChange(const QByteArray& eventType, const void* message,
                             const QWidget* window, xcb_atom_t atom) {
  if (eventType != "xcb_generic_event_t" || window->windowHandle() == nullptr) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
  return change->atom == atom &&
         change->window == static_cast<xcb_window_t>(window->windowHandle()->winId());
}

// Whether the window manager's state of window (_NET_WM_STATE, the atom
// state) holds any of the atoms those, as the X server has it now.
template <size_t N>
bool WmStateHoldsAny(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state,
                     const std::array<xcb_atom_t, N>& those) {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, false, window, state, XCB_ATOM_ATOM, 0, 64),
      nullptr));
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find_first_of(atoms, atoms + count, those.begin(), those.end()) != atoms + count;
}

// Where window stands on the root window and its size, in the screen's
// pixels, as the X server has them now (not as the events on their way to
// Qt tell them), and its border; none where the server does not say.
struct ServerGeometry {
  QRect onRoot;
  uint16_t borderWidth = 0;
};
inline std::optional<ServerGeometry> GeometryOnRoot(xcb_connection_t* connection,
                                                    xcb_window_t window) {
  const XcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  if (!geometry) return std::nullopt;
  const XcbReply<xcb_translate_coordinates_reply_t> onRoot(xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
  if (!onRoot) return std::nullopt;
  return ServerGeometry{QRect(onRoot->dst_x, onRoot->dst_y, geometry->width, geometry->height),
                        geometry->border_width};
}

// Whether Qt's place (and, with size, also its size) of window, in the
// window's own pixels, is screen's (the screen's pixels) to within one of
// the window's pixels: a scaled window's edges may fall between two of them.
inline bool QtKnows(const QWindow* window, const QRect& screen, bool size) {
  const qreal ratio = window->devicePixelRatio();
  const QRect known = window->geometry();
  const auto near = [ratio](int onScreen, int own) { return std::abs(onScreen / ratio - own) < 1; };
  return near(screen.x(), known.x()) && near(screen.y(), known.y()) &&
         (!size || (near(screen.width(), known.width()) && near(screen.height(), known.height())));
}
