// Strings as BIFF records hold them.  A record's data is at most a few
// kilobytes, so a long string, and the shared string table, run on into
// CONTINUE records; at each such seam inside a run of characters the next
// part starts with a fresh option byte saying whether its characters are one
// byte or two.  ContinuedData reads across the seams; every read is checked
// against the parts and throws WorkbookFileError past their end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvan::automation {

class ContinuedData {
 public:
  // parts: the data of the first record and of each CONTINUE after it.
  explicit ContinuedData(std::vector<std::span<const uint8_t>> parts);

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  // Skips bytes that run on across seams without option bytes (formatting
  // runs, phonetic data).
  void Skip(uint32_t count);
  bool AtEnd();

  // A BIFF8 string of the shared string table (with formatting runs and
  // phonetic data, which are skipped) when rich is true, else a plain BIFF8
  // string with a length of lengthBytes (1 or 2) bytes.  Returns UTF-8.
  std::string UnicodeString(int lengthBytes, bool rich);

 private:
  // Moves to the next part when the current one is used up; false at the end.
  bool Settle();
  std::string Characters(uint32_t count, bool twoBytes);

  std::vector<std::span<const uint8_t>> parts_;
  size_t part_ = 0;
  size_t offset_ = 0;
};

// UTF-8 for characters stored as one byte each: the low byte of UTF-16,
// that is, Latin-1.
std::string Utf8FromLatin1(std::span<const uint8_t> bytes);

// UTF-8 for text in a Windows code page (the CODEPAGE of a BIFF5 workbook).
// Bytes the code page does not map fall back to Latin-1, so that a damaged
// string still gives text (which then fails as a number, as it should).
std::string Utf8FromCodePage(std::span<const uint8_t> bytes, uint16_t codePage);

}  // namespace corvan::automation
