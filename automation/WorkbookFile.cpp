/*
 * Turns a workbook, given as a path or as bytes in memory, into WorkbookContents. Both entry
 * points start libgsf, quiet its log and wrap their source as a GsfInput, then share
 * ReadContainer, which copies the workbook stream out of the compound file and hands it to
 * ParseWorkbookStream. A failed step here throws WorkbookFileError.
 */
#include "WorkbookFile.h"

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
  // "Book" is tried only when "Workbook" gives null, so "Workbook" wins in a file with both.
  if (!stream) stream = FindChild(file.get(), "Book");
  if (!stream) throw WorkbookFileError("The file holds no workbook stream");

  // The stream's size is a claim of the file's directory; a stream cannot
  // be larger than the file that holds it.
  const gsf_off_t size = gsf_input_size(stream.get());
  if (size < 0 || size > fileSize) throw WorkbookFileError("The workbook stream is damaged");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !gsf_input_read(stream.get(), size, bytes.data())) {
    throw WorkbookFileError("The workbook stream is truncated");
  }
  return ParseWorkbookStream(bytes);
}

}  // namespace

WorkbookContents ReadWorkbookFile(const std::string& path) {
  InitGsf();
  // Declared before input, so input is released first, while the log is still quiet.
  QuietGsfLog quiet;
  GError* error = nullptr;
  GPtr<GsfInput> input(gsf_input_stdio_new(path.c_str(), &error));
  if (!input) {
    throw WorkbookFileError("Cannot open \"" + path + "\": " + TakeMessage(error, "unreadable"));
  }
  return ReadContainer(input.get());
}

WorkbookContents ReadWorkbookBytes(std::span<const uint8_t> bytes) {
  InitGsf();
  QuietGsfLog quiet;
  // FALSE leaves the memory the caller's; bytes must stay valid until this returns.
  GPtr<GsfInput> input(
      gsf_input_memory_new(bytes.data(), gsf_off_t(bytes.size()), FALSE));
  if (!input) throw WorkbookFileError("The file is not a workbook");
  return ReadContainer(input.get());
}

}  // namespace corvan::automation
