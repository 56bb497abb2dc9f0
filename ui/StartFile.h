// The file a file manager or launcher hands the program when the user opens
// a file with it (the desktop entry's "Exec=corvan %f").
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The absolute path of the file that args (the command line without the
// program's name) names, when args is one argument that does not start
// with "-" and names an existing file; nothing otherwise, and the window
// starts empty as it does without arguments.  An option is never a file
// name, so that Qt's own options (-reverse, -style ...) stay as ignored as
// they always were; two names are refused as a drop of two files is; a
// folder or a name that does not exist is not opened.  A relative name is
// taken from the working folder the program started in.
std::optional<QString> FileNamedAtStart(const QStringList& args);
