#include "BatchChartWarmUp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <system_error>

#include "BatchChart.h"
#include "BatchMemory.h"

namespace corvan {

bool WarmUpFits(const BatchOptions& options) {
  if (options.chartFile.empty()) return false;
  uint64_t largest = 0;
  for (const std::string& path : options.dataPaths) {
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0) largest = std::max(largest, uint64_t(file.st_size));
  }
  const uint64_t points = largest / 4 + (uint64_t{1} << 20);
  if (points > uint64_t(INT32_MAX)) return false;
  return AvailableMemory() / 2 >= ChartMemoryNeed(int64_t(points), false, true);
}

BatchChartWarmUp::BatchChartWarmUp(const BatchOptions& options) {
  if (!WarmUpFits(options)) return;
  try {
    thread_ = std::thread([this] {
      try {
        if (!module_.Load(kBatchChartModule)) return;
        if (auto warm = reinterpret_cast<WarmBatchChart>(module_.Resolve(kWarmBatchChart)))
          warm();
      } catch (const std::exception&) {
        // The chart meets the failure again, and reports it.
      }
    });
  } catch (const std::system_error&) {
    // No thread: the chart starts as it would without the warm-up.
  }
}

void BatchChartWarmUp::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace corvan
