// Starts the author's messenger from where it is recorded as installed: the
// desktop entry "qq.desktop" in the applications folder of the XDG data
// folders ($XDG_DATA_HOME, then $XDG_DATA_DIRS), as installed messengers
// record themselves on a Linux desktop.
#pragma once

#include <QString>

inline constexpr char kMessengerDesktopEntry[] = "qq.desktop";

// The program that the "Exec" key of the entry's [Desktop Entry] group
// starts: its first word, unquoted and unescaped, with the arguments and
// field codes after it left out.  Empty when there is none.
QString DesktopEntryProgram(const QString& entryText);

// Starts that program detached, without arguments and never through a
// shell, and returns at once.  Every failure (no entry, no Exec key, a
// program that cannot be started) passes silently.
void LaunchMessenger();
