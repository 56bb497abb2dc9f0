// libFuzzer entry for the .xlsx reader: the input is tried as a whole
// package, and as the worksheet and the shared string table parts on their
// own, so that mutations reach the XML readers without first having to keep
// a zip's directory and deflate streams intact.  Damaged input may only
// ever fail with WorkbookFileError.  The worksheet reader is checked
// against the one it replaced (tests/oracles): where the new one reads a
// sheet the old one reads it alike, and where the new one fails the old
// one fails too.  The old one may fail where the new one does not: it
// parses a few hundred bytes past the end of the sheet's data, where the
// new one stops.  So is the scanner of a sheet's plain data against its
// first form.
#include <gsf/gsf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "GsfSupport.h"
#include "SheetBodyScanner.h"
#include "SheetBodyScannerReference.h"
#include "XlsxFile.h"
#include "XlsxSheet.h"
#include "XlsxSheetReference.h"

namespace {

using corvan::automation::GPtr;
using corvan::automation::SheetData;
using corvan::automation::WorkbookFileError;

void Touch(const SheetData& sheet) {
  const uint32_t first = sheet.FirstUsedRow() - 1;
  const uint32_t rows = sheet.UsedRowCount();
  for (uint32_t r = first; r < first + rows && r < first + 64; ++r) {
    for (uint32_t c = 0; c < 3; ++c) (void)sheet.ValueAt(r, c);
  }
}

// Both readers' cells alike, as far as Touch looks.
bool SameCells(const SheetData& a, const SheetData& b) {
  if (a.FirstUsedRow() != b.FirstUsedRow() || a.UsedRowCount() != b.UsedRowCount() ||
      a.FirstUsedColumn() != b.FirstUsedColumn() || a.UsedColumnCount() != b.UsedColumnCount()) {
    return false;
  }
  const uint32_t first = a.FirstUsedRow() - 1;
  for (uint32_t r = first; r < first + a.UsedRowCount() && r < first + 64; ++r) {
    for (uint32_t c = 0; c < 3; ++c) {
      if (!(a.ValueAt(r, c) == b.ValueAt(r, c))) return false;
    }
  }
  return true;
}

// The scanner of a sheet's plain data against the scanner as it first
// was, on what follows the input's first "<sheetData>" (or on all of it),
// fed in pieces of a size the input's first byte picks: both finish with
// the same cells or both give up.
template <typename Scanner>
bool Scan(std::span<const char> data, size_t piece, SheetData& sheet) {
  sheet.SetSharedStrings({"1", "text"});
  Scanner scanner(sheet);
  for (;;) {
    const std::span<const char> next = data.first(std::min(piece, data.size()));
    data = data.subspan(next.size());
    switch (scanner.Scan(next)) {
      case Scanner::Step::kDone:
        sheet.Finish();
        return true;
      case Scanner::Step::kGaveUp:
        return false;
      case Scanner::Step::kMore:
        break;
    }
  }
}

void ScanBothWays(const uint8_t* bytes, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const size_t piece = 1 + bytes[0] % 64;
  if (const size_t at = text.find("<sheetData>"); at != std::string_view::npos) {
    text.remove_prefix(at + 11);
  }
  SheetData fast, first;
  const bool fastDone = Scan<corvan::automation::SheetBodyScanner>(text, piece, fast);
  const bool firstDone = Scan<corvan::oracles::SheetBodyScannerReference>(text, piece, first);
  if (fastDone != firstDone || (fastDone && !SameCells(fast, first))) __builtin_trap();
}

GPtr<GsfInput> Part(const uint8_t* data, size_t size) {
  return GPtr<GsfInput>(gsf_input_memory_new(data, gsf_off_t(size), FALSE));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvan::automation::InitGsf();
  try {
    Touch(corvan::automation::ReadXlsxBytes(std::span<const uint8_t>(data, size)).activeSheet);
  } catch (const WorkbookFileError&) {
  }
  if (size == 0) return 0;  // a memory input needs a byte to exist
  SheetData sheet, oracle;
  sheet.SetSharedStrings({"1", "text"});
  oracle.SetSharedStrings({"1", "text"});
  bool read = false, oracleRead = false;
  try {
    corvan::automation::ReadWorksheet(Part(data, size).get(), sheet);
    sheet.Finish();
    Touch(sheet);
    read = true;
  } catch (const WorkbookFileError&) {
  }
  try {
    corvan::oracles::ReadWorksheetReference(Part(data, size).get(), oracle);
    oracle.Finish();
    oracleRead = true;
  } catch (const WorkbookFileError&) {
  }
  if (oracleRead && (!read || !SameCells(sheet, oracle))) __builtin_trap();
  ScanBothWays(data, size);
  try {
    SheetData strings;
    corvan::automation::ReadSharedStrings(Part(data, size).get(), strings);
  } catch (const WorkbookFileError&) {
  }
  return 0;
}
