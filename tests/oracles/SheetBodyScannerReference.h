// The scanner of a sheet's plain data as it first was, tag by tag through
// memchr and one general attribute reader.  The scanner in
// automation/formats/xlsx takes the common tags by a faster road and must
// record the same cells, or give up alike, on every sheet however it is
// cut into pieces.
//
// The data of a worksheet in the plain form spreadsheet programs write a
// big sheet of values in: rows of cells, each with at most one <v> of plain
// ASCII text, attributes without references, nothing else between the tags
// but white space.  Scanned byte by byte, several times faster than a
// general XML parser: on such a sheet the parser, not inflating, is most
// of the time a read takes.  The first thing outside that form (a formula,
// an inline string, a comment, a reference, a byte past ASCII, a tag or a
// prefix it does not know, a value that does not read, a cell or row that
// would be damage) makes it give up, and the caller reads the sheet again
// with the general parser, which then decides.  So the scanner never says
// a sheet is damaged: it records exactly the cells the parser would, or
// gives up.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "CellValues.h"
#include "SheetData.h"

namespace corvan::oracles {

using automation::CellPlacement;
using automation::SheetData;

class SheetBodyScannerReference {
 public:
  explicit SheetBodyScannerReference(SheetData& sheet) : sheet_(sheet) {}

  enum class Step {
    kMore,    // give it the bytes that follow
    kDone,    // at the end of </sheetData>: the sheet is read
    kGaveUp,  // not the plain form; what it recorded is to be rolled back
  };

  // Scans the next bytes of the data, the first of them right after the
  // start tag <sheetData ...>, the last of a part followed by an empty span.
  Step Scan(std::span<const char> bytes);

 private:
  enum class Where { kData, kRow, kCell, kValue, kCellValued };
  // Scans from p to end, leaving in used how many bytes it has done with.
  Step ScanPart(const char* begin, const char* end, size_t& used);
  // The tag between '<' and '>', both excluded.
  bool Tag(const char* p, const char* end, bool& done);
  bool EndTag(std::string_view name, bool& done);
  bool StartTag(std::string_view name, const char* p, const char* end, bool empty);
  bool StoreValue();

  SheetData& sheet_;
  Where where_ = Where::kData;
  CellPlacement place_;
  uint32_t cellRow_ = 0, cellCol_ = 0;
  std::string type_;
  std::string value_;
  bool hasValue_ = false;
  size_t spaceRun_ = 0;
  std::string pending_;  // the start of a tag or value a piece cut
};

}  // namespace corvan::oracles
