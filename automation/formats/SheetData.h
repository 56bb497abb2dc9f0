// What the workbook server keeps of the active sheet once a file is open:
// the value of every cell that holds one, and the rows that hold any cell
// record at all (values, formulas, formatted empty cells), from which the
// used range is taken.
//
// Cells refer to the workbook's shared strings by index rather than holding
// copies, so that the memory a file can make us use stays in proportion to
// its own size however many cells name one long string.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Variant.h"

namespace corvan::automation {

// A worksheet error number (#NULL! 0x00 ... #N/A 0x2A) as a spreadsheet
// server answers it: the variant error code of CVErr(2000 + number).
inline constexpr uint32_t kSheetErrorBase = 0x800A0000u + 2000u;

class SheetData {
 public:
  // The workbook's shared string table, which AddSharedString refers to:
  // either all at once, or one string after another before the first Add.
  void SetSharedStrings(const std::vector<std::string>& strings);
  void AppendSharedString(std::string_view text);
  uint32_t SharedStringCount() const { return sharedCount_; }

  // Each Add records one cell; row and col count from 0, and col stays
  // below 2^24 (both formats' columns do by far).  A later record for the
  // same cell replaces an earlier one, as when the file is loaded.
  void AddNumber(uint32_t row, uint32_t col, double value) {
    Add(row, col, Kind::Number, 0, value);
  }
  void AddBool(uint32_t row, uint32_t col, bool value);
  void AddError(uint32_t row, uint32_t col, ErrorCode code);
  void AddString(uint32_t row, uint32_t col, std::string text);
  // index must be below SharedStringCount().
  void AddSharedString(uint32_t row, uint32_t col, uint32_t index);
  // Cells that exist without a value (formatted empty cells): columns
  // firstCol to lastCol of row.
  void AddBlanks(uint32_t row, uint32_t firstCol, uint32_t lastCol);
  // Sorts the cells for lookup; call once after the last Add.
  void Finish();

  // What RollBack returns to: the cells and the cells' own strings
  // recorded before it was taken, before Finish.
  struct Mark {
    size_t cells, strings, text;
    bool any;
    uint32_t firstRow, lastRow, firstCol, lastCol;
  };
  Mark Marked() const;
  void RollBack(const Mark& mark);

  // The value of the cell, or empty when the sheet has none there.  Not
  // to be called from two threads at once: it remembers where it found the
  // last cell, as the next is mostly the one after.
  Variant ValueAt(uint32_t row, uint32_t col) const {
    // Inline for the case a reader of a column of numbers meets, a number
    // in the record after the one found last, and that record the cell's
    // last.
    if (hint_ < cells_.size()) {
      const Cell& cell = cells_[hint_];
      if (cell.row == row && cell.Col() == col && cell.kind() == Kind::Number &&
          (hint_ + 1 == cells_.size() || cells_[hint_ + 1].row != row ||
           cells_[hint_ + 1].Col() != col)) {
        ++hint_;
        return cell.number;
      }
    }
    return ValueSought(row, col);
  }

  // The used range, counted from 1: from the first to the last row and
  // column that hold any cell record.  An empty sheet uses its first cell
  // alone, as a spreadsheet reports the used range of an empty sheet.
  uint32_t FirstUsedRow() const { return any_ ? firstRow_ + 1 : 1; }
  uint32_t UsedRowCount() const { return any_ ? lastRow_ - firstRow_ + 1 : 1; }
  uint32_t FirstUsedColumn() const { return any_ ? firstCol_ + 1 : 1; }
  uint32_t UsedColumnCount() const { return any_ ? lastCol_ - firstCol_ + 1 : 1; }

 private:
  enum class Kind : uint8_t { Number, Bool, Error, String };
  // Sixteen bytes a cell, as a big sheet's cells are most of what a read
  // takes in memory, and each fresh page of them costs a fault.
  struct Cell {
    uint32_t row;
    uint32_t place;  // the column in the bits above the low 8, the kind in them
    union {
      double number;
      uint32_t index;  // string index, error code or boolean
    };
    uint32_t Col() const { return place >> 8; }
    Kind kind() const { return Kind(place & 0xff); }
  };
  static_assert(sizeof(Cell) == 16 && std::is_trivially_copyable_v<Cell>,
                "cells are moved as bytes");
  // Inline, as a big sheet's scanner adds every cell through it.
  void Add(uint32_t row, uint32_t col, Kind kind, uint32_t index, double number) {
    if (!any_) {
      firstRow_ = lastRow_ = row;
      firstCol_ = lastCol_ = col;
      any_ = true;
    }
    if (row < firstRow_) firstRow_ = row;
    if (row > lastRow_) lastRow_ = row;
    if (col < firstCol_) firstCol_ = col;
    if (col > lastCol_) lastCol_ = col;
    if (!cells_.empty() &&
        (row < lastAdded_.row || (row == lastAdded_.row && col < lastAdded_.col))) {
      unordered_ = true;
    }
    lastAdded_ = {row, col};
    Cell cell;
    cell.row = row;
    cell.place = col << 8 | uint32_t(kind);
    if (kind == Kind::Number) {
      cell.number = number;
    } else {
      cell.index = index;
    }
    cells_.push_back(cell);
  }

  void AppendString(std::string_view text);
  // ValueAt for every other case.
  Variant ValueSought(uint32_t row, uint32_t col) const;

  // The cells, grown in place rather than as a vector grows: a big sheet's
  // cells take tens of megabytes, and a vector would copy them into fresh
  // pages at each doubling, each first written at the cost of a fault,
  // with both held meanwhile.  From kLargePagesFrom bytes on they live in
  // a mapping of their own in large pages (LargePages.h), which grows by
  // moving its pages; below, the heap's realloc serves.
  class CellBuffer {
   public:
    CellBuffer() = default;
    CellBuffer(const CellBuffer& other);
    CellBuffer(CellBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    CellBuffer& operator=(CellBuffer other) noexcept {
      std::swap(data_, other.data_);
      std::swap(size_, other.size_);
      std::swap(capacity_, other.capacity_);
      return *this;
    }
    ~CellBuffer();

    void push_back(const Cell& cell) {
      if (size_ == capacity_) Grow();
      data_[size_++] = cell;
    }
    // Only ever shrinks, as RollBack does.
    void resize(size_t size) { size_ = std::min(size, size_); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Cell* begin() { return data_; }
    Cell* end() { return data_ + size_; }
    const Cell* begin() const { return data_; }
    const Cell* end() const { return data_ + size_; }
    const Cell& operator[](size_t i) const { return data_[i]; }

   private:
    void Grow();  // doubles the room; throws std::bad_alloc

    Cell* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
  };

  // The shared strings, then the cells' own, one after another in text_;
  // string i ends at ends_[i].  One allocation for all of them rather than
  // one each, so that a table of many short strings costs little more than
  // its text.
  std::string text_;
  std::vector<size_t> ends_;
  uint32_t sharedCount_ = 0;
  CellBuffer cells_;
  mutable size_t hint_ = 0;  // where ValueAt looks first
  // Whether a cell may have been added before one it follows, which the
  // sort of Finish is for: a sheet is mostly written in order, and then
  // even a look over its cells to be sure is saved.
  bool unordered_ = false;
  struct {
    uint32_t row = 0, col = 0;
  } lastAdded_;
  bool any_ = false;
  uint32_t firstRow_ = 0, lastRow_ = 0;
  uint32_t firstCol_ = 0, lastCol_ = 0;
};

}  // namespace corvan::automation
