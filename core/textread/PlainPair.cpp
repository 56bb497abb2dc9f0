#include "PlainPair.h"

namespace corvan::plain_pair::detail {

#if defined(__SSE2__)
namespace {

constexpr LookBytes MakeLookBytes() {
  LookBytes bytes{};
  for (int i = 0; i < 16; ++i) {
    bytes.tab[i] = '\t';
    bytes.controls[i] = '\r' - '\t';
    bytes.space[i] = ' ';
    bytes.zero[i] = '0';
    bytes.nine[i] = 9;
    bytes.point[i] = '.';
    bytes.lowBytes[i] = i % 2 == 0 ? 0xFF : 0;
  }
  return bytes;
}

}  // namespace

// Constant: ready before any code runs, static constructors' included.
constinit const LookBytes kLookBytes = MakeLookBytes();
#endif

}  // namespace corvan::plain_pair::detail
