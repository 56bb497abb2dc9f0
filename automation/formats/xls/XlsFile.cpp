/*
 * Takes the workbook stream out of an .xls container, opened from a path or from memory, and hands
 * its bytes to ParseWorkbookStream. Both entry points set up libgsf first, hold a QuietGsfLog
 * until the read is over, and then share ReadContainer.
 */
#include "XlsFile.h"

#include <vector>

#include "Automation.h"
#include "GsfSupport.h"

namespace corvan::automation {

namespace {

WorkbookContents ReadContainer(GsfInput* input) {
  const gsf_off_t fileSize = gsf_input_size(input);
  GError* error = nullptr;
  GPtr<GsfInfile> file(gsf_infile_msole_new(input, &error));
  if (!file) {
    throw WorkbookFileError("The file is not a workbook: " +
                            TakeMessage(error, "not a compound file"));
  }
  GPtr<GsfInput> stream = FindChild(file.get(), "Workbook");
  // "Book" is tried only when "Workbook" is absent, so a file with both is read from its
  // "Workbook" stream.
  if (!stream) stream = FindChild(file.get(), "Book");
  if (!stream) throw WorkbookFileError("The file holds no workbook stream");

  // The stream's size is a claim of the file's directory; a stream cannot
  // be larger than the file that holds it.
  const gsf_off_t size = gsf_input_size(stream.get());
  if (size < 0 || size > fileSize) throw WorkbookFileError("The workbook stream is damaged");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty stream skips the read and reaches the parser as an empty span.
  if (size > 0 && !gsf_input_read(stream.get(), size, bytes.data())) {
    throw WorkbookFileError("The workbook stream is truncated");
  }
  return ParseWorkbookStream(bytes);
}

}  // namespace

WorkbookContents ReadWorkbookFile(const std::string& path) {
  InitGsf();
  QuietGsfLog quiet;
  return ReadContainer(OpenFileInput(path).get());
}

WorkbookContents ReadWorkbookBytes(std::span<const uint8_t> bytes) {
  InitGsf();
  QuietGsfLog quiet;
  return ReadContainer(OpenMemoryInput(bytes).get());
}

}  // namespace corvan::automation
