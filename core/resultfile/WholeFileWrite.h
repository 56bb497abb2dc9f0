// Writing a file so that it is either wholly new or as it was.
#pragma once

#include <string>

namespace corvan {

// Makes bytes the whole content of the file at path (relative to the working
// folder, or absolute).  Returns 0 on success, or the errno of the step that
// failed: EISDIR when path names a folder.
//
// A regular file, or one that does not exist yet, is written to a fresh file
// beside it, flushed to the disk and renamed over it, so that a failure at
// any point (a full disk halfway through, a read-only file system, a folder
// that cannot be written) leaves the old file untouched and no scratch file
// behind.  The new file keeps the old one's permission bits (and its owner,
// where the process may set it); a file that did not exist gets what
// creating it would have given.  A symbolic link stays a link: the file it
// points to is replaced.  Anything else that exists (a device, a pipe) is
// written in place, as it cannot be renamed over.
int WriteFileWhole(const std::string& path, const std::string& bytes);

}  // namespace corvan
