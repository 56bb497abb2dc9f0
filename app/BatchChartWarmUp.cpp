#include "BatchChartWarmUp.h"

#include <exception>
#include <system_error>

#include "BatchChart.h"
#include "BatchMemory.h"

namespace corvan {

BatchChartWarmUp::BatchChartWarmUp(const BatchOptions& options) {
  if (options.chartFile.empty() || !WarmUpFits(options.dataPaths)) return;
  try {
    thread_ = std::thread([this] {
      try {
        if (!module_.Load(kBatchChartModule)) return;
        if (auto warm = reinterpret_cast<WarmBatchChart>(module_.Resolve(kWarmBatchChart))) warm();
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
