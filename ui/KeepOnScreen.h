// A window that grows keeps growing from where it stands, and stays whole
// on the screen.
#pragma once

class QPoint;
class QRect;
class QSize;
class QWidget;

// Where a window whose outer rectangle (frame included) is outer stands so
// that it is whole inside area: where it is, when it already is; moved up
// and left just as far as it runs past area's bottom and right edges
// otherwise; and never past area's top and left edges, so that a window
// larger than area keeps its caption and its left edge within reach.
QPoint KeptWithin(const QRect& outer, const QRect& area);

// Moves window, once it has the outer size outer (frame included), to the
// nearest place where it is whole on its screen's available area (the
// screen less the desktop's panels).
void KeepOnScreen(QWidget* window, const QSize& outer);
