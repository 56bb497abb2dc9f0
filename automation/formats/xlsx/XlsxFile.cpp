#include "XlsxFile.h"

#include <string_view>
#include <vector>

#include "GsfSupport.h"
#include "XlsxSheet.h"
#include "XmlPartReader.h"

namespace corvan::automation {

namespace {

[[noreturn]] void Damaged(const std::string& why) {
  throw WorkbookFileError("The workbook is damaged: " + why);
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The part named by its path in the package ("xl/workbook.xml"), found
// without regard to case as the package format compares part names; null
// when the package has none.
GPtr<GsfInput> OpenPart(GsfInfile* package, std::string_view path) {
  std::vector<GPtr<GsfInput>> folders;  // keeps each folder while its child is looked up
  GsfInfile* folder = package;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string name(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (name.empty()) continue;
    GPtr<GsfInput> child = FindChild(folder, name.c_str());
    if (!child) return nullptr;
    if (path.empty()) return child;
    if (!GSF_IS_INFILE(child.get())) return nullptr;
    folder = GSF_INFILE(child.get());
    folders.push_back(std::move(child));
  }
  return nullptr;
}

// The package path a relationship's target names, seen from the part in
// folder ("" for the package, "xl/" for the workbook): absolute targets
// start from the package, relative ones from folder, and ".." steps out.
std::string ResolveTarget(const std::string& folder, std::string_view target) {
  std::vector<std::string_view> segments;
  const std::string joined =
      target.starts_with('/') ? std::string(target) : folder + std::string(target);
  std::string_view rest = joined;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (segments.empty()) Damaged("a relationship leads out of the package");
      segments.pop_back();
    } else {
      segments.push_back(segment);
    }
  }
  std::string path;
  for (std::string_view s : segments) {
    if (!path.empty()) path += '/';
    path += s;
  }
  return path;
}

// The folder of a part's path, with its closing "/"; "" at the top.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The relationships part of a part: "xl/workbook.xml" has them in
// "xl/_rels/workbook.xml.rels".
std::string RelationshipsOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  return folder + "_rels/" + path.substr(folder.size()) + ".rels";
}

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // the package path; empty for an outside target
};

std::vector<Relationship> ReadRelationships(GsfInput* part, const std::string& folder) {
  XmlPartReader xml(part, "relationships");
  std::vector<Relationship> found;
  while (xml.Next()) {
    if (!xml.AtStart() || xml.LocalName() != "Relationship") continue;
    Relationship rel;
    std::string target;
    bool external = false;
    xml.ForEachAttribute([&](std::string_view name, std::string_view, std::string_view value) {
      if (name == "Id") rel.id = value;
      if (name == "Type") rel.type = value;
      if (name == "Target") target = value;
      if (name == "TargetMode") external = value == "External";
    });
    if (!external) rel.target = ResolveTarget(folder, target);
    found.push_back(std::move(rel));
  }
  return found;
}

// The relationships of the part at path; none when it has no such part.
std::vector<Relationship> RelationshipsFrom(GsfInfile* package, const std::string& path) {
  GPtr<GsfInput> part = OpenPart(package, RelationshipsOf(path));
  if (!part) return {};
  return ReadRelationships(part.get(), FolderOf(path));
}

const Relationship* FindByType(const std::vector<Relationship>& rels, std::string_view type) {
  for (const Relationship& rel : rels) {
    if (EndsWith(rel.type, type) && !rel.target.empty()) return &rel;
  }
  return nullptr;
}

// What the workbook part says of its sheets: their relationship ids in tab
// order, and which tab is active (the first workbook view's).
struct SheetList {
  std::vector<std::string> ids;
  uint64_t activeTab = 0;
};

SheetList ReadSheetList(GsfInput* part) {
  XmlPartReader xml(part, "workbook");
  SheetList list;
  bool haveView = false;
  bool inSheets = false;
  int sheetsDepth = 0;
  while (xml.Next()) {
    if (inSheets && xml.AtEnd() && xml.Depth() == sheetsDepth) inSheets = false;
    if (!xml.AtStart()) continue;
    const std::string_view name = xml.LocalName();
    if (name == "sheets" && !xml.IsEmptyElement()) {
      inSheets = true;
      sheetsDepth = xml.Depth();
    } else if (name == "sheet" && inSheets) {
      std::string id;
      xml.ForEachAttribute([&](std::string_view attr, std::string_view ns, std::string_view value) {
        // The relationship id is the attribute "id" in the relationships
        // namespace (whichever of its two names the file uses).
        if (attr == "id" && !ns.empty()) id = value;
      });
      list.ids.push_back(std::move(id));
    } else if (name == "workbookView" && !haveView) {
      haveView = true;
      xml.ForEachAttribute([&](std::string_view attr, std::string_view, std::string_view value) {
        if (attr == "activeTab" && !ParseXmlCount(value, list.activeTab)) {
          list.activeTab = UINT64_MAX;  // a tab that cannot exist
        }
      });
    }
  }
  return list;
}

WorkbookContents ReadPackage(GsfInfile* package) {
  std::string workbookPath = "xl/workbook.xml";
  const std::vector<Relationship> packageRels = RelationshipsFrom(package, "");
  if (const Relationship* doc = FindByType(packageRels, "/officeDocument")) {
    workbookPath = doc->target;
  }
  GPtr<GsfInput> workbook = OpenPart(package, workbookPath);
  if (!workbook) throw WorkbookFileError("The file holds no workbook part");
  const SheetList sheets = ReadSheetList(workbook.get());
  if (sheets.ids.empty()) Damaged("no sheets");
  if (sheets.activeTab >= sheets.ids.size()) Damaged("the active sheet does not exist");

  const std::vector<Relationship> rels = RelationshipsFrom(package, workbookPath);
  const Relationship* active = nullptr;
  for (const Relationship& rel : rels) {
    if (rel.id == sheets.ids[sheets.activeTab]) active = &rel;
  }
  if (!active || active->target.empty()) Damaged("the active sheet has no part");

  WorkbookContents contents;
  contents.sheetRows = kXlsxRows;
  contents.sheetColumns = kXlsxColumns;
  // A chart sheet or a dialog sheet in the active place has no cells.
  contents.activeIsWorksheet = EndsWith(active->type, "/worksheet");
  if (!contents.activeIsWorksheet) return contents;

  GPtr<GsfInput> sheet = OpenPart(package, active->target);
  if (!sheet) Damaged("the active sheet's part is missing");
  if (const Relationship* strings = FindByType(rels, "/sharedStrings")) {
    GPtr<GsfInput> part = OpenPart(package, strings->target);
    if (!part) Damaged("the shared string table is missing");
    ReadSharedStrings(part.get(), contents.activeSheet);
  }
  ReadWorksheet(sheet.get(), contents.activeSheet);
  contents.activeSheet.Finish();
  return contents;
}

// An encrypted package is not a zip at all but a compound file that holds
// it, encrypted, beside the description of its encryption.
bool IsEncryptedPackage(GsfInput* input) {
  if (gsf_input_seek(input, 0, G_SEEK_SET)) return false;
  GPtr<GsfInfile> file(gsf_infile_msole_new(input, nullptr));
  return file && FindChild(file.get(), "EncryptedPackage") &&
         FindChild(file.get(), "EncryptionInfo");
}

WorkbookContents ReadContainer(GsfInput* input) {
  GError* error = nullptr;
  GPtr<GsfInfile> package(gsf_infile_zip_new(input, &error));
  if (!package) {
    const std::string why = TakeMessage(error, "not a zip package");
    if (IsEncryptedPackage(input)) {
      throw WorkbookFileError("The workbook is protected by a password");
    }
    throw WorkbookFileError("The file is not an .xlsx workbook: " + why);
  }
  return ReadPackage(package.get());
}

}  // namespace

WorkbookContents ReadXlsxFile(const std::string& path) {
  InitGsf();
  QuietGsfLog quiet;
  return ReadContainer(OpenFileInput(path).get());
}

WorkbookContents ReadXlsxBytes(std::span<const uint8_t> bytes) {
  InitGsf();
  QuietGsfLog quiet;
  return ReadContainer(OpenMemoryInput(bytes).get());
}

}  // namespace corvan::automation
