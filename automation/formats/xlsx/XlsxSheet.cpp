#include "XlsxSheet.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "IsoDate.h"
#include "XmlPartReader.h"

namespace corvan::automation {

namespace {

// A finite number as XML Schema writes a double ("1", "-2.5", "1E-3",
// "+4"); the C locale's form whatever the process's locale is.
bool ParseNumber(std::string_view s, double& out) {
  s = TrimXmlSpace(s);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return false;
  }
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// A cell reference such as "B7": row and column counted from 0.  Absolute
// marks and references outside the sheet are refused.
bool ParseReference(std::string_view ref, uint32_t& row, uint32_t& col) {
  size_t i = 0;
  uint32_t column = 0;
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

// The reference of the cell at row and col (from 0): "B7".
std::string CellName(uint32_t row, uint32_t col) {
  std::string letters;
  for (uint32_t n = col + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  }
  return letters + std::to_string(uint64_t(row) + 1);
}

// Cell text escapes the characters XML cannot hold as "_xHHHH_" (a
// carriage return is "_x000D_", and an underscore that would start such a
// form is "_x005F_"); the text a cell holds has them decoded.
std::string DecodeEscapes(std::string_view s) {
  std::string out;
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t code = 0;
    if (s[i] == '_' && i + 7 <= s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      const auto [end, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, code, 16);
      if (ec == std::errc() && end == s.data() + i + 6) {
        char utf8[6];
        out.append(utf8, size_t(g_unichar_to_utf8(code, utf8)));
        i += 7;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

// The text of an <si> or <is> element: its own <t>, or the <t> of each of
// its rich text runs <r>, joined; the <t> of a phonetic guide <rPh> is not
// part of the text.  The reader is at the element's start and ends at its
// end.
std::string ReadRichText(XmlPartReader& xml) {
  std::string text;
  if (xml.IsEmptyElement()) return text;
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
      return DecodeEscapes(text);
    }
  }
  xml.Damaged("a string is not closed");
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

  // A row without its number follows the row before it.
  void StartRow() {
    uint64_t number = uint64_t(row_) + 2;
    if (!anyRow_) number = 1;
    xml_.ForEachAttribute([&](std::string_view name, std::string_view, std::string_view value) {
      if (name == "r" && !ParseXmlCount(value, number)) xml_.Damaged("a row number is not one");
    });
    if (number < 1 || number > kXlsxRows) xml_.Damaged("a row lies outside the sheet");
    row_ = uint32_t(number - 1);
    anyRow_ = true;
    nextCol_ = 0;
  }

  void ReadCell() {
    std::string_view type;
    uint32_t row = row_;
    uint32_t col = nextCol_;
    bool placed = false;
    xml_.ForEachAttribute([&](std::string_view name, std::string_view, std::string_view value) {
      if (name == "r") {
        if (!ParseReference(value, row, col)) xml_.Damaged("a cell reference is not one");
        placed = true;
      } else if (name == "t") {
        typeText_.assign(value);
      }
    });
    if (!placed && col >= kXlsxColumns) xml_.Damaged("a cell lies outside the sheet");
    type = typeText_.empty() ? std::string_view("n") : std::string_view(typeText_);
    nextCol_ = col + 1;

    value_.clear();
    bool hasValue = false;
    bool hasInline = false;
    std::string inlineText;
    if (!xml_.IsEmptyElement()) {
      const int depth = xml_.Depth();
      for (;;) {
        if (!xml_.Next()) xml_.Damaged("a cell is not closed");
        if (xml_.AtEnd() && xml_.Depth() == depth) break;
        if (!xml_.AtStart()) continue;
        const std::string_view name = xml_.LocalName();
        if (name == "v") {
          xml_.ReadText(value_);
          hasValue = true;
        } else if (name == "is") {
          inlineText = ReadRichText(xml_);
          hasInline = true;
        } else {
          xml_.Skip();  // the formula, or what a later version adds
        }
      }
    }
    Store(type, row, col, hasValue, hasInline, std::move(inlineText));
    typeText_.clear();
  }

  // A formula's cell holds the result of its last calculation in <v>, typed
  // as any other value; a cell with no value at all is an empty cell of
  // the used range.
  void Store(std::string_view type, uint32_t row, uint32_t col, bool hasValue, bool hasInline,
             std::string inlineText) {
    if (type == "inlineStr") {
      if (hasInline) {
        sheet_.AddString(row, col, std::move(inlineText));
      } else {
        sheet_.AddBlanks(row, col, col);
      }
      return;
    }
    if (!hasValue || (type != "str" && TrimXmlSpace(value_).empty())) {
      sheet_.AddBlanks(row, col, col);
      return;
    }
    if (type == "n") {
      double number = 0;
      if (!ParseNumber(value_, number)) xml_.Damaged("a number is not one");
      sheet_.AddNumber(row, col, number);
    } else if (type == "s") {
      uint64_t index = 0;
      if (!ParseXmlCount(value_, index) || index >= sheet_.SharedStringCount()) {
        xml_.Damaged("a cell names a shared string that does not exist");
      }
      sheet_.AddSharedString(row, col, uint32_t(index));
    } else if (type == "str") {
      sheet_.AddString(row, col, std::string(value_));
    } else if (type == "d") {
      const std::optional<double> serial = IsoDateSerial(value_);
      if (!serial) {
        throw WorkbookFileError("Cell " + CellName(row, col) +
                                " holds no date the sheet can have: \"" +
                                std::string(TrimXmlSpace(value_)) + "\"");
      }
      sheet_.AddNumber(row, col, *serial);
    } else if (type == "b") {
      const std::string_view v = TrimXmlSpace(value_);
      if (v == "1" || v == "true") {
        sheet_.AddBool(row, col, true);
      } else if (v == "0" || v == "false") {
        sheet_.AddBool(row, col, false);
      } else {
        xml_.Damaged("a boolean is neither true nor false");
      }
    } else if (type == "e") {
      uint32_t number = 0;
      if (!ErrorNumber(value_, number)) xml_.Damaged("an error value is unknown");
      sheet_.AddError(row, col, ErrorCode{kSheetErrorBase + number});
    } else {
      xml_.Damaged("a cell type is unknown");
    }
  }

  XmlPartReader xml_;
  SheetData& sheet_;
  uint32_t row_ = 0;  // counted from 0
  bool anyRow_ = false;
  uint32_t nextCol_ = 0;
  std::string typeText_;
  std::string value_;
};

}  // namespace

void ReadSharedStrings(GsfInput* part, SheetData& sheet) {
  XmlPartReader xml(part, "sharedStrings");
  while (xml.Next()) {
    if (xml.AtStart() && xml.LocalName() == "si") {
      if (sheet.SharedStringCount() == UINT32_MAX) xml.Damaged("too many shared strings");
      sheet.AppendSharedString(ReadRichText(xml));
    }
  }
}

void ReadWorksheet(GsfInput* part, SheetData& sheet) { WorksheetReader(part, sheet).Read(); }

}  // namespace corvan::automation
