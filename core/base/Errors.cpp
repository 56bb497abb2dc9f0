/*
 * Closes an error text with a full stop where needed.
 */
#include "Errors.h"

namespace corvan {

std::string TopLevelErrorText(const std::string& message) {
  // Uncast, a signed char from a UTF-8 character would compare negative.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    std::string shown = message;
    shown.push_back('.');
    return shown;
  }
  return message;
}

}  // namespace corvan
