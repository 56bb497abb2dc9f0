#include "BatchMemory.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace corvan {

namespace {

// The chart's drawing at any size: a chart of 10^6 points in order took
// about 25 MiB beyond the fit; twice that leaves room for fonts and other
// displays' plugins.
constexpr uint64_t kDrawing = uint64_t{64} << 20;

std::string FileText(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first unsigned number in text; false when there is none.
bool LeadingNumber(std::string_view text, uint64_t& value) {
  const size_t at = text.find_first_of("0123456789");
  if (at == std::string_view::npos) return false;
  return std::from_chars(text.data() + at, text.data() + text.size(), value).ec == std::errc();
}

// The process's address space in bytes, from /proc/self/statm (pages).
uint64_t AddressSpace() {
  uint64_t pages = 0;
  if (!LeadingNumber(FileText("/proc/self/statm"), pages)) return 0;
  return pages * uint64_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace

uint64_t ChartMemoryNeed(int64_t count, bool inChartOrder, bool doubleColumns) {
  const uint64_t n = uint64_t(std::max<int64_t>(count, 0));
  if (inChartOrder) return kDrawing;
  return kDrawing + 16 * n + (doubleColumns ? 16 * n : 0);
}

uint64_t MemAvailableOf(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  size_t at = meminfo.find(kKey);
  // The key at the start of a line only.
  while (at != std::string_view::npos && at != 0 && meminfo[at - 1] != '\n')
    at = meminfo.find(kKey, at + 1);
  if (at == std::string_view::npos) return 0;
  std::string_view line = meminfo.substr(at + kKey.size());
  line = line.substr(0, line.find('\n'));
  uint64_t kib = 0;
  return LeadingNumber(line, kib) ? kib * 1024 : 0;
}

uint64_t AvailableMemory() {
  uint64_t room = std::numeric_limits<uint64_t>::max();
  if (const uint64_t available = MemAvailableOf(FileText("/proc/meminfo")); available > 0)
    room = available;
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const uint64_t used = AddressSpace();
    room = std::min<uint64_t>(room, limit.rlim_cur > used ? limit.rlim_cur - used : 0);
  }
  // The limit of the process's cgroup (version 2: the line "0::/path"), as a
  // container or a systemd unit sets it; "max" is none.
  const std::string groups = FileText("/proc/self/cgroup");
  const size_t line = groups.rfind("0::/");
  if (line != std::string::npos && (line == 0 || groups[line - 1] == '\n')) {
    std::string group = groups.substr(line + 3);
    group = "/sys/fs/cgroup" + group.substr(0, group.find('\n'));
    if (group.back() != '/') group += '/';
    uint64_t max = 0;
    uint64_t current = 0;
    if (LeadingNumber(FileText((group + "memory.max").c_str()), max) &&
        LeadingNumber(FileText((group + "memory.current").c_str()), current)) {
      room = std::min(room, max > current ? max - current : 0);
    }
  }
  return room;
}

bool WarmUpFits(const std::vector<std::string>& paths) {
  uint64_t largest = 0;
  for (const std::string& path : paths) {
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0) largest = std::max(largest, uint64_t(file.st_size));
  }
  const uint64_t points = largest / 4 + (uint64_t{1} << 20);
  if (points > uint64_t(INT32_MAX)) return false;
  return AvailableMemory() / 2 >= ChartMemoryNeed(int64_t(points), false, true);
}

}  // namespace corvan
