#include "IgzipPart.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>

namespace corvan::automation {

IgzipPart::IgzipPart(const DeflatedPart& part)
    : packed_(gsf_input_proxy_new_section(part.source, part.offset, part.packed)),
      state_(std::make_unique<inflate_state>()),
      in_(new uint8_t[kInBytes]),
      inLeft_(part.packed),
      outLeft_(part.inflated) {
  isal_inflate_init(state_.get());
  state_->crc_flag = ISAL_DEFLATE;  // the raw stream of a zip entry
  broken_ = !packed_;
}

IgzipPart::~IgzipPart() = default;

bool IgzipPart::Read(uint8_t* buffer, size_t count) {
  if (broken_ || gsf_off_t(count) > outLeft_) return false;
  inflate_state& s = *state_;
  s.next_out = buffer;
  s.avail_out = uint32_t(count);
  while (s.avail_out > 0) {
    if (s.block_state == ISAL_BLOCK_FINISH) break;  // the stream ended first
    if (s.avail_in == 0 && inLeft_ > 0) {
      const size_t take = size_t(std::min<gsf_off_t>(inLeft_, gsf_off_t(kInBytes)));
      if (!gsf_input_read(packed_.get(), take, in_.get())) break;
      inLeft_ -= gsf_off_t(take);
      s.next_in = in_.get();
      s.avail_in = uint32_t(take);
    }
    const uint32_t before = s.avail_out, fed = s.avail_in;
    if (isal_inflate(&s) != ISAL_DECOMP_OK) break;
    // Neither bytes out nor bytes taken, with no more to give: the packed
    // bytes end inside the stream.
    if (s.avail_out == before && s.avail_in == fed && inLeft_ == 0) break;
  }
  outLeft_ -= gsf_off_t(count - s.avail_out);
  broken_ = s.avail_out != 0;
  return !broken_;
}

}  // namespace corvan::automation
