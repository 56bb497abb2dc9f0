#include "SheetData.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "LargePages.h"

namespace corvan::automation {

void SheetData::SetSharedStrings(const std::vector<std::string>& strings) {
  text_.clear();
  ends_.clear();
  for (const std::string& s : strings) AppendString(s);
  sharedCount_ = uint32_t(ends_.size());
}

void SheetData::AppendSharedString(std::string_view text) {
  AppendString(text);
  sharedCount_ = uint32_t(ends_.size());
}

void SheetData::AppendString(std::string_view text) {
  text_.append(text);
  ends_.push_back(text_.size());
}

void SheetData::AddBlanks(uint32_t row, uint32_t firstCol, uint32_t lastCol) {
  if (!any_) {
    firstRow_ = lastRow_ = row;
    firstCol_ = lastCol_ = firstCol;
    any_ = true;
  }
  firstRow_ = std::min(firstRow_, row);
  lastRow_ = std::max(lastRow_, row);
  firstCol_ = std::min({firstCol_, firstCol, lastCol});
  lastCol_ = std::max({lastCol_, firstCol, lastCol});
}

void SheetData::AddBool(uint32_t row, uint32_t col, bool value) {
  Add(row, col, Kind::Bool, value ? 1 : 0, 0.0);
}

void SheetData::AddError(uint32_t row, uint32_t col, ErrorCode code) {
  Add(row, col, Kind::Error, code.code, 0.0);
}

void SheetData::AddString(uint32_t row, uint32_t col, std::string text) {
  AppendString(text);
  Add(row, col, Kind::String, uint32_t(ends_.size() - 1), 0.0);
}

void SheetData::AddSharedString(uint32_t row, uint32_t col, uint32_t index) {
  Add(row, col, Kind::String, index, 0.0);
}

namespace {

// Whether a buffer of this many bytes lives in a mapping of its own.
bool Mapped(size_t bytes) { return bytes >= kLargePagesFrom; }

}  // namespace

SheetData::CellBuffer::CellBuffer(const CellBuffer& other) {
  if (other.size_ == 0) return;
  const size_t bytes = other.size_ * sizeof(Cell);
  if (Mapped(bytes)) {
    data_ = static_cast<Cell*>(MapLargePages(bytes));
  } else {
    data_ = static_cast<Cell*>(std::malloc(bytes));
    if (!data_) throw std::bad_alloc();
  }
  std::copy(other.begin(), other.end(), data_);
  size_ = capacity_ = other.size_;
}

SheetData::CellBuffer::~CellBuffer() {
  const size_t bytes = capacity_ * sizeof(Cell);
  if (Mapped(bytes)) {
    UnmapLargePages(data_, bytes);
  } else {
    std::free(data_);
  }
}

void SheetData::CellBuffer::Grow() {
  const size_t capacity = capacity_ ? capacity_ * 2 : 1024;
  if (capacity > SIZE_MAX / sizeof(Cell)) throw std::bad_alloc();
  const size_t bytes = capacity_ * sizeof(Cell), grown = capacity * sizeof(Cell);
  void* room = nullptr;
  if (Mapped(bytes)) {
    room = RemapLargePages(data_, bytes, grown);
  } else if (Mapped(grown)) {
    // The one copy on the way: from the heap into the first mapping.
    room = MapLargePages(grown);
    std::copy(begin(), end(), static_cast<Cell*>(room));
    std::free(data_);
  } else {
    room = std::realloc(data_, grown);
    if (!room) throw std::bad_alloc();
  }
  data_ = static_cast<Cell*>(room);
  capacity_ = capacity;
}

SheetData::Mark SheetData::Marked() const {
  return {cells_.size(), ends_.size(), text_.size(), any_,
          firstRow_,     lastRow_,     firstCol_,    lastCol_};
}

void SheetData::RollBack(const Mark& mark) {
  cells_.resize(mark.cells);
  unordered_ = true;  // the last cell kept is not known here
  ends_.resize(mark.strings);
  text_.resize(mark.text);
  any_ = mark.any;
  firstRow_ = mark.firstRow;
  lastRow_ = mark.lastRow;
  firstCol_ = mark.firstCol;
  lastCol_ = mark.lastCol;
}

void SheetData::Finish() {
  const auto before = [](const Cell& a, const Cell& b) {
    return a.row != b.row ? a.row < b.row : a.Col() < b.Col();
  };
  // Stable, so that of two records for one cell the later stays last.  A
  // sheet is mostly written in order, and then the sort's buffer of half
  // the cells is not needed.
  if (unordered_ && !std::is_sorted(cells_.begin(), cells_.end(), before)) {
    std::stable_sort(cells_.begin(), cells_.end(), before);
  }
}

Variant SheetData::ValueSought(uint32_t row, uint32_t col) const {
  const auto same = [&](size_t i) { return cells_[i].row == row && cells_[i].Col() == col; };
  // The last record of the cell, as a later one replaces an earlier.  A
  // reader mostly asks for the cells in order: the record after the one
  // found last is tried before the search.
  size_t found = cells_.size();
  if (hint_ < cells_.size() && same(hint_) && (hint_ + 1 == cells_.size() || !same(hint_ + 1))) {
    found = hint_;
  } else {
    auto after =
        std::upper_bound(cells_.begin(), cells_.end(), std::pair{row, col},
                         [](const std::pair<uint32_t, uint32_t>& key, const Cell& c) {
                           return key.first != c.row ? key.first < c.row : key.second < c.Col();
                         });
    if (after == cells_.begin() || !same(size_t(after - cells_.begin()) - 1)) return {};
    found = size_t(after - cells_.begin()) - 1;
  }
  hint_ = found + 1;
  const Cell& cell = cells_[found];
  switch (cell.kind()) {
    case Kind::Number:
      return cell.number;
    case Kind::Bool:
      return cell.index != 0;
    case Kind::Error:
      return ErrorCode{cell.index};
    case Kind::String: {
      const size_t begin = cell.index == 0 ? 0 : ends_[cell.index - 1];
      return std::string(text_, begin, ends_[cell.index] - begin);
    }
  }
  return {};
}

}  // namespace corvan::automation
