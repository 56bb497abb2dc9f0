// The chart the batch tool saves lives in a module of its own beside the
// tool, loaded only when a chart is asked for: the chart needs Qt's GUI
// libraries, and mapping them at start cost every run about 0.02 s, a
// fifteenth of a fit of ten million points.
#pragma once

#include "BatchOptions.h"
#include "DrawCommand.h"

namespace corvan {

// The module, found as the solver library is: in the tool's folder first.
inline constexpr char kBatchChartModule[] = "corvan-fit-chart";

// Saves the chart the window shows after a draw of drawn, at the size of
// its panel, to options.chartFile in the type its extension names, and
// returns the exit code.  A file that cannot be written throws.
using SaveBatchChart = int (*)(const BatchOptions& options, const DrawnFit& drawn, int argc,
                               char** argv);
inline constexpr char kSaveBatchChart[] = "CorvanSaveBatchChart";

// Does what of the chart's start needs no application object and may run
// on any thread, beside the fit (BatchChartWarmUp.h): fontconfig's reading
// of its configuration and font list, which the chart's first text would
// otherwise start.
using WarmBatchChart = void (*)();
inline constexpr char kWarmBatchChart[] = "CorvanWarmBatchChart";

}  // namespace corvan
