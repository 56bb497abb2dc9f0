// The two fit commands: hand the data set to the solver library, write the
// result file, record the fit kind.
#pragma once

#include "SolverLoader.h"
#include "UiHost.h"
#include "WindowState.h"

namespace corvan {

// Polynomial fit of degree MMax.  Without a data set: ShowNotice("还没有打开数据文件")
// and nothing else.  Throws Error with "Can't Load Library!",
// "Can't Get Proc Tessiv Address!" or "Can't Free!", or
// "无法写入结果文件：NAME"; flags change only after the file is written.
void RunPolynomialFit(WindowState& state, UiHost& host, SolverLoader& loader);

// Power-law fit y = A x^B through a line on the logarithms.  Points with
// x <= 0 or y <= 0 are refused with a notice naming the first one.
void RunPowerLawFit(WindowState& state, UiHost& host, SolverLoader& loader);

}  // namespace corvan
