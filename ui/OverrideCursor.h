// The cursor over all of the program's windows for as long as an object of
// this class lives: the wait cursor while a command works on a large data
// set, and the ordinary one again over a box or dialog that the command
// opens meanwhile, where the user is asked to act.  The cursors nest, and an
// error unwinding out of a command restores them on its way.
#pragma once

#include <QGuiApplication>

class OverrideCursor {
 public:
  explicit OverrideCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
  ~OverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
  OverrideCursor(const OverrideCursor&) = delete;
  OverrideCursor& operator=(const OverrideCursor&) = delete;
};
