/*
 * Walks a worksheet part node by node and hands each cell it meets to StoreCell, with a zero-based
 * row and column. Everything before sheetData is passed over, and reading stops once that element
 * closes; a part without one records no cells. Rows and cells are handled in one flat loop, so the
 * row number and next column kept between calls are what place a cell that has no reference of its
 * own.
 */
#include "XlsxSheetReference.h"

#include <string>
#include <string_view>

#include "CellValues.h"
#include "XlsxSheet.h"
#include "XmlPartReader.h"

namespace corvan::oracles {

namespace {

using automation::CellXml;
using automation::kXlsxColumns;
using automation::kXlsxRows;
using automation::ParseXmlCount;
using automation::SheetData;
using automation::XmlPartReader;

class WorksheetReader {
 public:
  WorksheetReader(GsfInput* part, SheetData& sheet) : xml_(part, "worksheet"), sheet_(sheet) {}

  void Read() {
    while (xml_.Next()) {
      if (!xml_.AtStart()) continue;
      if (xml_.LocalName() == "sheetData") {
        ReadSheetData();
        return;
      }
    }
  }

 private:
  void ReadSheetData() {
    if (xml_.IsEmptyElement()) return;
    // Elements nested deeper also yield end nodes, so only an end at this depth closes the data.
    const int depth = xml_.Depth();
    while (xml_.Next()) {
      if (xml_.AtEnd() && xml_.Depth() == depth) return;
      if (!xml_.AtStart()) continue;
      if (xml_.LocalName() == "row") {
        StartRow();
      } else if (xml_.LocalName() == "c") {
        ReadCell();
      } else {
        xml_.Skip();
      }
    }
    xml_.Damaged("the sheet's data is not closed");
  }

  void StartRow() {
    // row_ is zero-based and the attribute one-based: after row 5, row_ is 4 and an unnumbered row
    // becomes 6.
    uint64_t number = uint64_t(row_) + 2;
    if (!anyRow_) number = 1;
    xml_.ForEachAttribute([&](std::string_view name, std::string_view, std::string_view value) {
      if (name == "r" && !ParseXmlCount(value, number)) xml_.Damaged("a row number is not one");
    });
    // Checked before the subtraction below, where a number of 0 would wrap round.
    if (number < 1 || number > kXlsxRows) xml_.Damaged("a row lies outside the sheet");
    row_ = uint32_t(number - 1);
    anyRow_ = true;
    nextCol_ = 0;
  }

  void ReadCell() {
    // A reference in r overrides both; its row applies to this cell alone, since row_ stays as it
    // was.
    uint32_t row = row_;
    uint32_t col = nextCol_;
    bool placed = false;
    std::string type;
    xml_.ForEachAttribute([&](std::string_view name, std::string_view, std::string_view value) {
      if (name == "r") {
        if (!automation::ParseCellReference(value, row, col)) {
          xml_.Damaged("a cell reference is not one");
        }
        placed = true;
      } else if (name == "t") {
        type.assign(value);
      }
    });
    // A counted column gets here when an unreferenced cell follows one in the last column.
    if (!placed && col >= kXlsxColumns) xml_.Damaged("a cell lies outside the sheet");
    nextCol_ = col + 1;

    std::string value;
    CellXml cell;
    if (!xml_.IsEmptyElement()) {
      const int depth = xml_.Depth();
      for (;;) {
        if (!xml_.Next()) xml_.Damaged("a cell is not closed");
        if (xml_.AtEnd() && xml_.Depth() == depth) break;
        if (!xml_.AtStart()) continue;
        const std::string_view name = xml_.LocalName();
        if (name == "v") {
          xml_.ReadText(value);
          cell.hasValue = true;
        } else if (name == "is") {
          cell.inlineText = automation::ReadRichText(xml_);
          cell.hasInline = true;
        } else {
          xml_.Skip();
        }
      }
    }
    cell.type = type;
    cell.value = value;
    automation::StoreCell(sheet_, row, col, cell);
  }

  XmlPartReader xml_;
  SheetData& sheet_;
  uint32_t row_ = 0;
  bool anyRow_ = false;
  uint32_t nextCol_ = 0;
};

}  // namespace

void ReadWorksheetReference(GsfInput* part, SheetData& sheet) {
  WorksheetReader(part, sheet).Read();
}

}  // namespace corvan::oracles
