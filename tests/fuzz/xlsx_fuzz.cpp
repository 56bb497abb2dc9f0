// libFuzzer entry for the .xlsx reader: the input is tried as a whole
// package, and as the worksheet and the shared string table parts on their
// own, so that mutations reach the XML readers without first having to keep
// a zip's directory and deflate streams intact.  Damaged input may only
// ever fail with WorkbookFileError.
#include <gsf/gsf.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "GsfSupport.h"
#include "XlsxFile.h"
#include "XlsxSheet.h"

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
  try {
    SheetData sheet;
    sheet.SetSharedStrings({"1", "text"});
    corvan::automation::ReadWorksheet(Part(data, size).get(), sheet);
    sheet.Finish();
    Touch(sheet);
  } catch (const WorkbookFileError&) {
  }
  try {
    SheetData strings;
    corvan::automation::ReadSharedStrings(Part(data, size).get(), strings);
  } catch (const WorkbookFileError&) {
  }
  return 0;
}
