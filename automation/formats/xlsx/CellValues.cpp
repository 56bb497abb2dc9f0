/*
 * Decides what the raw text of a worksheet cell means and records it in SheetData. StoreCell
 * chooses by the cell's type, with the number, error and date readers turning text into values for
 * it. Text that does not fit its type ends the read with a WorkbookFileError instead of being
 * stored as something else. The remaining functions serve whoever parses the XML: they resolve
 * cell references, collect rich text and decode escapes.
 */
#include "CellValues.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <optional>

#include "IsoDate.h"
#include "WorkbookContents.h"
#include "XlsxSheet.h"
#include "XmlPartReader.h"

namespace corvan::automation {

namespace {

// A finite number as XML Schema writes a double ("1", "-2.5", "1E-3",
// "+4"); the C locale's form whatever the process's locale is.
bool ParseNumber(std::string_view s, double& out) {
  s = TrimXmlSpace(s);
  // from_chars takes no leading '+', so it is removed here. Without the check that follows, "+-4"
  // would then pass as -4.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return false;
  }
  if (ReadPlainDecimal(s, out)) return true;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Stopping short of the end refuses "12abc", and isfinite refuses "inf" and "nan", which
  // from_chars accepts.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// The reference of the cell at row and col (from 0): "B7".
std::string CellName(uint32_t row, uint32_t col) {
  std::string letters;
  // Letters count from 1 with no zero digit, hence the n - 1 at each step. Column 27 starts with n
  // = 28, which gives 'B', then n = 1, which gives 'A': "AB".
  for (uint32_t n = col + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  }
  return letters + std::to_string(uint64_t(row) + 1);
}

// The sheet's error numbers by the text a cell holds.
bool ErrorNumber(std::string_view text, uint32_t& number) {
  static constexpr struct {
    std::string_view text;
    uint32_t number;
  } kErrors[] = {{"#NULL!", 0},  {"#DIV/0!", 7}, {"#VALUE!", 15}, {"#REF!", 23},
                 {"#NAME?", 29}, {"#NUM!", 36},  {"#N/A", 42},    {"#GETTING_DATA", 43}};
  text = TrimXmlSpace(text);
  for (const auto& e : kErrors) {
    if (e.text == text) {
      number = e.number;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ReadPlainDecimal(std::string_view s, double& out) {
  const char* p = s.data();
  double value = 0;
  // ReadPlainDecimalAt stops at the first byte it cannot use, so p must have reached the end, or
  // "12x" would read as 12.
  if (!ReadPlainDecimalAt(p, s.data() + s.size(), value) || p != s.data() + s.size()) return false;
  out = value;
  return true;
}

bool ParseCellReference(std::string_view ref, uint32_t& row, uint32_t& col) {
  size_t i = 0;
  uint32_t column = 0;
  // Four letters at most keep column far from overflowing, and the check against kXlsxColumns
  // below does the real limiting. "B7" gives column 2 and number 7, stored as col 1 and row 6.
  while (i < ref.size() && i < 4) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + uint32_t(c - 'A' + 1);
    ++i;
  }
  uint64_t number = 0;
  if (i == 0 || column > kXlsxColumns || !ParseXmlCount(ref.substr(i), number) ||
      ref.substr(i).front() < '0' || number < 1 || number > kXlsxRows) {
    return false;
  }
  row = uint32_t(number - 1);
  col = column - 1;
  return true;
}

std::string DecodeEscapes(std::string_view s) {
  std::string out;
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t code = 0;
    if (s[i] == '_' && i + 7 <= s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      const auto [end, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, code, 16);
      // All four places must be hex digits; otherwise the text is copied as it stands, as with
      // "_x00G0_".
      if (ec == std::errc() && end == s.data() + i + 6) {
        char utf8[6];
        out.append(utf8, size_t(g_unichar_to_utf8(code, utf8)));
        // Moving past the whole form keeps a decoded underscore from starting another one:
        // "_x005F_x000D_" becomes the literal text "_x000D_".
        i += 7;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

std::string ReadRichText(XmlPartReader& xml) {
  std::string text;
  if (xml.IsEmptyElement()) return text;
  // Ends of inner elements lie deeper, so an end at this depth is the one of the string itself.
  const int depth = xml.Depth();
  while (xml.Next()) {
    if (xml.AtStart()) {
      const std::string_view name = xml.LocalName();
      if (name == "t") {
        xml.ReadText(text);
      } else if (name == "rPh") {
        xml.Skip();
      }
    } else if (xml.AtEnd() && xml.Depth() == depth) {
      // Decoded once, after the pieces of all runs are joined.
      return DecodeEscapes(text);
    }
  }
  xml.Damaged("a string is not closed");
}

void WorksheetDamaged(const std::string& why) {
  throw WorkbookFileError("The part worksheet is damaged: " + why);
}

void StoreCell(SheetData& sheet, uint32_t row, uint32_t col, CellXml& cell) {
  // A cell without a type attribute is a number.
  const std::string_view type = cell.type.empty() ? std::string_view("n") : cell.type;
  // A number in the plainest form first: no blanks to trim, no sign to
  // take off, so ParseNumber would read it the same way.
  double plain = 0;
  if (cell.hasValue && type == "n" && ReadPlainDecimal(cell.value, plain)) {
    sheet.AddNumber(row, col, plain);
    return;
  }
  const std::string_view value = cell.value;
  if (type == "inlineStr") {
    if (cell.hasInline) {
      // Moves the text out of cell, so the caller must not count on inlineText afterwards.
      sheet.AddString(row, col, std::move(cell.inlineText));
    } else {
      sheet.AddBlanks(row, col, col);
    }
    return;
  }
  // Only "str" may hold blank text: a value of one space stays a string there, while under the
  // other types left at this point it makes an empty cell.
  if (!cell.hasValue || (type != "str" && TrimXmlSpace(value).empty())) {
    sheet.AddBlanks(row, col, col);
    return;
  }
  if (type == "n") {
    double number = 0;
    if (!ParseNumber(value, number)) WorksheetDamaged("a number is not one");
    sheet.AddNumber(row, col, number);
  } else if (type == "s") {
    uint64_t index = 0;
    // Compared while still 64 bits wide, before the cast below could cut a huge index down to a
    // valid one. With three shared strings, index 3 is already refused.
    if (!ParseXmlCount(value, index) || index >= sheet.SharedStringCount()) {
      WorksheetDamaged("a cell names a shared string that does not exist");
    }
    sheet.AddSharedString(row, col, uint32_t(index));
  } else if (type == "str") {
    sheet.AddString(row, col, std::string(value));
  } else if (type == "d") {
    const std::optional<double> serial = IsoDateSerial(value);
    if (!serial) {
      throw WorkbookFileError("Cell " + CellName(row, col) +
                              " holds no date the sheet can have: \"" +
                              std::string(TrimXmlSpace(value)) + "\"");
    }
    sheet.AddNumber(row, col, *serial);
  } else if (type == "b") {
    const std::string_view v = TrimXmlSpace(value);
    if (v == "1" || v == "true") {
      sheet.AddBool(row, col, true);
    } else if (v == "0" || v == "false") {
      sheet.AddBool(row, col, false);
    } else {
      WorksheetDamaged("a boolean is neither true nor false");
    }
  } else if (type == "e") {
    uint32_t number = 0;
    if (!ErrorNumber(value, number)) WorksheetDamaged("an error value is unknown");
    // The sheet's own number is kept as an offset from kSheetErrorBase, so "#N/A" becomes
    // kSheetErrorBase + 42.
    sheet.AddError(row, col, ErrorCode{kSheetErrorBase + number});
  } else {
    WorksheetDamaged("a cell type is unknown");
  }
}

}  // namespace corvan::automation
