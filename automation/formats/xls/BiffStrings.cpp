/*
 * Turns the string bytes of BIFF records into UTF-8. ContinuedData keeps one cursor, a part index
 * and an offset within that part, which its reads share and move only forward, so callers must ask
 * for fields in the order the stream holds them. Fixed-size fields and skips cross a seam
 * unnoticed through Settle, while Characters crosses it by itself because a seam among characters
 * has an option byte to consume. The two free functions convert a whole run of bytes and need no
 * cursor.
 */
#include "BiffStrings.h"

#include <glib.h>

#include <algorithm>

#include "BiffStream.h"

namespace corvan::automation {

namespace {

[[noreturn]] void Truncated() {
  throw WorkbookFileError("The workbook stream ends inside a string");
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

ContinuedData::ContinuedData(std::vector<std::span<const uint8_t>> parts)
    : parts_(std::move(parts)) {}

// Loops instead of stepping once, so empty parts are passed over too. After a true result at least
// one byte can be read at offset_.
bool ContinuedData::Settle() {
  while (part_ < parts_.size() && offset_ >= parts_[part_].size()) {
    ++part_;
    offset_ = 0;
  }
  return part_ < parts_.size();
}

bool ContinuedData::AtEnd() { return !Settle(); }

uint8_t ContinuedData::U8() {
  if (!Settle()) Truncated();
  return parts_[part_][offset_++];
}

// Little-endian, taken byte by byte so that a value may straddle a seam: 0x34 ending one part and
// 0x12 opening the next give 0x1234.
uint16_t ContinuedData::U16() {
  uint16_t low = U8();
  return uint16_t(low | (U8() << 8));
}

uint32_t ContinuedData::U32() {
  uint32_t low = U16();
  return low | (uint32_t(U16()) << 16);
}

void ContinuedData::Skip(uint32_t count) {
  while (count > 0) {
    if (!Settle()) Truncated();
    size_t step = std::min<size_t>(count, parts_[part_].size() - offset_);
    offset_ += step;
    count -= uint32_t(step);
  }
}

// count is in UTF-16 units, not bytes. Settle is not used here, since it would step into the next
// part without taking the option byte, which would then be read as a character.
std::string ContinuedData::Characters(uint32_t count, bool twoBytes) {
  std::string out;
  while (count > 0) {
    if (part_ >= parts_.size()) Truncated();
    if (offset_ >= parts_[part_].size()) {
      // A seam: the characters go on in the next part, after an option byte.
      ++part_;
      offset_ = 0;
      if (part_ >= parts_.size() || parts_[part_].empty()) Truncated();
      twoBytes = parts_[part_][offset_++] & 0x01;
      continue;
    }
    const std::span<const uint8_t> part = parts_[part_];
    const size_t width = twoBytes ? 2 : 1;
    const size_t here = std::min<size_t>(count, (part.size() - offset_) / width);
    for (size_t k = 0; k < here; ++k, offset_ += width) {
      uint32_t unit = part[offset_];
      if (twoBytes) unit |= uint32_t(part[offset_ + 1]) << 8;
      // Only two-byte units can reach this range. Requiring another unit in this part keeps the
      // reads at offset_ + 2 and + 3 inside it. D83D followed by DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600, and the pair uses up two of the counted units.
      if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < here) {
        const uint32_t next = part[offset_ + 2] | (uint32_t(part[offset_ + 3]) << 8);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
          ++k;
          offset_ += width;
          continue;
        }
      }
      if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
      AppendUtf8(out, unit);
    }
    count -= uint32_t(here);
    // More to come means this part is used up; a lone byte that cannot hold
    // a two-byte character is left behind.
    if (count > 0) offset_ = part.size();
  }
  return out;
}

std::string ContinuedData::UnicodeString(int lengthBytes, bool rich) {
  const uint32_t count = lengthBytes == 1 ? U8() : U16();
  const uint8_t options = U8();
  uint32_t runs = 0, phonetic = 0;
  if (rich && (options & 0x08)) runs = U16();
  if (rich && (options & 0x04)) phonetic = U32();
  std::string text = Characters(count, options & 0x01);
  // Both sizes stand before the characters but their data comes after, in this order. A run takes
  // four bytes, and as runs came from 16 bits the product fits.
  Skip(runs * 4);
  Skip(phonetic);
  return text;
}

std::string Utf8FromLatin1(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (uint8_t b : bytes) AppendUtf8(out, b);
  return out;
}

std::string Utf8FromCodePage(std::span<const uint8_t> bytes, uint16_t codePage) {
  std::string name = codePage == 10000 ? "MACINTOSH" : "CP" + std::to_string(codePage);
  gsize written = 0;
  gchar* converted = g_convert(reinterpret_cast<const gchar*>(bytes.data()), gssize(bytes.size()),
                               "UTF-8", name.c_str(), nullptr, &written, nullptr);
  // g_convert also returns null for a code page it has no converter for, so that case ends in
  // Latin-1 as well.
  if (!converted) return Utf8FromLatin1(bytes);
  std::string out(converted, written);
  g_free(converted);
  return out;
}

}  // namespace corvan::automation
