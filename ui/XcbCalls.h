// What the windows' X11 helpers share: the X server's connection, replies
// that free themselves, and atoms by name.  Header-only; xcb's own calls
// do the rest.
#pragma once

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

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
