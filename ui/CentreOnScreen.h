// Places a top-level window in the middle of its screen, as the desktop
// would place a window asked to start centred.
#pragma once

class QMargins;
class QWidget;

// Centres the window's outer size, its size with frame (the window
// manager's frame round it, as far as known; none without one).  The whole
// screen, not only its work area, is the reference.
void CentreOnScreen(QWidget* window, const QMargins& frame);
