// The two fit commands: hand the data set to the solver library, write the
// result file, record the fit kind.
#pragma once

#include <functional>
#include <string>

#include "CommandOutcome.h"
#include "SolverLoader.h"
#include "UiHost.h"
#include "WindowState.h"

namespace corvan {

// Both commands load the solver library by its bare name, call its routine
// once and unload it again, so that no library stays loaded between fits.
// They then write the result file, named after DataFileName, in the
// process's working folder, and only then set the flags of a finished fit:
// a command that fails changes no flag and writes no file.
//
// Without a data set each shows the notice "还没有打开数据文件", and without
// a coefficient array (no highest power was ever accepted) the notice
// "还没有设定多项式拟合的最高次幂"; either way it does nothing else: the
// solver is not called and no file is written.  Each throws SolverError
// with "Can't Load Library!", "Can't Get Proc Tessiv Address!" (the library
// unloaded first) or "Can't Free!" (the routine has already filled Coef),
// or Error with "无法写入结果文件：PATH（REASON）", the old result file then
// untouched.
// Each returns Done once the result file is written and the flags are set,
// Refused after a notice.

// Polynomial fit of degree MMax: Coef[0..MMax] from the points in Data.
CommandOutcome RunPolynomialFit(WindowState& state, UiHost& host, SolverLoader& loader);

// Power-law fit y = A x^B through the line ln y = c0 + c1 ln x fitted to
// LnData, the logarithms of Data: Coef[0] = ln A, Coef[1] = B, the rest of
// Coef untouched.  A point with an x or y that is not above 0 is refused
// before anything else happens, with the notice
// "Y=Ax^B拟合要求X和Y都大于0：第N个点不符合", N the first such point counted
// from 1.
CommandOutcome RunPowerLawFit(WindowState& state, UiHost& host, SolverLoader& loader);

// The result file's name and bytes, handed to whoever writes it.
using ResultWriter = std::function<void(const std::string& name, std::string bytes)>;

// The two commands with their last step but one, the writing of the result
// file, left to write: it must write the file or throw as WriteResultFile
// does.  A caller whose writer only starts the writing (the batch tool,
// which fits on while the file and its folder reach the disk) has the flags
// of a finished fit before the file is written, and answers for the
// writing's failure itself; the commands above write before they return.
CommandOutcome RunPolynomialFit(WindowState& state, UiHost& host, SolverLoader& loader,
                                const ResultWriter& write);
CommandOutcome RunPowerLawFit(WindowState& state, UiHost& host, SolverLoader& loader,
                              const ResultWriter& write);

}  // namespace corvan
