// Fitted values, residuals and the judgement of a fit, computed in the
// extended format and narrowed exactly where the footer's digits depend on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvan {

enum class FitKind { Polynomial, PowerLaw };

struct FitAssessment {
  std::vector<double> Fitted;     // data-set order
  std::vector<double> Residuals;  // measured minus fitted, data-set order
  float SumSquares = 0.0f;
  float StdDev = 0.0f;
  bool Poor = false;
  int32_t WorstPoint = 0;  // counted from 1 in chart order; 0 when none
  std::string FooterText;  // UTF-8
};

// The fitted polynomial at x: the running sum narrowed to single after
// every term.  Reads coef[0..mmax] only.
float EvalPoly(float x, const float* coef, int32_t mmax);

FitAssessment AssessFit(const float* x, const float* y, int32_t numPoints,
                        FitKind kind, const float* coef, int32_t mmax);

}  // namespace corvan
