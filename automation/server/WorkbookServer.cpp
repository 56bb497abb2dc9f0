#include "WorkbookServer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "VariantConversion.h"
#include "WorkbookFormat.h"
#include "XlsFile.h"
#include "XlsxFile.h"

namespace corvan::automation {

namespace {

[[noreturn]] void UnknownName(std::string_view member) {
  throw AutomationError("Unknown name: " + std::string(member));
}

// Checks that a member is called the way it is meant to be: a property get
// or a method (with or without a result), with an argument count in range.
void Expect(std::string_view member, CallKind kind, bool method, const std::vector<Variant>& args,
            size_t minArgs, size_t maxArgs) {
  const bool isMethod = kind == CallKind::Method || kind == CallKind::MethodWithResult;
  if (kind == CallKind::Put || isMethod != method) {
    throw AutomationError("Member not found: " + std::string(member) + " as " + CallKindName(kind));
  }
  if (args.size() < minArgs || args.size() > maxArgs) {
    throw AutomationError("Invalid number of parameters: " + std::string(member));
  }
}

[[noreturn]] void OutsideTheSheet(int32_t index, const char* what) {
  throw AutomationError(std::string("Application-defined or object-defined error: ") + what + " " +
                        std::to_string(index) + " is outside the sheet");
}

inline int32_t CheckIndex(int32_t index, int32_t limit, const char* what) {
  if (index < 1 || index > limit) OutsideTheSheet(index, what);
  return index;
}

int32_t IndexArgument(const Variant& v, int32_t limit, const char* what) {
  int32_t index = 0;
  try {
    index = ToInt32(v, NumberSeparators{});
  } catch (const VariantConversionError&) {
    throw AutomationError(std::string("Type mismatch: the ") + what + " is " + Describe(v));
  }
  return CheckIndex(index, limit, what);
}

// The format goes by the file's name, as the open command picks its reader:
// a zip package's names are read as one, every other name as a compound
// file.  A workbook of one format under the other's name fails to open as
// a damaged file does.
WorkbookContents ReadAnyWorkbookFile(const std::string& path) {
  return WorkbookFormatOf(path) == WorkbookFormat::kZipPackage ? ReadXlsxFile(path)
                                                               : ReadWorkbookFile(path);
}

struct WorkbookState {
  WorkbookContents contents;
  bool closed = false;
};

struct ApplicationState {
  bool visible = false;
  bool quit = false;
  std::vector<std::shared_ptr<WorkbookState>> open;  // the last is active
};

// Calls on the objects of a closed workbook, or of a server that has quit,
// fail as they do on a server whose objects have gone.
void RequireOpen(const WorkbookState& book) {
  if (book.closed) throw AutomationError("The object invoked has disconnected from its clients");
}

void RequireRunning(const ApplicationState& app) {
  if (app.quit) throw AutomationError("The object invoked has disconnected from its clients");
}

class Range : public AutomationObject {
 public:
  Range(std::shared_ptr<WorkbookState> book, int32_t row, int32_t rows, int32_t col, int32_t cols,
        bool asRows)
      : book_(std::move(book)), row_(row), rows_(rows), col_(col), cols_(cols), asRows_(asRows) {}

  Variant Invoke(std::string_view member, CallKind kind,
                 const std::vector<Variant>& args) override {
    RequireOpen(*book_);
    if (SameMemberName(member, "Rows")) {
      Expect(member, kind, false, args, 0, 0);
      return Variant(std::make_shared<Range>(book_, row_, rows_, col_, cols_, true));
    }
    if (SameMemberName(member, "Count")) {
      Expect(member, kind, false, args, 0, 0);
      if (asRows_) return rows_;
      // A damaged file can place cells so far apart that the range holds
      // more cells than 32 bits count; a spreadsheet server fails such a
      // count with an overflow.
      const int64_t cells = int64_t(rows_) * cols_;
      if (cells > INT32_MAX) throw AutomationError("Overflow");
      return int32_t(cells);
    }
    if (SameMemberName(member, "Row")) {
      Expect(member, kind, false, args, 0, 0);
      return row_;
    }
    if (SameMemberName(member, "Value")) {
      Expect(member, kind, false, args, 0, 0);
      if (rows_ != 1 || cols_ != 1) {
        throw AutomationError("Value of a range of more than one cell is not supported");
      }
      return book_->contents.activeSheet.ValueAt(uint32_t(row_ - 1), uint32_t(col_ - 1));
    }
    UnknownName(member);
  }

 private:
  std::shared_ptr<WorkbookState> book_;
  int32_t row_, rows_, col_, cols_;
  bool asRows_;
};

// The sheet answers CellValue as Cells(row, column).Value, with the same
// checks in the same order and the same errors.
class Worksheet : public AutomationObject, public CellSource {
 public:
  explicit Worksheet(std::shared_ptr<WorkbookState> book) : book_(std::move(book)) {}

  CellSource* DirectCells() override { return this; }

  Variant CellValue(int32_t row, int32_t column) override {
    RequireOpen(*book_);
    if (!book_->contents.activeIsWorksheet) UnknownName("Cells");
    CheckIndex(row, int32_t(book_->contents.sheetRows), "row");
    CheckIndex(column, int32_t(book_->contents.sheetColumns), "column");
    return book_->contents.activeSheet.ValueAt(uint32_t(row - 1), uint32_t(column - 1));
  }

  Variant Invoke(std::string_view member, CallKind kind,
                 const std::vector<Variant>& args) override {
    RequireOpen(*book_);
    // A chart or module in the active place has no cells.
    if (book_->contents.activeIsWorksheet) {
      const SheetData& sheet = book_->contents.activeSheet;
      if (SameMemberName(member, "UsedRange")) {
        Expect(member, kind, false, args, 0, 0);
        return Variant(std::make_shared<Range>(
            book_, int32_t(sheet.FirstUsedRow()), int32_t(sheet.UsedRowCount()),
            int32_t(sheet.FirstUsedColumn()), int32_t(sheet.UsedColumnCount()), false));
      }
      if (SameMemberName(member, "Cells")) {
        Expect(member, kind, false, args, 2, 2);
        const int32_t row = IndexArgument(args[0], int32_t(book_->contents.sheetRows), "row");
        const int32_t col = IndexArgument(args[1], int32_t(book_->contents.sheetColumns), "column");
        return Variant(std::make_shared<Range>(book_, row, 1, col, 1, false));
      }
    }
    UnknownName(member);
  }

 private:
  std::shared_ptr<WorkbookState> book_;
};

class Workbook : public AutomationObject {
 public:
  Workbook(std::shared_ptr<ApplicationState> app, std::shared_ptr<WorkbookState> book)
      : app_(std::move(app)), book_(std::move(book)) {}

  Variant Invoke(std::string_view member, CallKind kind,
                 const std::vector<Variant>& args) override {
    RequireOpen(*book_);
    if (SameMemberName(member, "ActiveSheet")) {
      Expect(member, kind, false, args, 0, 0);
      return Variant(std::make_shared<Worksheet>(book_));
    }
    if (SameMemberName(member, "Close")) {
      // SaveChanges, Filename, RouteWorkbook: nothing is ever saved.
      Expect(member, kind, true, args, 0, 3);
      book_->closed = true;
      std::erase(app_->open, book_);
      return {};
    }
    UnknownName(member);
  }

 private:
  std::shared_ptr<ApplicationState> app_;
  std::shared_ptr<WorkbookState> book_;
};

class Workbooks : public AutomationObject {
 public:
  explicit Workbooks(std::shared_ptr<ApplicationState> app) : app_(std::move(app)) {}

  Variant Invoke(std::string_view member, CallKind kind,
                 const std::vector<Variant>& args) override {
    RequireRunning(*app_);
    if (SameMemberName(member, "Open")) {
      Expect(member, kind, true, args, 1, 1);
      if (args[0].Type() != VarType::String) {
        throw AutomationError("Open expects the file name as a string");
      }
      auto book = std::make_shared<WorkbookState>();
      book->contents = ReadAnyWorkbookFile(args[0].AsString());
      app_->open.push_back(book);
      return Variant(std::make_shared<Workbook>(app_, book));
    }
    if (SameMemberName(member, "Count")) {
      Expect(member, kind, false, args, 0, 0);
      return int32_t(app_->open.size());
    }
    UnknownName(member);
  }

 private:
  std::shared_ptr<ApplicationState> app_;
};

class Application : public AutomationObject {
 public:
  Variant Invoke(std::string_view member, CallKind kind,
                 const std::vector<Variant>& args) override {
    RequireRunning(*app_);
    if (SameMemberName(member, "Visible")) {
      if (kind == CallKind::Put) {
        // A put always carries exactly one argument, the new value.
        app_->visible = ToInt32(args[0], NumberSeparators{}) != 0;
        return {};
      }
      Expect(member, kind, false, args, 0, 0);
      return app_->visible;
    }
    if (SameMemberName(member, "Workbooks")) {
      Expect(member, kind, false, args, 0, 0);
      return Variant(std::make_shared<Workbooks>(app_));
    }
    if (SameMemberName(member, "ActiveWorkBook")) {
      Expect(member, kind, false, args, 0, 0);
      if (app_->open.empty()) return Variant(std::shared_ptr<AutomationObject>());
      return Variant(std::make_shared<Workbook>(app_, app_->open.back()));
    }
    if (SameMemberName(member, "Quit")) {
      Expect(member, kind, true, args, 0, 0);
      for (auto& book : app_->open) book->closed = true;
      app_->open.clear();
      app_->quit = true;
      return {};
    }
    UnknownName(member);
  }

 private:
  std::shared_ptr<ApplicationState> app_ = std::make_shared<ApplicationState>();
};

}  // namespace

std::shared_ptr<AutomationObject> NewWorkbookServer() { return std::make_shared<Application>(); }

}  // namespace corvan::automation
