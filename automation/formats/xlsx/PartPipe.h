// A part of a package read on a second thread, a piece at a time, so that
// inflating the next piece overlaps with parsing this one: a sheet's XML
// is several times its compressed size, and inflating it alone takes a
// good part of the time a sheet takes to read.  Where the build has ISA-L
// and the part's deflate stream can be found (DeflatedPart.h), igzip
// inflates it (IgzipPart.h); otherwise libgsf does, through zlib.
#pragma once

#include <gsf/gsf.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace corvan::automation {

class IgzipPart;

class PartPipe {
 public:
  // Starts reading input from where it stands, which must outlive the
  // pipe and must not be used elsewhere until the pipe is gone.  A part of
  // at most one piece is read on the calling thread instead, as a thread
  // would cost more than it saves.  name is for messages.
  PartPipe(GsfInput* input, std::string name);
  // Stops the reading thread, wherever it is.
  ~PartPipe();
  PartPipe(const PartPipe&) = delete;
  PartPipe& operator=(const PartPipe&) = delete;

  // The next piece of the part in order, empty at its end; the bytes stay
  // valid until the next call.  Throws WorkbookFileError when the part
  // cannot be inflated, after the pieces read before the damage.
  std::span<const char> Next();

  static constexpr size_t kPieceBytes = size_t(64) << 10;

  // Whether the pipe inflates with igzip, for the tests that hold the two
  // roads to the same bytes.
  bool Fast() const { return fast_ != nullptr; }
  // Makes the pipes made after it take libgsf's road alone (false) or
  // igzip's where they can (true, the default), for those tests.
  static void AllowFast(bool allow);
  // Whether the build has igzip's road at all.
  static bool FastBuilt();

 private:
  static constexpr size_t kPieces = 8;
  void Produce();
  // The bytes of the part not yet read.
  gsf_off_t Remaining() const;
  // Reads the next piece of the part into buffer; false on damage.
  bool ReadPiece(char* buffer, size_t& count);

  GsfInput* input_;
  std::unique_ptr<IgzipPart> fast_;
  std::string name_;
  std::unique_ptr<char[]> buffers_;
  std::array<size_t, kPieces> sizes_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t produced_ = 0;  // pieces read so far, the last one included
  size_t consumed_ = 0;  // pieces handed out; the last is still in use
  bool ended_ = false;   // no piece follows the produced ones
  bool failed_ = false;  // and the one after them could not be inflated
  bool stopping_ = false;
  bool inline_ = false;
  std::thread thread_;
};

}  // namespace corvan::automation
