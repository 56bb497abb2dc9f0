// The draw command's steps that need no chart: the gate, the assessment of
// the last fit and the check mark.  The window shows the panel and hands
// what this returns to the chart.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Assessment.h"
#include "UiHost.h"
#include "WindowState.h"

namespace corvan {

// What one draw puts in the chart.  X and Y point into the window state's
// data set, Points, which whoever keeps a copy of Points keeps alive past
// the next open command.  Fit.Fitted and Fit.Residuals hold NumPoints
// values each, in data-set order, unless the draw was asked for the
// judgement alone (AssessedColumns::Drop); a chart then forms a
// polynomial's values again from Kind and Coef, as the assessment did.
struct DrawnFit {
  std::shared_ptr<const PointColumns> Points;
  const float* X = nullptr;
  const float* Y = nullptr;
  int32_t NumPoints = 0;
  FitAssessment Fit;
  FitKind Kind = FitKind::Polynomial;
  std::vector<float> Coef;  // a polynomial's coefficients, MMax + 1 of them
};

// The fit kind the check marks record: the power law only when its mark is
// set and the polynomial's is not.
FitKind DrawFitKind(const CommandState& cmd);

// Without a fit since the last load: ShowNotice("还没有重新拟合曲线"), nothing
// else changes, and nothing is returned.  Otherwise assesses the last fit,
// checks btnDraw and returns what the chart shows.  A state that holds no
// data set or no coefficients yields an empty fit with the footer's first
// text.
std::optional<DrawnFit> RunDrawCommand(WindowState& state, UiHost& host,
                                       AssessedColumns columns = AssessedColumns::Keep);

}  // namespace corvan
