#include "BiffStream.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "BiffStrings.h"

namespace corvan::automation {

namespace {

// Record types read here.
enum : uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kWindow1 = 0x003D,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kMulBlank = 0x00BE,
  kRString = 0x00D6,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kBlank = 0x0201,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kBof = 0x0809,
};

enum : uint16_t {
  kBiff5 = 0x0500,
  kBiff8 = 0x0600,
  kGlobalsSubstream = 0x0005,
  kWorksheetSubstream = 0x0010,
};

[[noreturn]] void Damaged(const std::string& what) {
  throw WorkbookFileError("The file is not a readable workbook: " + what);
}

uint16_t U16(std::span<const uint8_t> d, size_t at) { return uint16_t(d[at] | (d[at + 1] << 8)); }

uint32_t U32(std::span<const uint8_t> d, size_t at) {
  return uint32_t(U16(d, at)) | (uint32_t(U16(d, at + 2)) << 16);
}

double F64(std::span<const uint8_t> d, size_t at) {
  uint64_t bits = uint64_t(U32(d, at)) | (uint64_t(U32(d, at + 4)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The RK form of a number: 30 bits of either a signed integer or the high
// bits of a double, optionally to be divided by 100.
double RkValue(uint32_t rk) {
  double value;
  if (rk & 0x02) {
    value = double(int32_t(rk) >> 2);
  } else {
    uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100.0 : value;
}

struct Record {
  uint16_t type;
  std::span<const uint8_t> data;
  size_t next;  // offset of the record after this one
};

// The record at offset, or nullopt when the stream ends there or the
// record's length runs past the stream's end.
std::optional<Record> RecordAt(std::span<const uint8_t> stream, size_t offset) {
  if (offset > stream.size() || stream.size() - offset < 4) return std::nullopt;
  const uint16_t type = U16(stream, offset);
  const uint16_t length = U16(stream, offset + 2);
  if (stream.size() - offset - 4 < length) return std::nullopt;
  return Record{type, stream.subspan(offset + 4, length), offset + 4 + length};
}

// The data of the record at offset and of every CONTINUE right after it.
std::vector<std::span<const uint8_t>> WithContinues(std::span<const uint8_t> stream,
                                                    const Record& first) {
  std::vector<std::span<const uint8_t>> parts{first.data};
  size_t at = first.next;
  while (auto r = RecordAt(stream, at)) {
    if (r->type != kContinue) break;
    parts.push_back(r->data);
    at = r->next;
  }
  return parts;
}

struct Globals {
  uint16_t version = 0;
  uint16_t codePage = 1252;
  std::vector<uint32_t> sheetOffsets;  // in BOUNDSHEET order
  std::optional<uint16_t> activeTab;
  std::vector<std::string> sharedStrings;
};

void ReadSharedStrings(std::span<const uint8_t> stream, const Record& sst, Globals& g) {
  ContinuedData data(WithContinues(stream, sst));
  data.Skip(4);  // total references
  const uint32_t unique = data.U32();
  // The count is the file's claim; the strings themselves are bounded by
  // the bytes they occupy, so growth follows what is really there.
  for (uint32_t i = 0; i < unique && !data.AtEnd(); ++i) {
    g.sharedStrings.push_back(data.UnicodeString(2, true));
  }
}

Globals ReadGlobals(std::span<const uint8_t> stream) {
  auto bof = RecordAt(stream, 0);
  if (!bof || bof->type != kBof || bof->data.size() < 4) Damaged("no workbook header");
  Globals g;
  g.version = U16(bof->data, 0);
  if (g.version != kBiff8 && g.version != kBiff5) Damaged("unsupported BIFF version");
  if (U16(bof->data, 2) != kGlobalsSubstream) Damaged("no workbook globals");

  size_t at = bof->next;
  for (;;) {
    auto r = RecordAt(stream, at);
    if (!r) Damaged("the workbook globals are truncated");
    at = r->next;
    switch (r->type) {
      case kEof:
        return g;
      case kFilePass:
        throw WorkbookFileError("The workbook is protected by a password");
      case kCodePage:
        if (r->data.size() >= 2) g.codePage = U16(r->data, 0);
        break;
      case kBoundSheet:
        if (r->data.size() < 6) Damaged("short sheet entry");
        g.sheetOffsets.push_back(U32(r->data, 0));
        break;
      case kWindow1:
        if (!g.activeTab && r->data.size() >= 12) g.activeTab = U16(r->data, 10);
        break;
      case kSst:
        // A workbook has one table; a second one in a damaged file is
        // ignored rather than read again.
        if (g.version == kBiff8 && g.sharedStrings.empty()) ReadSharedStrings(stream, *r, g);
        break;
      default:
        break;
    }
  }
}

// Reads the cell records of one worksheet substream into sheet.
class SheetReader {
 public:
  SheetReader(std::span<const uint8_t> stream, const Globals& g, SheetData& sheet)
      : stream_(stream), g_(g), sheet_(sheet) {}

  void Cell(const Record& r) {
    const auto d = r.data;
    switch (r.type) {
      case kNumber:
        Need(d, 14);
        sheet_.AddNumber(Row(d), Col(d), F64(d, 6));
        break;
      case kRk:
        Need(d, 10);
        sheet_.AddNumber(Row(d), Col(d), RkValue(U32(d, 6)));
        break;
      case kMulRk: {
        // Row, first column, then one (format, RK) pair of 6 bytes per
        // column, then the last column in 2 bytes.
        Need(d, 12);
        const uint32_t row = U16(d, 0), first = U16(d, 2);
        const size_t count = (d.size() - 6) / 6;
        for (size_t k = 0; k < count; ++k) {
          sheet_.AddNumber(row, first + uint32_t(k), RkValue(U32(d, 4 + 6 * k + 2)));
        }
        break;
      }
      case kLabelSst: {
        Need(d, 10);
        const uint32_t index = U32(d, 6);
        if (index >= sheet_.SharedStringCount()) Damaged("shared string index out of range");
        sheet_.AddSharedString(Row(d), Col(d), index);
        break;
      }
      case kLabel:
      case kRString:
        Need(d, 8);
        sheet_.AddString(Row(d), Col(d), ByteCountedString(r, 6));
        break;
      case kBoolErr:
        Need(d, 8);
        if (d[7]) {
          sheet_.AddError(Row(d), Col(d), ErrorCode{kSheetErrorBase + d[6]});
        } else {
          sheet_.AddBool(Row(d), Col(d), d[6] != 0);
        }
        break;
      case kFormula:
        Formula(d);
        break;
      case kString:
        if (pendingString_) {
          sheet_.AddString(pendingString_->first, pendingString_->second, ByteCountedString(r, 0));
          pendingString_.reset();
        }
        break;
      case kBlank:
        Need(d, 6);
        sheet_.AddBlanks(Row(d), Col(d), Col(d));
        break;
      case kMulBlank:
        Need(d, 8);
        // As for MULRK, the columns follow from the record's length; the
        // last-column field at its end is not trusted over it.
        sheet_.AddBlanks(Row(d), Col(d), Col(d) + uint32_t(d.size() - 6) / 2 - 1);
        break;
      default:
        break;
    }
  }

 private:
  static void Need(std::span<const uint8_t> d, size_t size) {
    if (d.size() < size) Damaged("short cell record");
  }

  static uint32_t Row(std::span<const uint8_t> d) { return U16(d, 0); }
  static uint32_t Col(std::span<const uint8_t> d) { return U16(d, 2); }

  // The cached result of a formula.  A string result follows in a STRING
  // record; until it comes the cell holds an empty string.
  void Formula(std::span<const uint8_t> d) {
    Need(d, 20);
    pendingString_.reset();
    if (U16(d, 12) != 0xFFFF) {
      sheet_.AddNumber(Row(d), Col(d), F64(d, 6));
      return;
    }
    switch (d[6]) {
      case 0:
        sheet_.AddString(Row(d), Col(d), std::string());
        pendingString_ = {Row(d), Col(d)};
        break;
      case 1:
        sheet_.AddBool(Row(d), Col(d), d[8] != 0);
        break;
      case 2:
        sheet_.AddError(Row(d), Col(d), ErrorCode{kSheetErrorBase + d[8]});
        break;
      default:  // 3: the empty string
        sheet_.AddString(Row(d), Col(d), std::string());
        break;
    }
  }

  // The string of a LABEL, RSTRING or STRING record at offset: in BIFF8 a
  // Unicode string with a two-byte length (running on into CONTINUE
  // records), in BIFF5 a two-byte length and bytes in the code page.
  std::string ByteCountedString(const Record& r, size_t offset) {
    if (g_.version == kBiff8) {
      auto parts = WithContinues(stream_, r);
      parts[0] = parts[0].subspan(offset);
      ContinuedData data(std::move(parts));
      return data.UnicodeString(2, false);
    }
    const auto d = r.data;
    if (d.size() < offset + 2) Damaged("short string");
    const uint16_t length = U16(d, offset);
    if (d.size() - offset - 2 < length) Damaged("short string");
    return Utf8FromCodePage(d.subspan(offset + 2, length), g_.codePage);
  }

  std::span<const uint8_t> stream_;
  const Globals& g_;
  SheetData& sheet_;
  std::optional<std::pair<uint32_t, uint32_t>> pendingString_;
};

// Reads the worksheet substream that starts at offset.  Returns false when
// the substream is not a worksheet.
bool ReadSheet(std::span<const uint8_t> stream, uint32_t offset, const Globals& g,
               SheetData& sheet) {
  auto bof = RecordAt(stream, offset);
  if (!bof || bof->type != kBof || bof->data.size() < 4) Damaged("no sheet at its offset");
  if (U16(bof->data, 2) != kWorksheetSubstream) return false;

  SheetReader reader(stream, g, sheet);
  // Charts embedded in the sheet come as nested substreams with their own
  // BOF and EOF; their records are not cells of the sheet.
  int depth = 1;
  size_t at = bof->next;
  while (depth > 0) {
    auto r = RecordAt(stream, at);
    if (!r) Damaged("the sheet is truncated");
    at = r->next;
    if (r->type == kBof) {
      ++depth;
    } else if (r->type == kEof) {
      --depth;
    } else if (depth == 1) {
      reader.Cell(*r);
    }
  }
  return true;
}

}  // namespace

WorkbookContents ParseWorkbookStream(std::span<const uint8_t> stream) {
  Globals g = ReadGlobals(stream);
  if (g.sheetOffsets.empty()) Damaged("no sheets");
  const uint16_t active = g.activeTab.value_or(0);
  if (active >= g.sheetOffsets.size()) Damaged("the active sheet does not exist");

  WorkbookContents contents;
  contents.activeSheet.SetSharedStrings(std::move(g.sharedStrings));
  contents.activeIsWorksheet = ReadSheet(stream, g.sheetOffsets[active], g, contents.activeSheet);
  contents.activeSheet.Finish();
  return contents;
}

}  // namespace corvan::automation
