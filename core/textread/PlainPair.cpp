#include "PlainPair.h"

namespace corvan::plain_pair::detail {

#if defined(__SSE2__)
const LookBytes kLookBytes = {_mm_set1_epi8('\t'),   _mm_set1_epi8('\r' - '\t'), _mm_set1_epi8(' '),
                              _mm_set1_epi8('0'),    _mm_set1_epi8(9),           _mm_set1_epi8('.'),
                              _mm_set1_epi16(0x00FF)};
#endif

}  // namespace corvan::plain_pair::detail
