// A part's deflate stream (DeflatedPart.h) inflated by ISA-L's igzip, a
// piece at a time: several times as fast as zlib on a sheet's XML, where
// inflating takes as long as the rest of a read.  Its bytes are zlib's to
// the bit, as a deflate stream has one meaning; a stream that is damaged,
// or that ends before the part's size or its packed bytes before the
// stream, fails.
#pragma once

#include <gsf/gsf.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "DeflatedPart.h"
#include "GsfSupport.h"

struct inflate_state;

namespace corvan::automation {

class IgzipPart {
 public:
  explicit IgzipPart(const DeflatedPart& part);
  ~IgzipPart();
  IgzipPart(const IgzipPart&) = delete;
  IgzipPart& operator=(const IgzipPart&) = delete;

  // The bytes of the part not yet read.
  gsf_off_t Remaining() const { return outLeft_; }
  // Fills buffer with the next count bytes of the part, count at most
  // Remaining(); false on damage.
  bool Read(uint8_t* buffer, size_t count);

 private:
  static constexpr size_t kInBytes = size_t(64) << 10;
  GPtr<GsfInput> packed_;  // the stream's bytes alone
  std::unique_ptr<inflate_state> state_;
  std::unique_ptr<uint8_t[]> in_;
  gsf_off_t inLeft_ = 0;   // packed bytes not yet handed to the inflater
  gsf_off_t outLeft_ = 0;  // bytes of the part not yet inflated
  bool broken_ = false;
};

}  // namespace corvan::automation
