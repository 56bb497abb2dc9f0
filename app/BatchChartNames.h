// The charts of a run over several data files: one for each, named after
// it, so that no fit's chart overwrites another's.
#pragma once

#include <string>

#include "BatchOptions.h"

namespace corvan {

// The chart saved for dataFile: options.chartFile itself when the run takes
// one data file, else DIR/NAME-DATASTEM.EXT for a chart DIR/NAME.EXT,
// DATASTEM the name of dataFile without its folder and its last "." and
// what follows (a name whose only "." is its first character kept whole),
// as kBatchHelp says.  Empty without a chart.  The chart's name must have
// an extension (ChartFormatOf).
std::string ChartFileFor(const BatchOptions& options, const std::string& dataFile);

// False, with problem naming them and the chart, when two of the data files
// would be charted to one file: a script that gets one chart for two fits
// has lost one without a word.
bool DistinctCharts(const BatchOptions& options, std::string& problem);

}  // namespace corvan
