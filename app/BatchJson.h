// What --json prints: one line of JSON a data file, its schema in
// corvan-fit(1).  The numbers are the values the result file and the footer
// are made from, so that a script reads the same fit without parsing either.
#pragma once

#include <string>

#include "CoefficientRounding.h"
#include "DrawCommand.h"
#include "WindowState.h"

namespace corvan {

// The object of a fit of file (as the caller gave it) that state holds and
// drawn judges, of the kind drawn was assessed as.  resultFile and chart
// are paths; chart is empty when none was saved.  hurting is the judgement
// of the coefficients' rounding when it Hurts, else null.  Ends in a line
// end.
std::string FitJsonLine(const std::string& file, const WindowState& state, FitKind kind,
                        const DrawnFit& drawn, const std::string& resultFile,
                        const std::string& chart, const CoefficientRounding* hurting);

// The object of a file that gave no fit: message as stderr had it, kind one
// of "data", "too_few", "file" or "solver", and the exit code the file
// gave.  Ends in a line end.
std::string FailureJsonLine(const std::string& file, const std::string& message, const char* kind,
                            int exitCode);

}  // namespace corvan
