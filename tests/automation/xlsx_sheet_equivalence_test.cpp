// The worksheet reader against the reader it replaced (tests/oracles): on
// the sheets of every fixture workbook and fuzz seed, and on random sheets
// of every cell form a package may hold, both record the same cells or
// fail with the same message; on damaged sheets both fail.
#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GsfSupport.h"
#include "RandomSheet.h"
#include "WorkbookContents.h"
#include "XlsxBuilder.h"
#include "XlsxSheet.h"
#include "XlsxSheetReference.h"

namespace {

using corvan::automation::GPtr;
using corvan::automation::SheetData;
using corvan::automation::WorkbookFileError;
using namespace corvan::testing::xlsx;
namespace fs = std::filesystem;

using Reader = std::function<void(GsfInput*, SheetData&)>;

// What a reader made of a part: the message it failed with, or the used
// range and every value in it.
struct Result {
  std::optional<std::string> failure;
  std::vector<std::string> cells;
  bool operator==(const Result&) const = default;
};

Result ReadWith(const Reader& read, GsfInput* part) {
  Result result;
  SheetData sheet;
  sheet.SetSharedStrings({"first", "second", "3.5"});
  try {
    gsf_input_seek(part, 0, G_SEEK_SET);
    read(part, sheet);
    sheet.Finish();
  } catch (const WorkbookFileError& e) {
    result.failure = e.what();
    return result;
  }
  result.cells.push_back(
      std::to_string(sheet.FirstUsedRow()) + " " + std::to_string(sheet.UsedRowCount()) + " " +
      std::to_string(sheet.FirstUsedColumn()) + " " + std::to_string(sheet.UsedColumnCount()));
  const uint64_t area = uint64_t(sheet.UsedRowCount()) * sheet.UsedColumnCount();
  for (uint32_t r = 0; r < sheet.UsedRowCount() && area <= 200000; ++r) {
    for (uint32_t c = 0; c < sheet.UsedColumnCount(); ++c) {
      const auto value =
          sheet.ValueAt(sheet.FirstUsedRow() - 1 + r, sheet.FirstUsedColumn() - 1 + c);
      result.cells.push_back(corvan::automation::Describe(value));
    }
  }
  return result;
}

Result New(GsfInput* part) { return ReadWith(corvan::automation::ReadWorksheet, part); }
Result Old(GsfInput* part) { return ReadWith(corvan::oracles::ReadWorksheetReference, part); }

GPtr<GsfInput> Memory(const std::string& bytes) {
  return GPtr<GsfInput>(
      gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), FALSE));
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every part under xl/worksheets of the package at path.
void ForEachSheet(const fs::path& path, const std::function<void(GsfInput*)>& f) {
  corvan::automation::InitGsf();
  corvan::automation::QuietGsfLog quiet;
  GError* error = nullptr;
  GPtr<GsfInput> file(gsf_input_stdio_new(path.c_str(), &error));
  if (error) g_error_free(error);
  ASSERT_TRUE(file) << path;
  GPtr<GsfInfile> zip(gsf_infile_zip_new(file.get(), &error));
  if (error) g_error_free(error);
  if (!zip) return;  // the fixtures that are no package
  GPtr<GsfInput> xl(gsf_infile_child_by_name(zip.get(), "xl"));
  if (!xl) return;  // a package of no workbook
  GPtr<GsfInput> sheets(gsf_infile_child_by_name(GSF_INFILE(xl.get()), "worksheets"));
  ASSERT_TRUE(sheets) << path;
  GsfInfile* folder = GSF_INFILE(sheets.get());
  for (int i = 0; i < gsf_infile_num_children(folder); ++i) {
    GPtr<GsfInput> part(gsf_infile_child_by_index(folder, i));
    // A zip's entries are all folders to GObject; a file has no children.
    if (part && gsf_infile_num_children(GSF_INFILE(part.get())) < 0) f(part.get());
  }
}

TEST(XlsxSheetEquivalence, FixtureSheetsAndSeedsReadAlike) {
  int sheets = 0;
  for (const auto& entry : fs::directory_iterator(CORVAN_XLSX_FIXTURES)) {
    if (entry.path().extension() != ".xlsx") continue;
    ForEachSheet(entry.path(), [&](GsfInput* part) {
      SCOPED_TRACE(entry.path().filename().string());
      const Result old = Old(part);
      EXPECT_EQ(New(part), old);
      ++sheets;
    });
  }
  EXPECT_GT(sheets, 30);
  for (const auto& entry : fs::directory_iterator(CORVAN_XLSX_SEEDS)) {
    if (entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = Slurp(entry.path());
    const GPtr<GsfInput> part = Memory(text);
    const Result old = Old(part.get());
    EXPECT_EQ(New(part.get()), old);
  }
}

// Random sheets of every form a cell takes: with and without references,
// of each type, formulas with and without a cached value, text in CDATA
// and entity references, comments, phonetic guides, elements the reader
// does not know, prefixes bound and unbound, sparse rows.  A plain sheet
// has only the forms a program writes a big sheet of values in, which the
// reader scans without its XML parser.
class SheetMaker : private Dice {
 public:
  SheetMaker(uint32_t seed, bool plain) : Dice(seed), plain_(plain) {}

  std::string Sheet(int rows) {
    const bool prefixedData = !plain_ && Chance(4);
    std::string xml = Pick({"", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"});
    xml += std::string("<worksheet xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\" xmlns:x=\"" +
           kMain + "\">" + Pick({"", "<dimension ref=\"A1:C9\"/>"}) +
           (prefixedData ? "<x:sheetData>" : "<sheetData>");
    uint32_t row = 0;
    for (int r = 0; r < rows; ++r) {
      row += 1 + (Chance(4) ? Below(50) : 0);
      xml += Chance(6) ? "<row>"
                       : "<row r=\"" + std::to_string(row) + "\"" +
                             Pick({"", " spans=\"1:3\"", " x:ht=\"15\""}) + ">";
      uint32_t col = 0;
      const int cells = int(Below(6));
      for (int c = 0; c < cells; ++c) {
        col += 1 + (Chance(5) ? Below(20) : 0);
        xml += Cell(row, col);
      }
      if (!plain_ && Chance(12))
        xml += Pick({"<!-- a note -->", "<extLst><c><v>1</v></c></extLst>"});
      xml += "</row>" + std::string(Chance(5) ? "\n  " : "");
    }
    xml += prefixedData ? "</x:sheetData>" : "</sheetData>";
    return xml + "<pageMargins left=\"0.7\"/></worksheet>";
  }

 private:
  std::string Number() {
    switch (Below(8)) {
      case 0:
        return std::to_string(int(Below(2000)) - 1000);
      case 1:
        return std::to_string(Below(100000) * 0.001);
      case 2:
        return "1.5E-3";
      case 3:
        return " 42 ";
      case 4:
        return "+7";
      case 5:
        return plain_ ? "2.5" : "<![CDATA[2.5]]>";
      case 6:
        return plain_ ? "\t1.25\n" : "1&#46;25";
      default:
        return std::to_string(double(Below(1u << 30)) / 7.0);
    }
  }

  std::string Value(const std::string& type) {
    if (type == "s") return Pick({"0", "1", "2", " 1 "});
    if (type == "str")
      return plain_ ? Pick({"text", " a b ", ""}) : Pick({"text", " a &amp; b ", "", "x_x000D_y"});
    if (type == "b") return Pick({"1", "0", "true", "false"});
    if (type == "e") return Pick({"#DIV/0!", "#N/A", "#REF!", " #NUM! "});
    if (type == "d") return Pick({"2024-01-15", "1900-02-28T12:00", "1899-12-31T06:00:00.5"});
    return Number();
  }

  std::string Cell(uint32_t row, uint32_t col) {
    const std::string type = Pick({"", "n", "s", "str", "b", "e", "d", "inlineStr", "n", ""});
    if (plain_) return PlainCell(row, col, type);
    std::string xml = Pick({"<c", "<c", "<c", "<x:c"});
    const bool prefixed = xml == "<x:c";
    if (!Chance(5)) xml += " r=\"" + ColumnLetters(col) + std::to_string(row) + "\"";
    if (Chance(7)) xml += " s=\"1\"";
    if (!type.empty()) xml += " t=\"" + type + "\"";
    const std::string close = prefixed ? "</x:c>" : "</c>";
    switch (Below(10)) {
      case 0:
        return xml + "/>";
      case 1:
        return xml + "><f>SUM(A1:A2)</f>" + close;
      case 2:
        return xml + "><f>1+1</f><v>" + Value(type) + "</v>" + close;
      case 3:
        return xml + "><is><r><t>in</t></r><rPh><t>guide</t></rPh><r><t xml:space=\"preserve\">" +
               " line_x000A_</t></r></is>" + close;
      case 4:
        return xml + "><is><t>" + Value("str") + "</t></is>" + close;
      case 5:
        return xml + "><v>" + Value(type) + "</v><extLst><v>9</v></extLst>" + close;
      case 6:
        return xml + "><x:v>" + Value(type) + "</x:v>" + close;
      case 7:
        return xml + "><q:v>" + Value(type) + "</q:v>" + close;  // q is bound to nothing
      default:
        return xml + "><v>" + Value(type) + "</v>" + close;
    }
  }

  // Now and then one cell the scanner must leave to the parser, as a
  // byte-by-byte reading of it would record something else.
  std::string PlainCell(uint32_t row, uint32_t col, const std::string& type) {
    if (Chance(40)) {
      return Pick({"<c t=\"str\"><v>a&amp;b</v></c>", "<c x:r=\"B3\"><v>1</v></c>",
                   "<c xmlns:t=\"s\"><v>1</v></c>", "<c t=\"str\"><v>a\r\nb</v></c>",
                   "<c t=\"str\"><v><![CDATA[x]]></v></c>", "<c t=\"str\"><v>\xc3\xa9</v></c>",
                   "<c><v>1</v><!-- n --></c>", "<c r=\"A&#49;\"><v>2</v></c>",
                   "<c t=\"str\"><v>a]]b</v></c>", "<c t=\"str\"><v>a<x/>b</v></c>",
                   "<c t=\"str\" t=\"n\"><v>1</v></c>", "<c><v>1</v><v>2</v></c>",
                   "<c t=\"str\"><v>x</v>y</c>", "<x:c><v>3</v></x:c>"});
    }
    std::string xml = "<c";
    if (!Chance(5)) xml += " r=\"" + ColumnLetters(col) + std::to_string(row) + "\"";
    if (Chance(7)) xml += Pick({" s=\"1\"", " s='2'"});
    if (!type.empty() && type != "inlineStr") xml += " t=\"" + type + "\"";
    if (Chance(6)) return xml + Pick({"/>", " />"});
    return xml + "><v>" + Value(type) + "</v>" + Pick({"</c>", "</c >", "</c>\n"});
  }

  bool plain_;
};

TEST(XlsxSheetEquivalence, RandomSheetsReadAlike) {
  int loaded = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SheetMaker maker(seed, seed % 2 == 0);
    const std::string xml = maker.Sheet(int(seed % 40));
    SCOPED_TRACE(xml);
    const GPtr<GsfInput> part = Memory(xml);
    const Result old = Old(part.get());
    ASSERT_EQ(New(part.get()), old);
    if (!old.failure) ++loaded;
  }
  // Most fail on one of their cells; enough load to compare whole sheets.
  EXPECT_GT(loaded, 100);
}

// The scanner takes over only where the parser leaves the part's bytes as
// they are; in another encoding the parser reads it all.
TEST(XlsxSheetEquivalence, SheetsInOtherEncodingsReadAlike) {
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"str\"><v>caf\xe9</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>4</v></c></row>";
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + SheetXml(rows);
  std::string utf16 = "\xff\xfe";
  for (const char c : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + SheetXml(NumberRows(3))) {
    if (c) utf16 += std::string{c, '\0'};
  }
  const std::string utf8 = "\xef\xbb\xbf" + SheetXml(NumberRows(3));
  for (const std::string& xml : {latin1, utf16, utf8}) {
    const GPtr<GsfInput> part = Memory(xml);
    const Result old = Old(part.get());
    EXPECT_FALSE(old.failure) << *old.failure;
    EXPECT_EQ(New(part.get()), old);
  }
}

// Damage inside the sheet's data: cut short, or a byte changed.  Both fail,
// wherever the damage lies; past the end of the data both stop reading
// before it, the old reader a few hundred bytes after, so damage there is
// no test of either.
TEST(XlsxSheetEquivalence, DamagedSheetsFailAlike) {
  std::mt19937 random(7);
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SheetMaker maker(seed + 1000, seed % 4 < 2);
    std::string xml = maker.Sheet(30);
    const size_t end = xml.rfind("sheetData>");
    std::uniform_int_distribution<size_t> at(0, end - 16);
    if (seed % 2) {
      xml.resize(at(random));
    } else {
      xml[at(random)] = "<>&\"'\x01\xff/ ="[seed % 11];
    }
    SCOPED_TRACE(xml);
    const GPtr<GsfInput> part = Memory(xml);
    const Result old = Old(part.get());
    const Result fresh = New(part.get());
    EXPECT_EQ(fresh.failure.has_value(), old.failure.has_value());
    if (!old.failure) {
      EXPECT_EQ(fresh, old);
    }
  }
}

// A sheet of many pieces, inflated on the reader's second thread: read
// alike whole, when a formula in its last row makes the reader start
// again without its scanner, and failing alike where its deflate stream is
// damaged.
std::string PlainRows(int rows) {
  std::string xml;
  for (int r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"n\"><v>" + n + ".5</v></c><c r=\"B" + n +
           "\" t=\"s\"><v>" + std::to_string(r % 3) + "</v></c></row>";
  }
  return xml;
}

void ExpectDeflatedAlike(const std::string& sheet) {
  ASSERT_GT(sheet.size(), size_t(2) << 20);
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  Bytes deflated(deflateBound(&z, uLong(sheet.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sheet.data()));
  z.avail_in = uInt(sheet.size());
  z.next_out = deflated.data();
  z.avail_out = uInt(deflated.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  deflated.resize(deflated.size() - z.avail_out);
  deflateEnd(&z);

  for (const bool damaged : {false, true}) {
    ZipEntry entry{"xl/worksheets/sheet1.xml", deflated, true,
                   Crc(Bytes(sheet.begin(), sheet.end())), uint32_t(sheet.size())};
    if (damaged) {
      for (size_t i = entry.data.size() / 2; i < entry.data.size() / 2 + 64; ++i)
        entry.data[i] = 0xff;
    }
    const Bytes zip = Zip({entry});
    const fs::path path = fs::temp_directory_path() / "corvan_equivalence_sheet.xlsx";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), std::streamsize(zip.size()));
    int read = 0;
    ForEachSheet(path, [&](GsfInput* part) {
      const Result old = Old(part);
      EXPECT_EQ(old.failure.has_value(), damaged);
      EXPECT_EQ(New(part), old);
      ++read;
    });
    fs::remove(path);
    EXPECT_EQ(read, 1);
  }
}

TEST(XlsxSheetEquivalence, LargeDeflatedSheetsReadAlike) {
  const std::string rows = PlainRows(40000);
  for (const std::string& sheet :
       {SheetXml(rows), SheetXml(rows + "<row><c><f>A1</f><v>2</v></c></row>")}) {
    SCOPED_TRACE(sheet.substr(sheet.size() - 80));
    ExpectDeflatedAlike(sheet);
  }
}

}  // namespace
