/*
 * Adds a closing full stop, also after non-ASCII text, whose bytes exceed '.' only as unsigned.
 */
#include "Errors.h"

namespace corvan {

std::string TopLevelErrorText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    return message + ".";
  }
  return message;
}

}  // namespace corvan
