// What a drag over the main window carries, as the open command takes it.
#pragma once

#include <QString>
#include <optional>

class QMimeData;

// The full path of the one local file that data names, or nothing: more than
// one item, a remote URL, plain text or an empty drag are not a file the
// open command can take.  A folder is a local file here; the open command
// itself refuses it as it refuses one typed into the open dialog.
std::optional<QString> DroppedFile(const QMimeData* data);
