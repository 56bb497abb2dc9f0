// Fitted values, residuals and the judgement of a fit, computed in the
// extended format and narrowed exactly where the footer's digits depend on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PolynomialValues.h"
#include "ValueColumn.h"

namespace corvan {

enum class FitKind { Polynomial, PowerLaw };

// Fitted and Residuals are in data-set order.  A polynomial's fitted values
// are singles and its residuals are formed from them and a copy of the
// measured y (ValueColumn), a power law's are doubles.
struct FitAssessment {
  ValueColumn Fitted;
  ValueColumn Residuals;  // measured minus fitted
  float SumSquares = 0.0f;
  float StdDev = 0.0f;
  bool Poor = false;
  int32_t WorstPoint = 0;  // counted from 1 in chart order; 0 when none
  std::string FooterText;  // UTF-8
  // WorstPoint's index in the data set, for its x and y; -1 when none.
  int32_t WorstIndex = -1;
};

// Whether AssessFit keeps Fitted and Residuals for a chart, or gives only
// the judgement (SumSquares, StdDev, Poor, WorstPoint, FooterText), which
// saves a polynomial's copy of the measured y.
enum class AssessedColumns { Keep, Drop };

// Judges the fit held in coef against the numPoints points (x[i], y[i]).
// Polynomial: coef[0..mmax]; power law: coef[0] = ln A and coef[1] = B.
// Reads its inputs only.  With AssessedColumns::Drop, Fitted and Residuals
// may come back empty; the judgement has the same bits either way.
//
// Chart order, in which WorstPoint counts, is ascending x with equal x kept
// in data-set order; a NaN x sorts after every number.  Finding the point
// costs one more pass over the points, so a draw stays linear in their
// number.
//
// Values that are not finite never stop it: when the standard deviation
// comes out NaN or infinite the fit is poor, no point is suggested
// (WorstPoint 0, so the footer has no deletion advice) and the footer shows
// the number as "nan" or "inf".  The deviation divides by numPoints - 2; with
// fewer than 3 points (no data set at all, or a damaged state) there is
// nothing to divide by and StdDev is NaN, judged as above.
FitAssessment AssessFit(const float* x, const float* y, int32_t numPoints, FitKind kind,
                        const float* coef, int32_t mmax,
                        AssessedColumns columns = AssessedColumns::Keep);

// The footer line (UTF-8) of a fit judged so: the standard deviation as
// "#0.000000", the verdict, and the point advised for deletion when
// worstPoint > 0.  The reference assessment composes its footer here too,
// so that comparing the two checks the numbers, with the sentence written
// once.
std::string FooterLine(float stdDev, bool poor, int32_t worstPoint);

}  // namespace corvan
