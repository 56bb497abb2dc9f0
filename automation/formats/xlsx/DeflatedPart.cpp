#include "DeflatedPart.h"

#include <cstring>
#include <string>
#include <vector>

#include "GsfSupport.h"

namespace corvan::automation {

namespace {

uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// count bytes of input at offset into out; false where it has not them.
bool ReadAt(GsfInput* input, gsf_off_t offset, size_t count, uint8_t* out) {
  const gsf_off_t size = gsf_input_size(input);
  if (offset < 0 || offset > size || gsf_off_t(count) > size - offset) return false;
  return count == 0 || (!gsf_input_seek(input, offset, G_SEEK_SET) &&
                        gsf_input_read(input, count, out) != nullptr);
}

// The entry's name in its package: the names of the folders from the top
// of the package down to part, as libgsf split the directory's names.
bool PathOf(GsfInput* part, std::string& path) {
  const char* name = gsf_input_name(part);
  if (!name) return false;
  path = name;
  for (GsfInfile* folder = gsf_input_container(part);
       folder && gsf_input_container(GSF_INPUT(folder));
       folder = gsf_input_container(GSF_INPUT(folder))) {
    const char* folderName = gsf_input_name(GSF_INPUT(folder));
    if (!folderName) return false;
    path = std::string(folderName) + "/" + path;
  }
  return true;
}

constexpr size_t kTrailerBytes = 22;     // the end of central directory record
constexpr size_t kLocatorBytes = 20;     // the zip64 locator before it
constexpr size_t kEntryBytes = 46;       // a directory entry's fixed part
constexpr size_t kLocalBytes = 30;       // a local header's fixed part
constexpr size_t kCommentMax = 65535;    // the longest comment after the record
constexpr uint32_t kWide = 0xffffffffu;  // a field that the zip64 extension holds
constexpr uint32_t kDeflated = 8;

}  // namespace

std::optional<DeflatedPart> FindDeflatedPart(GsfInput* part) {
  if (!GSF_IS_INFILE_ZIP(part) || gsf_input_tell(part) != 0) return std::nullopt;
  // libgsf answers an entry's compression method as its compression level.
  int method = -1;
  g_object_get(part, "compression-level", &method, nullptr);
  if (method != int(kDeflated)) return std::nullopt;
  GsfInput* shared = nullptr;
  g_object_get(part, "source", &shared, nullptr);
  if (!shared) return std::nullopt;
  g_object_unref(shared);  // part holds its own reference for as long as it lives
  std::string path;
  if (!PathOf(part, path)) return std::nullopt;
  // A reader of its own, so that where libgsf stands in the package moves
  // nowhere.
  const GPtr<GsfInput> source(gsf_input_proxy_new(shared));
  if (!source) return std::nullopt;
  const gsf_off_t size = gsf_input_size(source.get());

  // The end of central directory record, the last one in the package's
  // final bytes, as libgsf finds it.
  const size_t tailBytes = size_t(std::min<gsf_off_t>(size, kCommentMax + kTrailerBytes));
  std::vector<uint8_t> tail(tailBytes);
  const gsf_off_t tailAt = size - gsf_off_t(tailBytes);
  if (tailBytes < kTrailerBytes || !ReadAt(source.get(), tailAt, tailBytes, tail.data())) {
    return std::nullopt;
  }
  size_t trailer = tailBytes - kTrailerBytes + 1;
  do {
    --trailer;
  } while (trailer > 0 && std::memcmp(&tail[trailer], "PK\x05\x06", 4) != 0);
  if (std::memcmp(&tail[trailer], "PK\x05\x06", 4) != 0) return std::nullopt;
  // A zip64 directory is libgsf's to read.
  const gsf_off_t trailerAt = tailAt + gsf_off_t(trailer);
  uint8_t locator[4];
  if (trailerAt >= gsf_off_t(kLocatorBytes) &&
      ReadAt(source.get(), trailerAt - gsf_off_t(kLocatorBytes), 4, locator) &&
      std::memcmp(locator, "PK\x06\x07", 4) == 0) {
    return std::nullopt;
  }
  const uint32_t entries = Le(&tail[trailer + 10], 2);
  gsf_off_t at = Le(&tail[trailer + 16], 4);

  // The one entry of that name.
  std::optional<DeflatedPart> found;
  std::vector<uint8_t> name;
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t entry[kEntryBytes];
    if (!ReadAt(source.get(), at, kEntryBytes, entry) || std::memcmp(entry, "PK\x01\x02", 4) != 0) {
      return std::nullopt;
    }
    const uint32_t nameBytes = Le(entry + 28, 2);
    name.resize(nameBytes);
    if (!ReadAt(source.get(), at + gsf_off_t(kEntryBytes), nameBytes, name.data())) {
      return std::nullopt;
    }
    if (nameBytes == path.size() && std::memcmp(name.data(), path.data(), nameBytes) == 0) {
      if (found) return std::nullopt;
      const uint32_t packed = Le(entry + 20, 4), inflated = Le(entry + 24, 4);
      const uint32_t local = Le(entry + 42, 4);
      if (Le(entry + 10, 2) != kDeflated || packed == kWide || inflated == kWide ||
          local == kWide) {
        return std::nullopt;
      }
      found = DeflatedPart{shared, local, packed, inflated};
    }
    at += gsf_off_t(kEntryBytes + nameBytes + Le(entry + 30, 2) + Le(entry + 32, 2));
  }
  if (!found || found->inflated != gsf_input_size(part)) return std::nullopt;

  // The stream starts after the local header's own name and extra field,
  // as libgsf reads it, and must lie wholly inside the package.
  uint8_t header[kLocalBytes];
  if (!ReadAt(source.get(), found->offset, kLocalBytes, header) ||
      std::memcmp(header, "PK\x03\x04", 4) != 0) {
    return std::nullopt;
  }
  found->offset += gsf_off_t(kLocalBytes + Le(header + 26, 2) + Le(header + 28, 2));
  if (found->offset > size || found->packed > size - found->offset) return std::nullopt;
  return found;
}

}  // namespace corvan::automation
