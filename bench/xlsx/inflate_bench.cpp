// What zlib alone takes to inflate one part of a zip package: the floor
// under any reader of that part.  Finds the entry by its name in the
// package's central directory, then inflates its deflate stream into a
// small buffer that stays in cache, several times; prints the best time in
// seconds and the bytes inflated, "SECONDS BYTES".
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PACKAGE PART [REPEATS]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string zip{std::istreambuf_iterator<char>(in), {}};
  const std::string part = argv[2];
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
  // The end of central directory record, then the directory's entries.
  const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return 1;
  size_t at = Le(zip, end + 16, 4);
  const uint32_t entries = Le(zip, end + 10, 2);
  size_t data = 0, compressed = 0;
  for (uint32_t i = 0; i < entries && at + 46 <= zip.size(); ++i) {
    const uint32_t nameLength = Le(zip, at + 28, 2);
    if (zip.compare(at + 46, nameLength, part) == 0 && Le(zip, at + 10, 2) == 8) {
      const size_t local = Le(zip, at + 42, 4);
      compressed = Le(zip, at + 20, 4);
      data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
    }
    at += 46 + nameLength + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
  }
  if (!compressed) {
    std::fprintf(stderr, "no deflated part %s\n", argv[2]);
    return 1;
  }
  static unsigned char out[1 << 16];
  double best = 1e30;
  uint64_t total = 0;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
    z.avail_in = uInt(compressed);
    total = 0;
    int result = Z_OK;
    while (result == Z_OK) {
      z.next_out = out;
      z.avail_out = sizeof out;
      result = inflate(&z, Z_NO_FLUSH);
      total += sizeof out - z.avail_out;
    }
    inflateEnd(&z);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (result != Z_STREAM_END) return 1;
    if (took.count() < best) best = took.count();
  }
  std::printf("%.4f %llu\n", best, static_cast<unsigned long long>(total));
  return 0;
}
