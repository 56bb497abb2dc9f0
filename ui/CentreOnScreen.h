// Places a top-level window in the middle of its screen, as the desktop
// would place a window asked to start centred.
#pragma once

class QWidget;

// Uses the window's outer size, frame included where the window manager
// has told it; the whole screen, not only its work area, is the reference.
void CentreOnScreen(QWidget* window);
