#include "SheetBodyScannerReference.h"

#include <cstring>
#include <string_view>

#include "WorkbookContents.h"
#include "XmlPartReader.h"

namespace corvan::oracles {

using automation::CellXml;
using automation::ParseCellReference;
using automation::ParseXmlCount;
using automation::StoreCell;
using automation::WorkbookFileError;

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

}  // namespace

SheetBodyScannerReference::Step SheetBodyScannerReference::Scan(std::span<const char> bytes) {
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

SheetBodyScannerReference::Step SheetBodyScannerReference::ScanPart(const char* begin,
                                                                    const char* end, size_t& used) {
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

bool SheetBodyScannerReference::Tag(const char* p, const char* end, bool& done) {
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

bool SheetBodyScannerReference::EndTag(std::string_view name, bool& done) {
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

bool SheetBodyScannerReference::StartTag(std::string_view name, const char* p, const char* end,
                                         bool empty) {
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

bool SheetBodyScannerReference::StoreValue() {
  CellXml cell;
  cell.type = type_;
  cell.value = value_;
  cell.hasValue = hasValue_;
  StoreCell(sheet_, cellRow_, cellCol_, cell);
  return true;
}

}  // namespace corvan::oracles
