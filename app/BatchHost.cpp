#include "BatchHost.h"

#include <cstdio>
#include <cstdlib>

namespace corvan {

void BatchHost::ShowNotice(const std::string& text) {
  std::fprintf(stderr, "%s%s\n", prefix.c_str(), text.c_str());
}

void BatchHost::ShowErrorBox(const std::string& text) {
  std::fprintf(stderr, "%s%s\n", prefix.c_str(), text.c_str());
}

// The line of a damaged file, on a line of its own after the message, so
// that the message stays the window's text for a script that compares it.
void BatchHost::ShowFaultPlace(const std::string& place) {
  std::fprintf(stderr, "%s%s\n", prefix.c_str(), place.c_str());
}

// Only fatal data errors end a command's process (too few points, a damaged
// file), so the code asked for (always 0 in the window) becomes the batch
// tool's data-error code.
void BatchHost::EndProcess(int /*code*/) {
  std::fflush(nullptr);
  std::_Exit(kBatchDataError);
}

}  // namespace corvan
