// .xlsx packages built part by part, for tests of the reader on packages no
// spreadsheet program would write: a zip written here byte by byte, so that
// what its directory declares can differ from what its entries hold.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BiffBuilder.h"

namespace corvan::testing::xlsx {

using biff::Bytes;
using biff::Cat;
using biff::U16;
using biff::U32;

struct ZipEntry {
  std::string name;
  Bytes data;  // as stored: raw, or a deflate stream
  bool deflated = false;
  uint32_t crc = 0;
  uint32_t declaredSize = 0;  // the size inflated, as the directory says
};

inline uint32_t Crc(const Bytes& bytes) {
  return uint32_t(crc32(0, bytes.data(), uInt(bytes.size())));
}

// An entry stored without compression, declaring its true size.
inline ZipEntry Stored(std::string name, const std::string& text) {
  Bytes data(text.begin(), text.end());
  const uint32_t crc = Crc(data);
  return {std::move(name), std::move(data), false, crc, uint32_t(text.size())};
}

// The zip file of entries, in order, with its central directory, every
// entry dated dosDate (MS-DOS form: day, month and year since 1980 in bits
// 0-4, 5-8 and 9-15; 0x21 is 1 January 1980).
inline Bytes Zip(const std::vector<ZipEntry>& entries, uint16_t dosDate = 0x21) {
  Bytes out;
  Bytes directory;
  for (const ZipEntry& e : entries) {
    const Bytes name(e.name.begin(), e.name.end());
    const Bytes common = Cat({U16(20), U16(0), U16(e.deflated ? 8 : 0), U16(0), U16(dosDate),
                              U32(e.crc), U32(uint32_t(e.data.size())), U32(e.declaredSize),
                              U16(uint32_t(name.size())), U16(0)});
    const uint32_t offset = uint32_t(out.size());
    out = Cat({out, U32(0x04034b50), common, name, e.data});
    directory = Cat({directory, U32(0x02014b50), U16(20), common, U16(0), U16(0), U16(0), U32(0),
                     U32(offset), name});
  }
  const uint32_t directoryOffset = uint32_t(out.size());
  return Cat({out, directory, U32(0x06054b50), U16(0), U16(0), U16(uint32_t(entries.size())),
              U16(uint32_t(entries.size())), U32(uint32_t(directory.size())), U32(directoryOffset),
              U16(0)});
}

inline const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* const kRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook of the sheets named, the tab activeTab active, each sheet
// sheetN.xml of the worksheet kind unless listed in kinds.
inline std::string WorkbookXml(int sheets, int activeTab) {
  std::string xml = std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                    "\"><bookViews><workbookView activeTab=\"" + std::to_string(activeTab) +
                    "\"/></bookViews><sheets>";
  for (int i = 1; i <= sheets; ++i) {
    xml += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) +
           "\" r:id=\"rId" + std::to_string(i) + "\"/>";
  }
  return xml + "</sheets></workbook>";
}

inline std::string Relationship(const std::string& id, const std::string& kind,
                                const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRel + "/" + kind + "\" Target=\"" + target +
         "\"/>";
}

inline std::string Relationships(const std::string& inside) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         inside + "</Relationships>";
}

// A worksheet whose sheetData holds rows.
inline std::string SheetXml(const std::string& rows) {
  return std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" + rows +
         "</sheetData></worksheet>";
}

inline std::string SharedStringsXml(const std::string& items, const std::string& count = "") {
  return std::string("<sst xmlns=\"") + kMain + "\"" +
         (count.empty() ? "" : " count=\"" + count + "\" uniqueCount=\"" + count + "\"") + ">" +
         items + "</sst>";
}

// A package of one worksheet (xl/worksheets/sheet1.xml), with a shared
// string table when sharedStrings is not empty.  more: further entries, or
// entries that take the place of these by name.
inline std::vector<ZipEntry> PackageEntries(const std::string& sheet,
                                            const std::string& sharedStrings = "") {
  std::string workbookRels = Relationship("rId1", "worksheet", "worksheets/sheet1.xml");
  if (!sharedStrings.empty()) {
    workbookRels += Relationship("rId9", "sharedStrings", "sharedStrings.xml");
  }
  std::vector<ZipEntry> entries = {
      Stored("_rels/.rels",
             Relationships(Relationship("rId1", "officeDocument", "xl/workbook.xml"))),
      Stored("xl/workbook.xml", WorkbookXml(1, 0)),
      Stored("xl/_rels/workbook.xml.rels", Relationships(workbookRels)),
      Stored("xl/worksheets/sheet1.xml", sheet),
  };
  if (!sharedStrings.empty()) entries.push_back(Stored("xl/sharedStrings.xml", sharedStrings));
  return entries;
}

inline Bytes Package(const std::string& sheet, const std::string& sharedStrings = "") {
  return Zip(PackageEntries(sheet, sharedStrings));
}

// Replaces the entry of that name.
inline std::vector<ZipEntry> Replace(std::vector<ZipEntry> entries, ZipEntry entry) {
  for (ZipEntry& e : entries) {
    if (e.name == entry.name) e = std::move(entry);
  }
  return entries;
}

// Rows 1 to rows of columns A and B holding r and 2r.
inline std::string NumberRows(int rows) {
  std::string xml;
  for (int r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>" +
           std::to_string(2 * r) + "</v></c></row>";
  }
  return xml;
}

}  // namespace corvan::testing::xlsx
