// The part of a chart's start that needs no application object, taken
// while the first data file is loaded and fitted: the mapping of the chart
// module with Qt's GUI libraries, and fontconfig's reading of its
// configuration and its font list.  Together they cost a chart about as
// much as drawing three million points, and the load and the fit leave a
// core idle now and then (the start of the process, the solver's and the
// assessment's lone stretches), which the thread can fill: the work is
// the chart's own, done earlier.  It keeps the ordinary priority: a thread
// of idle priority would starve on a busy machine while the chart waits
// for it, and one lowered cannot be raised again without privilege.
//
// It runs only where the machine has room for the data set and the chart
// many times over (WarmUpFits, BatchMemory.h): the memory it takes early
// is memory the chart takes anyway, and whether a chart is refused or a
// load fails must not depend on when that was.  Its own failures are
// silent; the chart meets them again when it loads the module and says so
// then.
#pragma once

#include <thread>

#include "BatchOptions.h"
#include "LibrarySolverLoader.h"

namespace corvan {

class BatchChartWarmUp {
 public:
  // Starts the warm-up when options ask for a chart and WarmUpFits;
  // otherwise does nothing.
  explicit BatchChartWarmUp(const BatchOptions& options);
  ~BatchChartWarmUp() { Wait(); }
  BatchChartWarmUp(const BatchChartWarmUp&) = delete;
  BatchChartWarmUp& operator=(const BatchChartWarmUp&) = delete;

  // Returns once the warm-up is over (at once when none runs).
  void Wait();

 private:
  // Made on the calling thread, which so stays the one Qt counts as the
  // main thread, where the chart's application object is made.
  LibrarySolverLoader module_;
  std::thread thread_;
};

}  // namespace corvan
