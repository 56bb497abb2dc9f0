// libFuzzer entry for the text data reader.  Each input is read as a file
// by ReadTextData five times, with its own chunks and parts and with small
// ones chosen from the input so that items fall across every kind of seam,
// the small ones both in one pass (no data set loaded) and in two (one
// loaded), one of them by the SSE2 build of the walk, and by the reference
// reader (ReferenceTextReader.h): all must end alike, with the same bits.
// The outcome is also checked
//  - against a plain tokeniser built on strtof wherever every blank-separated
//    word before the first Ctrl-Z is one complete number (then the reader
//    must agree exactly: the same failure, or the same count and the same
//    bits of every value; strtof's hexadecimal words, which the reader does
//    not take, must be a failure);
//  - against NumberScanner reading from a socket that hands the bytes over in
//    packets cut at places chosen from the input, so that numbers split
//    between two reads must scan as the reader read them in one piece.
// Any disagreement aborts, which libFuzzer reports as a crash.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../support/RecordingHost.h"
#include "Errors.h"
#include "NumberScanner.h"
#include "ReferenceTextReader.h"
#include "TextReader.h"
#include "Texts.h"
#include "WindowState.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "text_reader_fuzz: %s\n", what);
  std::abort();
}

using corvan::testing::ProcessEnded;

// Larger inputs skip the split check: its packets, with their overhead,
// must all fit the socket's send buffer, as nothing reads until they are in.
constexpr size_t kMaxSplitInput = 32768;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What the reader must make of text, when that is easy to tell: nothing
// when some word is not one complete number as strtof reads it ("1-2",
// "0x", "nan(" ...), where the reader's item rules take over.  A word that
// strtof reads whole as hexadecimal starts with a "0" that the reader ends
// at the "x", and what follows it is no number: a format failure.
struct Expected {
  bool formatError = false;
  std::vector<float> values;
};

std::optional<Expected> Tokenise(const char* data, size_t size) {
  Expected expected;
  std::string word;
  // A Ctrl-Z ends the file.
  if (const void* ctrlZ = std::memchr(data, 0x1A, size)) {
    size = static_cast<size_t>(static_cast<const char*>(ctrlZ) - data);
  }
  size_t i = 0;
  while (i < size) {
    while (i < size && IsBlank(data[i])) ++i;
    if (i == size) break;
    const size_t start = i;
    while (i < size && !IsBlank(data[i])) ++i;
    word.assign(data + start, i - start);
    char* stop = nullptr;
    const float value = std::strtof(word.c_str(), &stop);
    if (stop != word.c_str() + word.size()) return std::nullopt;
    if (!std::isfinite(value) || word.find_first_of("xX") != std::string::npos) {
      expected.formatError = true;
    }
    expected.values.push_back(value);
  }
  if (expected.values.size() % 2 != 0) expected.formatError = true;
  return expected;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The reader reads a path, so the bytes go to an anonymous file in memory,
// reached through /proc: opening that path gives a new descriptor at offset 0,
// as opening a real file would.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("text_reader_fuzz", MFD_CLOEXEC)) {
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

// What ReadTextData made of the file; values are x0, y0, x1, y1, ... when
// it loaded them.
struct Outcome {
  enum Kind { kLoaded, kFormatError, kTooFew } kind;
  std::vector<float> values;
};

// Reads the file with read (a reader of the ReadTextData kind) and checks
// what any reader must keep to.  With earlierSet the window holds a data
// set already, which the reader replaces only on success; without, the
// reader reads the file once instead of twice.
template <class Read>
Outcome ReadWith(const MemoryFile& file, Read read, bool earlierSet = false) {
  corvan::WindowState state;
  const corvan::PointColumns* earlier = nullptr;
  if (earlierSet) {
    state.NumPoints = 1;
    state.Data = std::make_unique<corvan::PointColumns>(1);
    state.LnData = std::make_unique<corvan::PointColumns>(1);
    earlier = state.Data.get();
  }
  corvan::testing::RecordingHost host;
  Outcome outcome{Outcome::kLoaded, {}};
  try {
    if (!read(state, host, file.path())) {
      Fail("the reader returned false for a readable file");
    }
  } catch (const corvan::DataFormatError&) {
    outcome.kind = Outcome::kFormatError;
  } catch (const ProcessEnded& end) {
    if (end.code != 0) Fail("the process ended with a code other than 0");
    if (host.errorBoxes.size() != 1 || host.errorBoxes[0] != corvan::texts::kTooFewPoints) {
      Fail("the process ended without the short-file box");
    }
    outcome.kind = Outcome::kTooFew;
  }
  if (!host.notices.empty()) Fail("a readable file gave a notice");

  if (outcome.kind == Outcome::kLoaded) {
    if (state.NumPoints < 3) Fail("fewer than 3 points loaded");
    if (!state.Data || !state.LnData) Fail("a loaded set without its columns");
    if (state.Data->Size() != state.NumPoints || state.LnData->Size() != state.NumPoints) {
      Fail("column size differs from NumPoints");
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

void CheckSame(const Outcome& a, const Outcome& b, const char* what) {
  if (a.kind != b.kind || a.values.size() != b.values.size()) Fail(what);
  for (size_t i = 0; i < a.values.size(); ++i) {
    if (!SameBits(a.values[i], b.values[i])) Fail(what);
  }
}

uint64_t Hash(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

Outcome CheckReader(const MemoryFile& file, const uint8_t* data, size_t size) {
  const Outcome outcome = ReadWith(file, [](auto& state, auto& host, const std::string& path) {
    return corvan::ReadTextData(state, host, path);
  });
  const Outcome reference = ReadWith(file, [](auto& state, auto& host, const std::string& path) {
    return corvan::ReferenceReadTextData(state, host, path);
  });
  CheckSame(outcome, reference, "the reader and the reference reader differ");
  const uint64_t h = Hash(data, size);
  // Up to 12 parts: the one pass then has more pieces than side buffers.
  // The first small layout takes the SSE2 build of the walk, the second the
  // quickest this processor runs.
  const corvan::TextReadLayout layouts[] = {
      {1 + h % 13, 1 + static_cast<int>(h / 13 % 12), corvan::WalkRoute::kBaseline},
      {1 + h / 52 % 97, 2, corvan::WalkRoute::kFastest}};
  for (const corvan::TextReadLayout& layout : layouts) {
    for (const bool earlierSet : {false, true}) {
      const Outcome small = ReadWith(
          file,
          [&](auto& state, auto& host, const std::string& path) {
            return corvan::ReadTextData(state, host, path, layout);
          },
          earlierSet);
      CheckSame(small, reference, "small chunks or other parts read differently");
    }
  }

  const auto expected = Tokenise(reinterpret_cast<const char*>(data), size);
  if (!expected) return outcome;
  if (expected->formatError) {
    if (outcome.kind != Outcome::kFormatError) Fail("a faulty file was not a format failure");
  } else if (expected->values.size() < 6) {
    if (outcome.kind != Outcome::kTooFew) Fail("a short file did not end the process");
  } else {
    if (outcome.kind != Outcome::kLoaded) Fail("a good file was not loaded");
    if (outcome.values.size() != expected->values.size()) Fail("wrong point count");
    for (size_t i = 0; i < outcome.values.size(); ++i) {
      if (!SameBits(outcome.values[i], expected->values[i])) Fail("a value differs from strtof");
    }
  }
  return outcome;
}

// Every number of fd, in order, and whether the scan ended in a format
// failure.
struct Scan {
  std::vector<float> values;
  bool failed = false;
};

Scan ScanAll(int fd) {
  Scan scan;
  corvan::NumberScanner numbers(fd);
  try {
    float value;
    while (numbers.Next(value)) scan.values.push_back(value);
  } catch (const corvan::DataFormatError&) {
    scan.failed = true;
  }
  return scan;
}

// Cut points from a hash of the input: the same input always splits alike.
std::vector<size_t> CutPoints(const uint8_t* data, size_t size) {
  uint64_t h = Hash(data, size);
  std::vector<size_t> cuts;
  // Few packets, so that all of them fit the socket's buffer at once.
  const size_t pieces = size < 48 ? size : 48;
  size_t at = 0;
  for (size_t k = 1; k < pieces && at < size; ++k) {
    h ^= h << 13;
    h ^= h >> 7;
    h ^= h << 17;
    // Mostly short pieces, now and then a long one.
    const size_t room = size - at;
    const size_t step = 1 + (h % 8 == 0 ? h % room : h % (room < 16 ? room : 16));
    at += step;
    if (at >= size) break;
    cuts.push_back(at);
  }
  cuts.push_back(size);
  return cuts;
}

// The same bytes handed to NumberScanner through a socket in packets, so
// that numbers are split between reads, must give what the reader made of
// them in one read: the same values when it loaded them, a short even count
// when it found too few, and a failure or an odd count when it found damage.
void CheckSplitReads(const Outcome& reader, const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxSplitInput) return;
  int split[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, split) != 0) {
    Fail("socketpair failed");
  }
  size_t at = 0;
  for (size_t cut : CutPoints(data, size)) {
    if (::send(split[1], data + at, cut - at, MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(cut - at)) {
      Fail("send failed");
    }
    at = cut;
  }
  ::close(split[1]);
  const Scan scan = ScanAll(split[0]);
  ::close(split[0]);
  const bool odd = scan.values.size() % 2 != 0;
  switch (reader.kind) {
    case Outcome::kLoaded:
      if (scan.failed || scan.values.size() != reader.values.size()) {
        Fail("a split read scanned differently");
      }
      for (size_t i = 0; i < scan.values.size(); ++i) {
        if (!SameBits(scan.values[i], reader.values[i])) Fail("a split read gave another value");
      }
      break;
    case Outcome::kTooFew:
      if (scan.failed || odd || scan.values.size() >= 6) Fail("a split read found another count");
      break;
    case Outcome::kFormatError:
      if (!scan.failed && !odd) Fail("a split read missed the damage");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  file.Fill(data, size);
  CheckSplitReads(CheckReader(file, data, size), data, size);
  return 0;
}
