// libFuzzer entry: the input is tried both as a whole .xls file and as a
// bare workbook stream, so that mutations reach the record parser without
// first having to keep a compound file's directory intact.  Damaged input
// may only ever fail with WorkbookFileError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "XlsFile.h"

namespace {

void Touch(const corvan::automation::WorkbookContents& contents) {
  const auto& sheet = contents.activeSheet;
  const uint32_t first = sheet.FirstUsedRow() - 1;
  const uint32_t rows = sheet.UsedRowCount();
  for (uint32_t r = first; r < first + rows && r < first + 64; ++r) {
    for (uint32_t c = 0; c < 3; ++c) (void)sheet.ValueAt(r, c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  try {
    Touch(corvan::automation::ParseWorkbookStream(bytes));
  } catch (const corvan::automation::WorkbookFileError&) {
  }
  try {
    Touch(corvan::automation::ReadWorkbookBytes(bytes));
  } catch (const corvan::automation::WorkbookFileError&) {
  }
  return 0;
}
