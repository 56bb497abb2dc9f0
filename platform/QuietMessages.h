#pragma once

// Keeps Qt's remarks about the desktop it runs on (no runtime folder, no
// window manager, a size hint a platform ignores) off the console: they are
// not the program's output.  Critical and fatal messages still go to stderr,
// a fatal one after the last few remarks dropped before it.
void InstallQuietMessageHandler();
