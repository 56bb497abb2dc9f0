// Where a part of a zip package keeps its deflate stream, so that a faster
// inflater than libgsf's own can read it.  libgsf opens the package and
// decides which entry a part is; this only finds the bytes of that entry,
// and answers nothing unless what it finds agrees with libgsf in every
// way it can be asked: then the stream it names is the one libgsf would
// inflate, and its size the one libgsf would stop at.
#pragma once

#include <gsf/gsf.h>

#include <cstdint>
#include <optional>

namespace corvan::automation {

struct DeflatedPart {
  GsfInput* source;    // the package's bytes, libgsf's own input of them
  gsf_off_t offset;    // where the deflate stream starts in source
  gsf_off_t packed;    // its length there
  gsf_off_t inflated;  // the part's size, which inflating stops at
};

// The deflate stream of part, an entry libgsf opened from a zip package.
// Nothing for any other input, an entry stored without compression, one
// whose directory uses the zip64 extensions, a name the package's
// directory holds other than exactly once, or sizes and places that do
// not hold together; the caller then reads the part through libgsf.  The
// answer's source lives as long as part.
std::optional<DeflatedPart> FindDeflatedPart(GsfInput* part);

}  // namespace corvan::automation
