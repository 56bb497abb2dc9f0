#include "DelimitedPartReference.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CommonNumber.h"
#include "DelimitedRecord.h"
#include "PlainPair.h"

namespace corvan::reference {

namespace {

[[gnu::always_inline]] inline bool ConvertField(const char* p, const char* end, float& value) {
  return common_number::ConvertPlainDecimal(p, end, value) ||
         common_number::ConvertCommon(p, end, value);
}

// Where the field at p ends, when a separator, a line end, a carriage
// return or a quote lies among its first 16 bytes: nearly every field of
// a data line, found in one look.  Otherwise the end of the number of the
// common shape that begins it (CommonNumber.h), or null.  Reads 16 bytes
// at p.
[[gnu::always_inline]] inline const char* FieldEnd(const char* p, char separator) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i stops = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator)),
                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
  if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops))) {
    return p + std::countr_zero(mask);
  }
#else
  (void)separator;
#endif
  common_number::CommonShape shape;
  return common_number::ScanCommon(p, shape) ? shape.end : nullptr;
}

// The field at p as the short cut takes it: [begin, end) a number's
// characters, unquoted or in quotes that hold nothing else, and after the
// byte that follows it (the closing quote's follower).  False for any
// other field, which DelimitedRecord then reads.
[[gnu::always_inline]] inline bool PlainField(const char* p, char separator, const char*& begin,
                                              const char*& end, const char*& after) {
  const bool quoted = *p == '"';
  begin = p + quoted;
  end = FieldEnd(begin, separator);
  if (end == nullptr || end == begin || (quoted && *end != '"')) return false;
  after = end + quoted;
  return true;
}

// The short cut for a line that is what nearly every data line is: two
// numbers apart by the separator, then the line end or more fields that
// hold no quote.  Leaves every other line, untouched, for DelimitedRecord,
// which reads whatever the short cut takes to the same values: both
// converters refuse a field that is not one whole number.  Sets next to
// the byte after the line end.
bool PlainLine(const char* p, const char* end, char separator, bool quotes, float& x, float& y,
               const char*& next) {
  const char *xBegin, *xEnd, *xAfter;
  if (!PlainField(p, separator, xBegin, xEnd, xAfter) || *xAfter != separator) return false;
  const char *yBegin, *yEnd, *e;
  if (!PlainField(xAfter + 1, separator, yBegin, yEnd, e)) return false;
  if (*e == '\n') {
    next = e + 1;
  } else if (*e == '\r' && e[1] == '\n') {
    next = e + 2;
  } else if (*e == separator && !quotes) {
    const void* lineEnd = std::memchr(e, '\n', static_cast<size_t>(end - e));
    if (lineEnd == nullptr) return false;
    next = static_cast<const char*>(lineEnd) + 1;
  } else {
    return false;
  }
  // The zeros after a chunk stop no field, so a field that runs to its end
  // is refused above: next lies within the chunk.  Two short plain
  // decimals are converted together.
  const auto length = [](const char* begin, const char* fieldEnd) {
    return static_cast<int>(std::min<ptrdiff_t>(fieldEnd - begin, 16));
  };
  return plain_pair::ConvertPlainTwo(xBegin, length(xBegin, xEnd), yBegin, length(yBegin, yEnd), x,
                                     y) ||
         (ConvertField(xBegin, xEnd, x) && ConvertField(yBegin, yEnd, y));
}

}  // namespace

PartRead ReadDelimitedPart(int fd, Stretch part, bool endsFile, char separator, size_t chunkSize,
                           char* buffer, PairSink& sink, WalkRoute) {
  PartRead result;
  const int64_t first = sink.next;
  DelimitedChunks in(fd, part, chunkSize, buffer);
  DelimitedRecord record(separator, DelimitedRecord::Ends::AtRecordEnd);
  bool open = false;  // a record runs on into the next chunk
  // Takes the record just read; false when it is bad.
  const auto settle = [&](bool lineEnd) {
    switch (record.verdict()) {
      case DelimitedRecord::Verdict::kBad:
        result.bad = true;
        return false;
      case DelimitedRecord::Verdict::kPair:
        sink.Put(record.x(), record.y());
        break;
      default:
        break;
    }
    result.lineEnds += record.innerLineEnds() + (lineEnd ? 1 : 0);
    return true;
  };
  while (in.Refill()) {
    const char* p = in.begin();
    const char* const end = in.end();
    const bool quotes = std::memchr(p, '"', static_cast<size_t>(end - p)) != nullptr;
    if (open) {
      p = record.Feed(p, end);
      if (record.verdict() == DelimitedRecord::Verdict::kOpen) continue;
      open = false;
      if (!settle(true)) return result;
    }
    while (p != end) {
      float x, y;
      const char* next;
      if (PlainLine(p, end, separator, quotes, x, y, next)) {
        sink.Put(x, y);
        ++result.lineEnds;
        p = next;
        continue;
      }
      record.Reset();
      p = record.Feed(p, end);
      if (record.verdict() == DelimitedRecord::Verdict::kOpen) {
        open = true;
        break;
      }
      if (!settle(true)) return result;
    }
  }
  if (open) {
    if (!endsFile) {
      // A part ends after a line end, so the record runs on only when that
      // line end lies inside a quoted field: the next part began in one.
      result.endsInQuote = true;
    } else {
      record.Finish();
      result.unclosed = record.unclosed();
      if (!settle(false)) return result;
    }
  }
  result.pairs = sink.next - first;
  return result;
}

}  // namespace corvan::reference
