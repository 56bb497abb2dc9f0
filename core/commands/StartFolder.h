// The folder the program starts in, as the open dialog's first folder.
#pragma once

#include <string>

namespace corvan {

// The process's working folder, ending in "/".  When it is gone (deleted
// after the shell entered it) or cannot be named, the home folder ($HOME,
// else the password database's), and "/" when there is none: start-up must
// complete whatever folder it was started from.
std::string StartFolder();

}  // namespace corvan
