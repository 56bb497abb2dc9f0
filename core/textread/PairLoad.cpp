#include "PairLoad.h"

#include <limits>
#include <utility>

#include "AllocateDataSet.h"
#include "Errors.h"
#include "ReadOnlyFile.h"
#include "Texts.h"

namespace corvan {

namespace {

constexpr int64_t kMaxPoints = std::numeric_limits<int32_t>::max();

// A file of fewer than 3 pairs ends the process only when the pass that
// finds the count has read it whole without fault, so "1 2 3 4 word" is a
// data format failure, not a short file: the fault is met before the count
// is known.  An empty or all-blank file holds 0 pairs and is short.
int32_t CheckedPairs(int64_t numbers, ReadOnlyFile& file, UiHost& host) {
  if (numbers > 2 * kMaxPoints) throw DataFormatError("more points than a data set holds");
  if (numbers % 2 != 0) throw DataFormatError("the last y is missing");
  const int64_t pairs = numbers / 2;
  if (pairs < 3) {
    file.Close();
    host.ShowErrorBox(texts::kTooFewPoints);
    host.EndProcess(0);
  }
  return static_cast<int32_t>(pairs);
}

}  // namespace

// The reading pass of two comes after the old set is released, so a
// failure there (the file changed in between) drops the half-read set
// rather than leave it behind.
bool LoadTextPairs(WindowState& state, UiHost& host, const std::string& path,
                   const CountNumbers& count, const ReadNumbers& read,
                   const ReadAllNumbers& readOnce) {
  ReadOnlyFile file(path);
  off_t size = 0;
  if (!file.IsRegular(size)) {
    host.ShowNotice(texts::kReadFileError);
    return false;
  }
  if (!state.Data && readOnce) {
    if (std::optional<FilledColumns> filled = readOnce(file.fd(), size)) {
      const int32_t pairs = CheckedPairs(filled->numbers, file, host);
      AdoptDataSet(state, pairs, std::move(filled->x), std::move(filled->y));
      return true;
    }
  }
  const int64_t numbers = count(file.fd(), size);
  state.NumPoints = CheckedPairs(numbers, file, host);
  AllocateDataSet(state);
  try {
    read(file.fd(), state.Data->X(), state.Data->Y(), numbers);
  } catch (...) {
    state.Data.reset();
    state.LnData.reset();
    state.NumPoints = 0;
    throw;
  }
  return true;
}

}  // namespace corvan
