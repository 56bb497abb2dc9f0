#include "BlankMap.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvan {

namespace {

// Bit i set when byte i of the 64 at p is a blank of "%f": space, tab, line
// feed, vertical tab, form feed, carriage return.
#if defined(__SSE2__)
uint64_t Blanks64(const char* p) {
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i controls = _mm_set1_epi8('\r' - '\t');
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i fromTab = _mm_sub_epi8(v, tab);
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, controls), fromTab);
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, space), control);
    bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(blank))) << (16 * i);
  }
  return bits;
}
#else
uint64_t Blanks64(const char* p) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    uint64_t v;
    std::memcpy(&v, p + 8 * i, 8);
    const uint64_t low = v & kLow7;
    const uint64_t space = ~((((v ^ (kOnes * ' ')) & kLow7) + kLow7) | v);
    const uint64_t control =
        (low + kOnes * (0x80 - '\t')) & ~(low + kOnes * (0x80 - '\r' - 1)) & ~v;
    // The high bit of each byte, gathered into one byte.
    const uint64_t high = ((space | control) >> 7) & kOnes;
    bits |= ((high * 0x0102040810204080) >> 56) << (8 * i);
  }
  return bits;
}
#endif

}  // namespace

void BlankMap::Map(const char* text, size_t length, uint64_t* starts, uint64_t* ends) {
  const size_t words = WordsFor(length);
  uint64_t before = 0;  // the top bit: whether the byte before the word is no blank
  for (size_t w = 0; w < words; ++w) {
    uint64_t blanks = Blanks64(text + 64 * w);
    const size_t left = length - 64 * w;
    if (left < 64) blanks |= ~uint64_t{0} << left;  // past the end: blanks
    const uint64_t tokens = ~blanks;
    const uint64_t previous = (tokens << 1) | before;
    starts[w] = tokens & ~previous;
    ends[w] = blanks & previous;
    before = tokens >> 63;
  }
}

}  // namespace corvan
