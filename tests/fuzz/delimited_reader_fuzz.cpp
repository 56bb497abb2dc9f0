// libFuzzer entry for the delimited text reader.  Each input is read as a
// file by ReadDelimitedData with its own chunks and parts, and with small
// ones chosen from the input so that records and fields fall across every
// kind of seam, in one pass (no data set loaded) and in two (one loaded).
// All must end alike: the same pairs bit for bit, too few, or damage at the
// same line.  They are also checked against a plain reading of the whole
// input in memory, record by record through DelimitedRecord alone, without
// chunks, parts or the short cuts, and, message and all, against the
// reader with the walk through its parts that it replaced
// (DelimitedPartReference.h), in both builds of the walk.  Any
// disagreement aborts, which libFuzzer reports as a crash.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "../support/RecordingHost.h"
#include "DelimitedPartReference.h"
#include "DelimitedReader.h"
#include "DelimitedRecord.h"
#include "Errors.h"
#include "Texts.h"
#include "WindowState.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "delimited_reader_fuzz: %s\n", what);
  std::abort();
}

using corvan::DelimitedRecord;
using corvan::testing::ProcessEnded;

// The reader reads a path, so the bytes go to an anonymous file in memory.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("delimited_reader_fuzz", MFD_CLOEXEC)) {
    if (fd_ < 0) Fail("memfd_create failed");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  void Fill(const uint8_t* data, size_t size) {
    if (::ftruncate(fd_, 0) != 0) Fail("ftruncate failed");
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) Fail("pwrite failed");
      done += static_cast<size_t>(n);
    }
  }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

struct Outcome {
  enum Kind { kLoaded, kDamaged, kTooFew } kind = kLoaded;
  std::vector<float> values;  // x0, y0, x1, y1, ... when loaded
  long long line = 0;         // when damaged
  std::string message;        // when damaged
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.kind == b.kind && a.line == b.line && a.values.size() == b.values.size() &&
         (a.values.empty() ||
          std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(float)) == 0);
}

Outcome Read(const MemoryFile& file, const corvan::DelimitedReadLayout& layout, bool earlierSet) {
  corvan::WindowState state;
  const corvan::PointColumns* earlier = nullptr;
  if (earlierSet) {
    state.NumPoints = 1;
    state.Data = std::make_unique<corvan::PointColumns>(1);
    state.LnData = std::make_unique<corvan::PointColumns>(1);
    earlier = state.Data.get();
  }
  corvan::testing::RecordingHost host;
  Outcome outcome;
  try {
    if (!corvan::ReadDelimitedData(state, host, file.path(), layout)) {
      Fail("the reader returned false for a readable file");
    }
  } catch (const corvan::DataLineError& e) {
    outcome.kind = Outcome::kDamaged;
    outcome.line = e.line();
    outcome.message = e.what();
  } catch (const corvan::DataFormatError&) {
    Fail("damage without a line");
  } catch (const ProcessEnded& end) {
    if (end.code != 0 ||
        host.errorBoxes != std::vector<std::string>{corvan::texts::kTooFewPoints}) {
      Fail("the process ended without the short-file box");
    }
    outcome.kind = Outcome::kTooFew;
  }
  if (outcome.kind == Outcome::kLoaded) {
    if (state.NumPoints < 3 || !state.Data || state.Data->Size() != state.NumPoints) {
      Fail("a loaded set of the wrong size");
    }
    for (int32_t i = 0; i < state.NumPoints; ++i) {
      const float x = state.Data->X()[i];
      const float y = state.Data->Y()[i];
      if (!std::isfinite(x) || !std::isfinite(y)) Fail("a loaded value is not finite");
      outcome.values.push_back(x);
      outcome.values.push_back(y);
    }
  } else if (state.Data.get() != earlier || state.NumPoints != (earlierSet ? 1 : 0)) {
    Fail("a failed read touched the data set");
  }
  return outcome;
}

// The rules read plainly, the whole input at once.
Outcome Plain(const char* p, size_t size) {
  const char* const end = p + size;
  if (size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  long long line = 1;
  char separator = 0;
  while (p != end && separator == 0) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* const next = lineEnd ? lineEnd + 1 : end;
    for (char candidate : {',', ';', '\t'}) {
      DelimitedRecord probe(candidate, DelimitedRecord::Ends::OneLine);
      probe.Feed(p, next);
      probe.Finish();
      if (probe.verdict() == DelimitedRecord::Verdict::kPair) {
        separator = candidate;
        break;
      }
    }
    if (separator == 0) {
      p = next;
      ++line;
    }
  }
  Outcome outcome;
  if (separator != 0) {
    DelimitedRecord record(separator, DelimitedRecord::Ends::AtRecordEnd);
    while (p != end) {
      record.Reset();
      const char* const next = record.Feed(p, end);
      if (record.verdict() == DelimitedRecord::Verdict::kOpen) record.Finish();
      if (record.verdict() == DelimitedRecord::Verdict::kBad) return {Outcome::kDamaged, {}, line};
      if (record.verdict() == DelimitedRecord::Verdict::kPair) {
        outcome.values.push_back(record.x());
        outcome.values.push_back(record.y());
      }
      line += record.innerLineEnds() + 1;
      p = next;
    }
  }
  if (outcome.values.size() < 6) outcome = {Outcome::kTooFew, {}, 0};
  return outcome;
}

uint64_t Hash(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  file.Fill(data, size);
  const Outcome plain = Plain(reinterpret_cast<const char*>(data), size);
  const Outcome whole = Read(file, {}, false);
  if (!(whole == plain)) Fail("the reader and the plain reading differ");
  corvan::DelimitedReadLayout old;
  old.partReader = corvan::reference::ReadDelimitedPart;
  const Outcome before = Read(file, old, false);
  if (!(whole == before) || whole.message != before.message) {
    Fail("the walk and the walk it replaced differ");
  }
  const uint64_t h = Hash(data, size);
  const corvan::DelimitedReadLayout layouts[] = {{1 + h % 13, 1 + static_cast<int>(h / 13 % 9)},
                                                 {1 + h / 117 % 97, 2}};
  for (corvan::DelimitedReadLayout layout : layouts) {
    for (const corvan::WalkRoute route :
         {corvan::WalkRoute::kFastest, corvan::WalkRoute::kBaseline}) {
      layout.route = route;
      for (const bool earlierSet : {false, true}) {
        const Outcome read = Read(file, layout, earlierSet);
        if (!(read == plain) || read.message != whole.message) {
          Fail("small chunks, other parts or the other build read differently");
        }
      }
    }
  }
  return 0;
}
