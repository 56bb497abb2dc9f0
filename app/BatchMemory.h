// Whether the machine has the memory for a chart, asked before the chart is
// drawn: the system grants address space more readily than pages, so that a
// chart too large for the machine would otherwise start, and be ended by the
// out-of-memory killer midway, with nothing said.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvan {

// Bytes a chart of count points takes beyond the data set and the
// assessment's columns: its drawing (the chart module, Qt's GUI libraries
// and the picture), and for points out of chart order the sort, 16 bytes a
// point, and the copies in chart order of a power law's columns, which are
// doubles, 16 bytes a point more.
uint64_t ChartMemoryNeed(int64_t count, bool inChartOrder, bool doubleColumns);

// MemAvailable of /proc/meminfo's text in bytes; 0 when it has none.
uint64_t MemAvailableOf(std::string_view meminfo);

// The bytes this process may still take without the system swapping or
// ending it: the least of the memory the system calls available, the room
// under the address-space limit and the room under the cgroup's memory
// limit, each where it is known; UINT64_MAX when none is.
uint64_t AvailableMemory();

// Whether the chart may be started early, beside the load and fit
// (BatchChartWarmUp.h), for a run with a chart over the data files at
// paths: when the memory the system can give covers twice what the chart
// of the largest of them could take (out of order, in doubles), its points
// counted as if every pair took the four bytes "1 2\n" and a workbook held
// a full sheet besides.  Then no refusal or failure can depend on when the
// chart's libraries were mapped.
bool WarmUpFits(const std::vector<std::string>& paths);

}  // namespace corvan
