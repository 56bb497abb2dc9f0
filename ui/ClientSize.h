// A window's client size and its outer size, frame included, on a scaled
// screen as on any other.
#pragma once

class QMargins;
class QSize;
class QWidget;

// The client size, in window's own (logical) pixels, that makes window
// outer pixels large with its frame.  frame is the frame as Qt or the
// window manager gave it in window's pixels; on a scaled screen (Qt's
// device pixel ratio above 1) the frame the window manager announces in
// the screen's pixels counts instead, since Qt rounds each side of it to
// whole pixels of the window and a frame 1 screen pixel thick would count
// as 2.  The result is the nearest the whole pixels of the window allow:
// within one screen pixel of outer.
QSize ClientSizeFor(const QWidget* window, const QSize& outer, const QMargins& frame);

// The outer size, in window's own pixels and rounded up to whole ones, of
// window with the client size client inside frame (counted as above).
QSize OuterSizeFor(const QWidget* window, const QSize& client, const QMargins& frame);
