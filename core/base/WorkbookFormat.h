// Which file names are workbooks, and of which format, and which are
// delimited text: said once for the open command, which picks its reader by
// the name, and for the built-in workbook server, which picks the format's
// reader the same way.
#pragma once

#include <string>
#include <string_view>

namespace corvan {

// The extension of a file name: from its last "." on, the "." included;
// empty when it has none.  Lower-cased in ASCII only, so that the bytes of
// a non-ASCII name are never altered.
inline std::string LowerExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// A workbook's format goes by its name, in any case: ".xls" is a compound
// file; ".xlsx" a zip package, and so are ".xlsm", ".xltx" and ".xltm",
// the macro-enabled and template workbooks, whose package differs only in
// its main part's content type and in parts (macros) that are never read.
enum class WorkbookFormat { kNone, kCompoundFile, kZipPackage };

inline WorkbookFormat WorkbookFormatOf(std::string_view fileName) {
  const std::string ext = LowerExtension(fileName);
  if (ext == ".xls") return WorkbookFormat::kCompoundFile;
  if (ext == ".xlsx" || ext == ".xlsm" || ext == ".xltx" || ext == ".xltm") {
    return WorkbookFormat::kZipPackage;
  }
  return WorkbookFormat::kNone;
}

// Comma- and tab-separated values, as instruments and spreadsheets export
// them, go by their name in any case too: ".csv" and ".tsv".  Both take the
// same reader, which finds the separator in the data, since a ".csv" of a
// comma-decimal locale holds semicolons.
inline bool IsDelimitedText(std::string_view fileName) {
  const std::string ext = LowerExtension(fileName);
  return ext == ".csv" || ext == ".tsv";
}

}  // namespace corvan
