#include "SheetBodyScanner.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "WorkbookContents.h"
#include "XlsxSheet.h"
#include "XmlPartReader.h"

namespace corvan::automation {

namespace {

// A tag, a value or a run of white space longer than this is no plain
// sheet's: the general parser has its own limits on such runs, and this
// keeps the scanner's buffer small.
constexpr size_t kMaxRun = size_t(1) << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Text that means the same to every XML reader, as written: printable
// ASCII without references, and no "]]>".  Line breaks other than a lone
// line feed are normalised by the parser, and so are not plain.
bool IsPlainText(std::string_view s, bool inAttribute) {
  for (const char c : s) {
    if (c >= 0x20 && c < 0x7f) {
      if (c == '&' || c == '<' || c == ']') return false;
    } else if (!(c == '\n' && !inAttribute) && !(c == '\t' && !inAttribute)) {
      return false;
    }
  }
  return true;
}

// The characters IsPlainText takes everywhere: printable ASCII but for the
// three that start a reference, a tag or a "]]>".
constexpr auto kQuickChars = [] {
  std::array<bool, 256> quick{};
  for (int c = 0x20; c < 0x7f; ++c) quick[size_t(c)] = c != '&' && c != '<' && c != ']';
  return quick;
}();

bool IsQuick(char c) { return kQuickChars[static_cast<unsigned char>(c)]; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The attributes of a start tag as the quick road reads them, from p just
// after the tag's name: each one blank, a name of letters, `="`, a value
// of quick characters and `"`, no name twice and none starting with "xml";
// then '>' or "/>".  found holds them; the answer is where the '>' or '/'
// stands, or null at anything else or at end.
struct QuickAttribute {
  std::string_view name, value;
};
constexpr int kQuickAttributes = 6;

const char* QuickAttributes(const char* p, const char* end,
                            QuickAttribute (&found)[kQuickAttributes], int& count) {
  count = 0;
  for (;;) {
    if (p == end) return nullptr;
    if (*p == '>' || *p == '/') return p;
    if (*p != ' ' || count == kQuickAttributes) return nullptr;
    const char* name = ++p;
    while (p < end && IsLetter(*p)) ++p;
    const std::string_view attr(name, size_t(p - name));
    if (attr.empty() || end - p < 2 || p[0] != '=' || p[1] != '"') return nullptr;
    if (attr.size() >= 3 && (attr[0] | 0x20) == 'x' && (attr[1] | 0x20) == 'm' &&
        (attr[2] | 0x20) == 'l') {
      return nullptr;
    }
    p += 2;
    const char* value = p;
    while (p < end && IsQuick(*p) && *p != '"') ++p;
    if (p == end || *p != '"') return nullptr;
    for (int i = 0; i < count; ++i) {
      if (found[i].name == attr) return nullptr;
    }
    found[count++] = {attr, std::string_view(value, size_t(p - value))};
    ++p;
  }
}

// A count of one to seven digits without a leading zero, as ParseXmlCount
// reads it; false (the count may still be one) at anything else.
bool QuickCount(std::string_view s, uint32_t& out) {
  if (s.empty() || s.size() > 7 || s[0] < '1' || s[0] > '9') return false;
  uint32_t n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + uint32_t(c - '0');
  }
  out = n;
  return true;
}

bool StartsWith(const char* p, const char* end, std::string_view text) {
  return size_t(end - p) >= text.size() && std::memcmp(p, text.data(), text.size()) == 0;
}

}  // namespace

const char* SheetBodyScanner::QuickRow(const char* p, const char* end) {
  if (where_ == Where::kRow) {
    if (!StartsWith(p, end, "</row>")) return nullptr;
    where_ = Where::kData;
    return p + 6;
  }
  if (where_ != Where::kData || !StartsWith(p, end, "<row")) return nullptr;
  p += 4;
  uint64_t number = place_.NextRowNumber();
  // `<row r="7">` read at a glance; with any other attribute, each one
  // read as QuickAttributes reads it.
  const char* close = nullptr;
  uint32_t given = 0;
  if (StartsWith(p, end, " r=\"") && end - p > 4 && p[4] >= '1' && p[4] <= '9') {
    // A QuickCount's digits, read as they are found.
    const char* q = p + 4;
    for (; q < end && *q >= '0' && *q <= '9' && q - p < 11; ++q) {
      given = given * 10 + uint32_t(*q - '0');
    }
    if (StartsWith(q, end, "\">")) close = q + 1;
    if (close && end - p >= 12 && std::endian::native == std::endian::little) {
      // The cells of the row mostly name it again: its digits and the
      // closing quote, as the bytes of one word.
      const size_t length = size_t(q - p - 4);
      std::memcpy(&rowText_.bytes, p + 4, 8);
      rowText_.mask = ~uint64_t(0) >> (8 * (7 - length));
      rowText_.bytes &= rowText_.mask;
      rowText_.length = length;
      rowText_.number = given;
    }
  }
  if (close) {
    number = given;
  } else {
    QuickAttribute attrs[kQuickAttributes];
    int count = 0;
    close = QuickAttributes(p, end, attrs, count);
    if (!close || (*close == '/' && (end - close < 2 || close[1] != '>'))) return nullptr;
    for (int i = 0; i < count; ++i) {
      if (attrs[i].name != "r") continue;
      if (!QuickCount(attrs[i].value, given)) return nullptr;
      number = given;
    }
  }
  if (number > kXlsxRows) return nullptr;
  place_.StartRow(number);
  if (*close == '/') return close + 2;
  where_ = Where::kRow;
  return close + 1;
}

const char* SheetBodyScanner::QuickCell(const char* p, const char* end) {
  if (where_ != Where::kRow || end - p < 3 || p[1] != 'c') return nullptr;
  p += 2;
  uint32_t row = place_.Row();
  uint32_t col = place_.NextColumn();
  bool placed = false, styled = false, typed = false;
  std::string_view type;
  // The attributes r, s and t, each at most once, each ` x="value"`; any
  // other takes the tag-by-tag road.
  while (p < end && *p == ' ') {
    if (end - p < 5 || p[2] != '=' || p[3] != '"') return nullptr;
    const char name = p[1];
    p += 4;
    const char* value = p;
    if (name == 'r' && !placed) {
      // One to three capital letters, then a count without a leading zero
      // of at most seven digits: what ParseCellReference reads alike.
      uint32_t column = 0;
      int letters = 0;
      for (; p < end && *p >= 'A' && *p <= 'Z' && letters < 3; ++p, ++letters) {
        column = column * 26 + uint32_t(*p - 'A' + 1);
      }
      if (letters == 0 || p == end || *p < '1' || *p > '9') return nullptr;
      uint32_t number = 0;
      uint64_t word = 0;
      if (end - p >= 8) std::memcpy(&word, p, 8);
      if (rowText_.mask && (word & rowText_.mask) == rowText_.bytes) {
        // The digits of the last row number read at a glance, and its quote.
        number = rowText_.number;
        p += rowText_.length;
      } else {
        int digits = 0;
        for (; p < end && *p >= '0' && *p <= '9' && digits < 7; ++p, ++digits) {
          number = number * 10 + uint32_t(*p - '0');
        }
      }
      if (p == end || *p != '"' || column > kXlsxColumns || number > kXlsxRows) return nullptr;
      row = number - 1;
      col = column - 1;
      placed = true;
    } else if ((name == 's' && !styled) || (name == 't' && !typed)) {
      while (p < end && IsQuick(*p) && *p != '"') ++p;
      if (p == end || *p != '"') return nullptr;
      if (name == 't') {
        type = std::string_view(value, size_t(p - value));
        typed = true;
      } else {
        styled = true;
      }
    } else {
      return nullptr;
    }
    ++p;  // the closing quote
  }
  if (!placed && col >= kXlsxColumns) return nullptr;
  CellXml cell;
  cell.type = type;
  if (StartsWith(p, end, "/>")) {
    p += 2;
  } else if (StartsWith(p, end, "></c>")) {
    p += 5;
  } else {
    if (!StartsWith(p, end, "><v>")) return nullptr;
    const char* text = p + 4;
    p = text;
    // A number in the plainest form is recorded here, as StoreCell would
    // record it, without a second look at its digits.
    double number = 0;
    if ((type.empty() || type == "n") && ReadPlainDecimalAt(p, end, number) &&
        StartsWith(p, end, "</v></c>")) {
      place_.StartCell(col, placed);
      sheet_.AddNumber(row, col, number);
      return p + 8;
    }
    p = text;
    while (p < end && IsQuick(*p)) ++p;
    if (!StartsWith(p, end, "</v></c>")) return nullptr;
    cell.value = std::string_view(text, size_t(p - text));
    cell.hasValue = true;
    p += 8;
  }
  place_.StartCell(col, placed);
  StoreCell(sheet_, row, col, cell);
  return p;
}

SheetBodyScanner::Step SheetBodyScanner::Scan(std::span<const char> bytes) {
  if (bytes.empty()) return Step::kGaveUp;  // the part ended first
  try {
    size_t used = 0;
    if (!pending_.empty()) {
      // The cut tag or value ends at the first '>' of the piece at the
      // latest: only that much is copied to finish it.
      const char* gt = static_cast<const char*>(std::memchr(bytes.data(), '>', bytes.size()));
      const size_t head = gt ? size_t(gt - bytes.data()) + 1 : bytes.size();
      std::string joined = std::move(pending_);
      pending_.clear();
      joined.append(bytes.data(), head);
      bytes = bytes.subspan(head);
      const Step step = ScanPart(joined.data(), joined.data() + joined.size(), used);
      if (step != Step::kMore) return step;
      if (used < joined.size() || bytes.empty()) {
        pending_.assign(joined, used);
        pending_.append(bytes.data(), bytes.size());
        return pending_.size() > kMaxRun ? Step::kGaveUp : Step::kMore;
      }
    }
    const Step step = ScanPart(bytes.data(), bytes.data() + bytes.size(), used);
    if (step == Step::kMore) pending_.assign(bytes.data() + used, bytes.size() - used);
    return pending_.size() > kMaxRun ? Step::kGaveUp : step;
  } catch (const WorkbookFileError&) {
    return Step::kGaveUp;  // damage: the general parser says what it is
  }
}

SheetBodyScanner::Step SheetBodyScanner::ScanPart(const char* begin, const char* end,
                                                  size_t& used) {
  const char* p = begin;
  for (;;) {
    used = size_t(p - begin);
    if (where_ == Where::kValue) {
      const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
      if (!lt) return Step::kMore;
      const std::string_view text(p, size_t(lt - p));
      if (!IsPlainText(text, false)) return Step::kGaveUp;
      value_.assign(text);
      p = lt;
    } else {
      const char* q = p;
      while (q < end && IsSpace(*q)) ++q;
      spaceRun_ += size_t(q - p);
      if (spaceRun_ > kMaxRun) return Step::kGaveUp;
      p = q;
      used = size_t(p - begin);
      if (p == end) return Step::kMore;
      if (*p != '<') return Step::kGaveUp;
      const char* quick = end - p > 1 && p[1] == 'c' ? QuickCell(p, end) : QuickRow(p, end);
      if (quick) {
        spaceRun_ = 0;
        p = quick;
        continue;
      }
    }
    const char* gt = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
    if (!gt) return Step::kMore;
    spaceRun_ = 0;
    bool done = false;
    if (!Tag(p + 1, gt, done)) return Step::kGaveUp;
    p = gt + 1;
    if (done) {
      used = size_t(p - begin);
      return Step::kDone;
    }
  }
}

bool SheetBodyScanner::Tag(const char* p, const char* end, bool& done) {
  if (p < end && *p == '/') {
    const char* name = ++p;
    while (p < end && !IsSpace(*p)) ++p;
    const std::string_view tagName(name, size_t(p - name));
    while (p < end && IsSpace(*p)) ++p;
    return p == end && EndTag(tagName, done);
  }
  const char* name = p;
  while (p < end && !IsSpace(*p) && *p != '/') ++p;
  const bool empty = end > p && end[-1] == '/';
  return StartTag(std::string_view(name, size_t(p - name)), p, empty ? end - 1 : end, empty);
}

bool SheetBodyScanner::EndTag(std::string_view name, bool& done) {
  switch (where_) {
    case Where::kValue:
      if (name != "v") return false;
      where_ = Where::kCellValued;
      return true;
    case Where::kCell:
    case Where::kCellValued:
      if (name != "c") return false;
      where_ = Where::kRow;
      return StoreValue();
    case Where::kRow:
      if (name != "row") return false;
      where_ = Where::kData;
      return true;
    case Where::kData:
      done = name == "sheetData";
      return done;
  }
  return false;
}

bool SheetBodyScanner::StartTag(std::string_view name, const char* p, const char* end, bool empty) {
  // The attributes: each local name once (so that no two can be one
  // attribute to a parser that resolves prefixes), none a namespace
  // declaration, a prefixed one never named as one of ours.
  constexpr int kMaxAttributes = 8;
  std::string_view locals[kMaxAttributes];
  int count = 0;
  std::string_view r, t;
  bool hasR = false;
  while (p < end) {
    if (!IsSpace(*p)) return false;  // attributes are parted by white space
    while (p < end && IsSpace(*p)) ++p;
    if (p == end) break;
    const char* attr = p;
    const char* local = p;
    if (!IsNameStart(*p)) return false;
    while (p < end && (IsNameChar(*p) || *p == ':')) {
      if (*p == ':') {
        if (local != attr || p + 1 == end || !IsNameStart(p[1])) return false;
        local = p + 1;
      }
      ++p;
    }
    const std::string_view qname(attr, size_t(p - attr));
    const std::string_view localName(local, size_t(p - local));
    if (qname.size() >= 3 && (qname[0] | 0x20) == 'x' && (qname[1] | 0x20) == 'm' &&
        (qname[2] | 0x20) == 'l') {
      return false;
    }
    while (p < end && IsSpace(*p)) ++p;
    if (p == end || *p != '=') return false;
    ++p;
    while (p < end && IsSpace(*p)) ++p;
    if (p == end || (*p != '"' && *p != '\'')) return false;
    const char* close = static_cast<const char*>(std::memchr(p + 1, *p, size_t(end - p - 1)));
    if (!close) return false;
    const std::string_view value(p + 1, size_t(close - p - 1));
    if (!IsPlainText(value, true)) return false;
    p = close + 1;
    for (int i = 0; i < count; ++i) {
      if (locals[i] == localName) return false;
    }
    if (count == kMaxAttributes) return false;
    locals[count++] = localName;
    if (local != attr) {
      if (localName == "r" || localName == "t") return false;
    } else if (localName == "r") {
      r = value;
      hasR = true;
    } else if (localName == "t") {
      t = value;
    }
  }

  if (where_ == Where::kData && name == "row") {
    uint64_t number = place_.NextRowNumber();
    if (hasR && !ParseXmlCount(r, number)) return false;
    place_.StartRow(number);
    if (!empty) where_ = Where::kRow;
    return true;
  }
  if (where_ == Where::kRow && name == "c") {
    cellRow_ = place_.Row();
    cellCol_ = place_.NextColumn();
    if (hasR && !ParseCellReference(r, cellRow_, cellCol_)) return false;
    place_.StartCell(cellCol_, hasR);
    type_.assign(t);
    value_.clear();
    hasValue_ = false;
    if (empty) return StoreValue();
    where_ = Where::kCell;
    return true;
  }
  if (where_ == Where::kCell && name == "v" && count == 0) {
    hasValue_ = true;
    where_ = empty ? Where::kCellValued : Where::kValue;
    return true;
  }
  return false;
}

bool SheetBodyScanner::StoreValue() {
  CellXml cell;
  cell.type = type_;
  cell.value = value_;
  cell.hasValue = hasValue_;
  StoreCell(sheet_, cellRow_, cellCol_, cell);
  return true;
}

}  // namespace corvan::automation
