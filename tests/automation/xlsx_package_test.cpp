// .xlsx packages built part by part: what the reader makes of the parts no
// writer of the fixtures produces (phonetic guides, escaped characters,
// cells and rows without references, relationships in every form a package
// may give them), and of
// packages built to harm: counts and row numbers of 2^31, zip bombs, a DTD
// that expands, an encrypted package.  The hostile ones go through the open
// command with the built-in workbook server, as the window opens a workbook,
// and must load what is really there or end as a damaged file does, without
// a crash or memory taken on the file's word.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "CompoundBuilder.h"
#include "ExcelWorkbookReader.h"
#include "HostileFiles.h"
#include "ServerFactory.h"
#include "XlsxBuilder.h"
#include "XlsxFile.h"

namespace {

using namespace corvan::testing::xlsx;
using corvan::automation::AutoRef;
using corvan::automation::ErrorCode;
using corvan::automation::kSheetErrorBase;
using corvan::automation::ReadXlsxBytes;
using corvan::automation::Variant;
using corvan::automation::WorkbookContents;
using corvan::automation::WorkbookFileError;
using corvan::testing::HostileCase;
using corvan::testing::Outcome;
namespace fs = std::filesystem;

WorkbookContents Read(const Bytes& file) { return ReadXlsxBytes(file); }

TEST(XlsxPackage, SharedStringsJoinTheirRunsWithoutPhoneticGuidesAndDecodeEscapes) {
  const std::string strings = SharedStringsXml(
      "<si><r><t>1</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">2.5 </t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh></si>"
      "<si><t>a_x000D_b_x005F_x0041_</t></si><si/>");
  const WorkbookContents book = Read(Package(
      SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
               "<c r=\"C1\" t=\"s\"><v>2</v></c></row>"),
      strings));
  EXPECT_EQ(book.activeSheet.ValueAt(0, 0), Variant("12.5 "));
  EXPECT_EQ(book.activeSheet.ValueAt(0, 1), Variant("a\rb_x0041_"));
  EXPECT_EQ(book.activeSheet.ValueAt(0, 2), Variant(""));
}

TEST(XlsxPackage, CellsAndRowsWithoutReferencesFollowTheOneBefore) {
  const WorkbookContents book = Read(
      Package(SheetXml("<row><c><v>1</v></c><c><v>2</v></c></row>"
                       "<row><c t=\"inlineStr\"><is><r><t>x</t></r><r><t>y</t></r></is></c></row>"
                       "<row r=\"5\"><c s=\"1\"/><c r=\"D5\"><v>4</v></c><c><v>5</v></c></row>"
                       "<row><c><v>6</v></c></row>")));
  const auto& sheet = book.activeSheet;
  EXPECT_EQ(sheet.ValueAt(0, 0), Variant(1.0));
  EXPECT_EQ(sheet.ValueAt(0, 1), Variant(2.0));
  EXPECT_EQ(sheet.ValueAt(1, 0), Variant("xy"));
  EXPECT_EQ(sheet.ValueAt(4, 0), Variant());
  EXPECT_EQ(sheet.ValueAt(4, 3), Variant(4.0));
  EXPECT_EQ(sheet.ValueAt(4, 4), Variant(5.0));
  EXPECT_EQ(sheet.ValueAt(5, 0), Variant(6.0));
  EXPECT_EQ(sheet.UsedRowCount(), 6u);
  EXPECT_EQ(sheet.UsedColumnCount(), 5u);
}

TEST(XlsxPackage, EachCellTypeGivesItsValueAndAFormulaItsCachedResult) {
  const WorkbookContents book = Read(Package(
      SheetXml("<row r=\"2\"><c r=\"B2\" t=\"b\"><v>1</v></c><c r=\"C2\" t=\"b\"><v>0</v></c>"
               "<c r=\"D2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"E2\" t=\"e\"><v>#N/A</v></c>"
               "<c r=\"F2\" t=\"str\"><f>\"a\"</f><v> a </v></c><c r=\"G2\"><f>1+2</f><v>3</v></c>"
               "<c r=\"H2\"><v>-1.5E-3</v></c><c r=\"I2\"><f>A1</f></c><c r=\"J2\" t=\"n\"><v/></c>"
               "<c r=\"K2\" t=\"d\"><v>2024-01-15</v></c></row>")));
  const auto& s = book.activeSheet;
  EXPECT_EQ(s.ValueAt(1, 1), Variant(true));
  EXPECT_EQ(s.ValueAt(1, 2), Variant(false));
  EXPECT_EQ(s.ValueAt(1, 3), Variant(ErrorCode{kSheetErrorBase + 7}));
  EXPECT_EQ(s.ValueAt(1, 4), Variant(ErrorCode{kSheetErrorBase + 42}));
  EXPECT_EQ(s.ValueAt(1, 5), Variant(" a "));
  EXPECT_EQ(s.ValueAt(1, 6), Variant(3.0));
  EXPECT_EQ(s.ValueAt(1, 7), Variant(-1.5e-3));
  EXPECT_EQ(s.ValueAt(1, 8), Variant());  // a formula never calculated
  EXPECT_EQ(s.ValueAt(1, 9), Variant());
  EXPECT_EQ(s.ValueAt(1, 10), Variant(45306.0));  // the date's serial number
  // Used from B2 to K2, the empty cells I2 and J2 included.
  EXPECT_EQ(s.FirstUsedRow(), 2u);
  EXPECT_EQ(s.FirstUsedColumn(), 2u);
  EXPECT_EQ(s.UsedColumnCount(), 10u);
}

// Relationship targets may be relative to the workbook's folder, climb out
// of it, or start from the package; part names match without regard to
// case; the sheet order is the workbook's, not the relationships'.
TEST(XlsxPackage, FindsTheActiveSheetThroughItsRelationshipInAnyForm) {
  const std::string rels =
      Relationships(Relationship("rId2", "worksheet", "../xl/sheets/./second.xml") +
                    Relationship("rId1", "worksheet", "/xl/worksheets/sheet1.xml") +
                    Relationship("rId3", "sharedStrings", "SharedStrings.xml"));
  const std::vector<ZipEntry> entries = {
      Stored("_rels/.rels",
             Relationships(Relationship("rId1", "officeDocument", "/xl/workbook.xml"))),
      Stored("xl/workbook.xml", WorkbookXml(2, 1)),
      Stored("xl/_rels/workbook.xml.rels", rels),
      Stored("xl/worksheets/sheet1.xml", SheetXml(NumberRows(3))),
      Stored("xl/Sheets/Second.xml",
             SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")),
      Stored("xl/sharedstrings.xml", SharedStringsXml("<si><t>second</t></si>")),
  };
  const WorkbookContents book = Read(Zip(entries));
  ASSERT_TRUE(book.activeIsWorksheet);
  EXPECT_EQ(book.activeSheet.ValueAt(0, 0), Variant("second"));
  EXPECT_EQ(book.activeSheet.UsedRowCount(), 1u);
}

TEST(XlsxPackage, AnActiveChartSheetHasNoCells) {
  std::vector<ZipEntry> entries = PackageEntries(SheetXml(NumberRows(3)));
  entries = Replace(
      entries, Stored("xl/_rels/workbook.xml.rels",
                      Relationships(Relationship("rId1", "chartsheet", "chartsheets/sheet1.xml"))));
  EXPECT_FALSE(Read(Zip(entries)).activeIsWorksheet);
}

// A deflate stream inflating to header followed by copies copies of unit,
// and the CRC and size of what it inflates to.  Each piece is compressed
// alone and flushed to a byte boundary, so that its compressed bytes can
// be repeated: a few megabytes inflate to gigabytes.
ZipEntry Bomb(const std::string& name, const std::string& header, const std::string& unit,
              uint32_t copies) {
  auto deflatePiece = [](const std::string& text) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, uLong(text.size())) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
  };
  ZipEntry entry{name, deflatePiece(header), true, 0, 0};
  const Bytes piece = deflatePiece(unit);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), uInt(header.size()));
  const uLong unitCrc = crc32(0, reinterpret_cast<const Bytef*>(unit.data()), uInt(unit.size()));
  uint64_t size = header.size();
  for (uint32_t i = 0; i < copies; ++i) {
    entry.data.insert(entry.data.end(), piece.begin(), piece.end());
    crc = crc32_combine(crc, unitCrc, z_off_t(unit.size()));
    size += unit.size();
  }
  entry.data.push_back(0x03);  // the last block: empty, fixed codes
  entry.data.push_back(0x00);
  entry.crc = uint32_t(crc);
  entry.declaredSize = uint32_t(size);
  return entry;
}

std::vector<HostileCase> Cases() {
  const std::string rows = NumberRows(3);
  auto sheetWith = [&](const std::string& more) { return Package(SheetXml(rows + more)); };
  auto withWorkbook = [&](const std::string& workbook) {
    return Zip(Replace(PackageEntries(SheetXml(rows)), Stored("xl/workbook.xml", workbook)));
  };
  auto withWorkbookRels = [&](const std::string& target) {
    return Zip(Replace(PackageEntries(SheetXml(rows)),
                       Stored("xl/_rels/workbook.xml.rels",
                              Relationships(Relationship("rId1", "worksheet", target)))));
  };
  const std::string oneString = "<si><t>7</t></si>";
  const std::string megabyteOfRows = [] {
    std::string unit;
    while (unit.size() < (1u << 20)) unit += "<row/>";
    return unit;
  }();
  const std::string sheetStart = std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>";
  // Three gigabytes of empty rows, declared as what they are.
  const ZipEntry honestBomb = Bomb("xl/worksheets/sheet1.xml", sheetStart, megabyteOfRows, 3072);
  // The same, declaring a kilobyte: the part ends where its declaration
  // does, in the middle of the XML.
  ZipEntry lyingBomb = honestBomb;
  lyingBomb.declaredSize = 1024;
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>" +
      SheetXml(rows + "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>&d;</t></is></c></row>");
  const Bytes encrypted = corvan::testing::CompoundFile(
      {{"EncryptionInfo", Bytes(64, 4)}, {"EncryptedPackage", Package(SheetXml(rows))}});

  return {
      {"a well-formed package", Package(SheetXml(rows)), Outcome::kLoads, 3},
      {"a shared string table claiming 2^31 strings",
       Package(SheetXml(rows), SharedStringsXml(oneString, "2147483648")), Outcome::kLoads, 3},
      {"a shared string table claiming 2^32 + 1 strings",
       Package(SheetXml(rows), SharedStringsXml(oneString, "4294967297")), Outcome::kLoads, 3},
      {"a dimension claiming the whole sheet",
       Package(std::string("<worksheet xmlns=\"") + kMain +
               "\"><dimension ref=\"A1:XFD1048576\"/><sheetData>" + rows +
               "</sheetData></worksheet>"),
       Outcome::kLoads, 3},
      {"a cell in the last row of the sheet",
       sheetWith("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"), Outcome::kLoads,
       1048576},
      {"a row number of 2^31", sheetWith("<row r=\"2147483648\"><c><v>1</v></c></row>"),
       Outcome::kDamaged},
      {"a row number of 2^32 + 1", sheetWith("<row r=\"4294967297\"><c><v>1</v></c></row>"),
       Outcome::kDamaged},
      {"a row number past the sheet", sheetWith("<row r=\"1048577\"/>"), Outcome::kDamaged},
      {"a row number of 0", sheetWith("<row r=\"0\"/>"), Outcome::kDamaged},
      {"a cell reference of row 2^31", sheetWith("<row><c r=\"A2147483648\"><v>1</v></c></row>"),
       Outcome::kDamaged},
      {"a cell reference past the last column", sheetWith("<row><c r=\"XFE4\"><v>1</v></c></row>"),
       Outcome::kDamaged},
      {"a cell without a reference past the last column",
       sheetWith("<row r=\"4\"><c r=\"XFD4\"/><c><v>1</v></c></row>"), Outcome::kDamaged},
      {"a cell reference that is not one", sheetWith("<row><c r=\"4A\"><v>1</v></c></row>"),
       Outcome::kDamaged},
      {"a shared string that does not exist",
       Package(SheetXml(rows + "<row><c t=\"s\"><v>1</v></c></row>"), SharedStringsXml(oneString)),
       Outcome::kDamaged},
      {"a shared string index of 2^32",
       Package(SheetXml(rows + "<row><c t=\"s\"><v>4294967296</v></c></row>"),
               SharedStringsXml(oneString)),
       Outcome::kDamaged},
      {"a number too large for a double", sheetWith("<row><c><v>1e999</v></c></row>"),
       Outcome::kDamaged},
      {"a number that is not one", sheetWith("<row><c><v>nan</v></c></row>"), Outcome::kDamaged},
      {"an unknown cell type", sheetWith("<row><c t=\"x\"><v>1</v></c></row>"), Outcome::kDamaged},
      {"a sheet cut off in a cell", Package(SheetXml(rows).substr(0, 200)), Outcome::kDamaged},
      {"a DTD of entities that expand a thousandfold",
       Zip(Replace(PackageEntries(SheetXml(rows)), Stored("xl/worksheets/sheet1.xml", laughs))),
       Outcome::kDamaged},
      {"a document type declaration",
       Zip(Replace(PackageEntries(SheetXml(rows)),
                   Stored("xl/worksheets/sheet1.xml", "<!DOCTYPE worksheet>" + SheetXml(rows)))),
       Outcome::kDamaged},
      {"an active tab past the last sheet", withWorkbook(WorkbookXml(1, 1)), Outcome::kDamaged},
      {"an active tab of -1", withWorkbook(WorkbookXml(1, -1)), Outcome::kDamaged},
      {"a workbook of no sheets", withWorkbook(WorkbookXml(0, 0)), Outcome::kDamaged},
      {"a relationship leading out of the package", withWorkbookRels("../../sheet1.xml"),
       Outcome::kDamaged},
      {"a relationship to a part that is missing", withWorkbookRels("worksheets/none.xml"),
       Outcome::kDamaged},
      {"a package without a workbook part",
       Zip({Stored("_rels/.rels", Relationships("")), Stored("docProps/app.xml", "<a/>")}),
       Outcome::kDamaged},
      {"a zip bomb declaring 3 GB", Zip(Replace(PackageEntries(SheetXml(rows)), honestBomb)),
       Outcome::kDamaged},
      {"a zip bomb declaring 1 kB", Zip(Replace(PackageEntries(SheetXml(rows)), lyingBomb)),
       Outcome::kDamaged},
      {"an encrypted package", encrypted, Outcome::kDamaged},
  };
}

class HostileXlsx : public corvan::testing::HostileFileTest {};

TEST_F(HostileXlsx, LoadsWhatIsThereOrEndsAsADamagedFile) {
  ExpectEach(Cases(), "hostile.xlsx", 1);
}

// The reasons the damaged-file path gives, for the cases a user may meet.
TEST_F(HostileXlsx, SaysWhyAFileDoesNotOpen) {
  const Bytes encrypted = corvan::testing::CompoundFile(
      {{"EncryptionInfo", Bytes(64, 4)}, {"EncryptedPackage", Bytes(64, 5)}});
  try {
    Read(encrypted);
    FAIL() << "an encrypted package opened";
  } catch (const WorkbookFileError& e) {
    EXPECT_STREQ(e.what(), "The workbook is protected by a password");
  }
  const std::string rows = NumberRows(3);
  try {
    Read(Zip(Replace(PackageEntries(SheetXml(rows)), Bomb("xl/worksheets/sheet1.xml", "<worksheet>",
                                                          std::string(1 << 20, ' '), 1024))));
    FAIL() << "a bomb opened";
  } catch (const WorkbookFileError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

// Runs f in a child whose address space may grow by at most limit bytes
// beyond what it has; true when f returned normally.  A reader that took
// memory on a count's word would fail to get it there even where the
// system overcommits.
template <typename F>
bool WithinAddressSpace(size_t limit, F&& f) {
  const pid_t child = fork();
  if (child == 0) {
    size_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t size = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + limit;
    const rlimit cap{size, size};
    setrlimit(RLIMIT_AS, &cap);
    try {
      f();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Counts and row numbers of 2^31 in a sheet of three rows: what is read
// fits in a few megabytes more than the process already has.  (The address
// space of a sanitizer build is its shadow's; the bound there says nothing.)
TEST(XlsxPackage, HugeCountsTakeNoMemoryOnTheFilesWord) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address space bound does not apply under AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address space bound does not apply under AddressSanitizer";
#endif
#endif
  const std::string rows = NumberRows(3);
  const std::string oneString = "<si><t>7</t></si>";
  const Bytes files[] = {
      Package(SheetXml(rows), SharedStringsXml(oneString, "2147483648")),
      Package(std::string("<worksheet xmlns=\"") + kMain +
              "\"><dimension ref=\"A1:XFD1048576\"/><sheetData>" + rows +
              "<row r=\"1048576\" spans=\"1:16384\"><c r=\"XFD1048576\"><v>1</v></c></row>"
              "</sheetData></worksheet>"),
  };
  for (const Bytes& file : files) {
    EXPECT_TRUE(WithinAddressSpace(size_t(64) << 20, [&] {
      const WorkbookContents book = Read(file);
      if (book.activeSheet.ValueAt(2, 1) != Variant(6.0)) throw std::runtime_error("misread");
    }));
  }
}

// What the process writes to its error stream while f runs.
template <typename F>
std::string ErrorStreamOf(F&& f) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(2);
  dup2(fileno(capture), 2);
  f();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text(size_t(std::ftell(capture)), '\0');
  std::rewind(capture);
  text.resize(std::fread(text.data(), 1, text.size(), capture));
  std::fclose(capture);
  return text;
}

// The zip and XML libraries have their own say about damage, on the error
// stream unless told otherwise; a damaged file fails with its error alone.
TEST(XlsxPackage, DamagedPartsWriteNothingToTheErrorStream) {
  const std::string rows = NumberRows(3);
  Bytes badHeaders = Package(SheetXml(rows));
  const Bytes local = {'P', 'K', 3, 4};
  for (auto at = std::search(badHeaders.begin() + 1, badHeaders.end(), local.begin(), local.end());
       at != badHeaders.end();
       at = std::search(at + 1, badHeaders.end(), local.begin(), local.end())) {
    at[2] = 0x99;
  }
  const Bytes badEncoding =
      Package("<?xml version=\"1.0\" encoding=\"EUC-JP\"?>" +
              SheetXml("<row><c t=\"inlineStr\"><is><t>\xff\xfe\xfd</t></is></c></row>"));
  for (const Bytes& file : {badHeaders, badEncoding}) {
    const std::string said = ErrorStreamOf([&] { EXPECT_THROW(Read(file), WorkbookFileError); });
    EXPECT_EQ(said, "");
  }
}

// A zip entry dated day 0 of January 1980 reads as any other, and GLib's
// complaint about the date it cannot make stays off the error stream.
TEST(XlsxPackage, EntriesDatedDayZeroReadQuietly) {
  const Bytes file = Zip(PackageEntries(SheetXml(NumberRows(3))), 0x20);
  WorkbookContents book;
  const std::string said = ErrorStreamOf([&] { book = Read(file); });
  EXPECT_EQ(said, "");
  EXPECT_EQ(book.activeSheet.ValueAt(2, 1), Variant(6.0));
}

// A cell of type "d" holds an ISO 8601 date; it reads as the serial number
// the spreadsheet gives it, and one that names no day fails naming its cell.
TEST(XlsxPackage, IsoDateCellsReadAsSerialNumbers) {
  const WorkbookContents book =
      Read(Package(SheetXml("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>1900-01-01</v></c>"
                            "<c r=\"B1\" t=\"d\"><v>2024-03-15T12:00</v></c>"
                            "<c r=\"C1\" t=\"d\"><v> 2024-03-15T06:00:00 </v></c>"
                            "<c r=\"D1\" t=\"d\"><v>1899-12-31T18:00:00.000</v></c></row>")));
  const auto& s = book.activeSheet;
  EXPECT_EQ(s.ValueAt(0, 0), Variant(1.0));
  EXPECT_EQ(s.ValueAt(0, 1), Variant(45366.5));
  EXPECT_EQ(s.ValueAt(0, 2), Variant(45366.25));
  EXPECT_EQ(s.ValueAt(0, 3), Variant(0.75));

  try {
    Read(Package(SheetXml("<row r=\"7\"><c r=\"AB7\" t=\"d\"><v>2023-02-29</v></c></row>")));
    FAIL() << "29 February 2023 was read";
  } catch (const WorkbookFileError& e) {
    EXPECT_NE(std::string(e.what()).find("AB7"), std::string::npos) << e.what();
  }
}

// Macro-enabled workbooks and templates are the same package as a workbook
// with another main part's content type (and, macro-enabled, a macro part
// that is never read): they open as .xlsx files do, whatever the case of
// their names.  A package under the compound file's name still does not.
TEST_F(HostileXlsx, MacroEnabledAndTemplateWorkbooksOpenAsWorkbooks) {
  const auto package = [](const char* contentType) {
    std::vector<ZipEntry> entries = PackageEntries(SheetXml(NumberRows(3)));
    entries.push_back(Stored(
        "[Content_Types].xml",
        std::string("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                    "content-types\"><Override PartName=\"/xl/workbook.xml\" ContentType=\"") +
            contentType + "\"/></Types>"));
    entries.push_back(Stored("xl/vbaProject.bin", std::string(512, '\x7f')));
    return Zip(entries);
  };
  const std::vector<std::pair<std::string, const char*>> books = {
      {"book.xlsm", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
      {"BOOK.XLSM", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
      {"book.xltx",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"},
      {"book.Xltm", "application/vnd.ms-excel.template.macroEnabled.main+xml"},
  };
  for (const auto& [name, type] : books) {
    SCOPED_TRACE(name);
    ExpectEach({{"a workbook of that kind", package(type), Outcome::kLoads, 3}}, name, 1);
  }
  ExpectEach({{"a package named as a compound file",
               package("application/vnd.ms-excel.sheet.macroEnabled.main+xml"), Outcome::kDamaged}},
             "book.xls", 1);
}

// An .xlsx sheet is 1048576 rows by 16384 columns: Cells reaches its last
// cell, and no further.
TEST_F(HostileXlsx, CellsReachesTheLastCellOfTheLargerSheet) {
  const fs::path path =
      Write(Package(SheetXml(NumberRows(3) + "<row r=\"1048576\"><c r=\"XFD1048576\"><v>9</v>"
                                             "</c></row>")),
            "last.xlsx");
  corvan::automation::BuiltinServerFactory factory;
  AutoRef app(factory.CreateObject("Excel.Application"));
  AutoRef(app.Get("Workbooks")).Method("Open", {path.string()});
  AutoRef sheet(AutoRef(app.Get("ActiveWorkBook")).Get("ActiveSheet"));
  EXPECT_EQ(AutoRef(AutoRef(sheet.Get("UsedRange")).Get("Rows")).Get("Count"),
            Variant(int32_t(1048576)));
  EXPECT_EQ(AutoRef(sheet.Get("Cells", {int32_t(1048576), int32_t(16384)})).Get("Value"),
            Variant(9.0));
  EXPECT_THROW(sheet.Get("Cells", {int32_t(1048577), int32_t(1)}),
               corvan::automation::AutomationError);
  EXPECT_THROW(sheet.Get("Cells", {int32_t(1), int32_t(16385)}),
               corvan::automation::AutomationError);
}

}  // namespace
