// Workbook streams built record by record, for tests of the stream parser
// and of the reader on streams no spreadsheet program would write.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace corvan::testing::biff {

using Bytes = std::vector<uint8_t>;

// The header is not kept here: put in Workbook writes the length from data, so a payload too short
// for its record kind still gets a header that matches it.
struct Rec {
  uint16_t type;
  Bytes data;
};

// Low byte first, so 0x0809 becomes 09 08. Bits above the sixteenth are dropped, so a length
// passed here must stay below 65536.
inline Bytes U16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes U32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
inline Bytes F64(double d) {
  Bytes b(8);
  std::memcpy(b.data(), &d, 8);
  return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline Bytes Text8(const char* s) { return Bytes(s, s + std::strlen(s)); }

inline Rec Bof(uint16_t kind, uint16_t version = 0x0600) {
  return {0x0809, Cat({U16(version), U16(kind), U16(0), U16(0), U32(0), U32(0)})};
}
inline Rec Eof() { return {0x000A, {}}; }
inline Rec Number(uint16_t row, uint16_t col, double v) {
  return {0x0203, Cat({U16(row), U16(col), U16(15), F64(v)})};
}
// rk is the packed number as stored. Bit 0 asks for a division by 100 and bit 1 marks an integer,
// so (1234 << 2) | 3 stands for 12.34.
inline Rec Rk(uint16_t row, uint16_t col, uint32_t rk) {
  return {0x027E, Cat({U16(row), U16(col), U16(15), U32(rk)})};
}
inline Rec LabelSst(uint16_t row, uint16_t col, uint32_t index) {
  return {0x00FD, Cat({U16(row), U16(col), U16(15), U32(index)})};
}
inline Rec Window1(uint16_t active) {
  return {0x003D, Cat({U16(0), U16(0), U16(100), U16(100), U16(0x38), U16(active), U16(0), U16(1),
                       U16(600)})};
}
// FORMULA with an 8-byte result field as given.
inline Rec Formula(uint16_t row, uint16_t col, Bytes result) {
  return {0x0006, Cat({U16(row), U16(col), U16(15), result, U16(0), U32(0), U16(0)})};
}
// The closing FF FF tells a reader that the field holds no double. kind then selects text in a
// following STRING record (0), a boolean (1), an error (2) or empty text (3).
inline Bytes SpecialResult(uint8_t kind, uint8_t value) {
  return {kind, 0, value, 0, 0, 0, 0xFF, 0xFF};
}

// A BIFF8 stream: globals (BOF, extra records, one BOUNDSHEET per sheet,
// WINDOW1, EOF) followed by the sheets, each framed by BOF and EOF.
inline Bytes Workbook(const std::vector<Rec>& globals, const std::vector<std::vector<Rec>>& sheets,
                      uint16_t active = 0, uint16_t sheetKind = 0x0010, uint16_t version = 0x0600) {
  auto size = [](const Rec& r) { return 4 + r.data.size(); };
  std::vector<Rec> head{Bof(0x0005, version)};
  head.insert(head.end(), globals.begin(), globals.end());
  size_t globalsSize = 0;
  for (const Rec& r : head) globalsSize += size(r);
  // BOUNDSHEET records hold absolute stream offsets, so the size of the globals must be known
  // before the first is written. With one sheet and no extra records it is 20 + 13 + 22 + 4 = 59,
  // where that sheet's BOF starts.
  globalsSize += sheets.size() * (4 + 9) + size(Window1(0)) + size(Eof());

  Bytes out;
  auto put = [&out](const Rec& r) {
    Bytes h = Cat({U16(r.type), U16(uint32_t(r.data.size()))});
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), r.data.begin(), r.data.end());
  };
  for (const Rec& r : head) put(r);
  size_t offset = globalsSize;
  for (const auto& sheet : sheets) {
    put({0x0085, Cat({U32(uint32_t(offset)), {0, 0}, {1, 0}, Text8("S")})});
    // Must match what the last loop writes for this sheet, or the offsets of the sheets after it
    // go wrong.
    offset += size(Bof(sheetKind)) + size(Eof());
    for (const Rec& r : sheet) offset += size(r);
  }
  // active is written unchecked, so a test can name a sheet that does not exist.
  put(Window1(active));
  put(Eof());
  for (const auto& sheet : sheets) {
    put(Bof(sheetKind, version));
    for (const Rec& r : sheet) put(r);
    put(Eof());
  }
  return out;
}

}  // namespace corvan::testing::biff
