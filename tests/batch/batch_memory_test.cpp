// The batch tool's weighing of a chart's memory: what it counts for a chart
// and where it reads what the system has.
#include "BatchMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvan {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(BatchMemory, ChartNeedGrowsWithPointsOutOfOrderOnly) {
  const uint64_t drawing = ChartMemoryNeed(0, false, false);
  EXPECT_GT(drawing, 0u);
  // In order the chart shares the fit's columns: the same at any size.
  EXPECT_EQ(ChartMemoryNeed(100000000, true, false), drawing);
  EXPECT_EQ(ChartMemoryNeed(100000000, true, true), drawing);
  // Out of order: the sort's 16 bytes a point, and a power law's two
  // columns of doubles in chart order beside them.
  EXPECT_EQ(ChartMemoryNeed(100000000, false, false), drawing + 1600000000u);
  EXPECT_EQ(ChartMemoryNeed(100000000, false, true), drawing + 3200000000u);
  EXPECT_EQ(ChartMemoryNeed(-1, false, false), drawing);
}

TEST(BatchMemory, MemAvailableIsReadFromItsOwnLine) {
  struct Case {
    const char* name;
    std::string meminfo;
    uint64_t bytes;
  };
  const Case cases[] = {
      {"as Linux writes it",
       "MemTotal:       24576000 kB\nMemFree:         1000 kB\nMemAvailable:   20000000 kB\n"
       "Buffers:          5000 kB\n",
       uint64_t{20000000} * 1024},
      {"last line without a line end", "MemTotal: 2048 kB\nMemAvailable: 1024 kB",
       uint64_t{1024} * 1024},
      {"absent (kernels before 3.14)", "MemTotal: 2048 kB\nMemFree: 1024 kB\n", 0},
      {"only inside another key", "XMemAvailable: 5 kB\n", 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemAvailableOf(c.meminfo), c.bytes);
  }
}

TEST(BatchMemory, AvailableMemoryIsWhatThisMachineHas) {
  // Some memory, and no more than the machine's: a test process runs in
  // a few MiB, on no machine of a petabyte.
  const uint64_t available = AvailableMemory();
  EXPECT_GT(available, kMiB);
  EXPECT_LT(available, uint64_t{1} << 50);
}

// The chart starts early only where the data file could not press on the
// memory: a file whose size alone could hold more points than a chart
// takes is refused however much the machine has, and the largest of the
// files given decides.
TEST(BatchMemory, ChartStartsEarlyOnlyBesideDataThatCannotPress) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("corvan-warm-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path small = dir / "small.txt";
  std::ofstream(small) << "1 2\n3 4\n5 7\n";
  const fs::path huge = dir / "huge.txt";  // sparse: 9 GB of size, no blocks
  std::ofstream(huge).close();
  fs::resize_file(huge, uint64_t{9} << 30);
  EXPECT_FALSE(WarmUpFits({huge.string()}));
  EXPECT_FALSE(WarmUpFits({small.string(), huge.string()}));
  if (AvailableMemory() >= (uint64_t{1} << 30)) {
    EXPECT_TRUE(WarmUpFits({small.string()}));
    EXPECT_TRUE(WarmUpFits({small.string(), (dir / "missing.txt").string()}));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvan
