#include "DrawCommand.h"

#include <algorithm>

#include "Texts.h"

namespace corvan {

FitKind DrawFitKind(const CommandState& cmd) {
  return cmd.yAxB1Checked && !cmd.multiChecked ? FitKind::PowerLaw : FitKind::Polynomial;
}

std::optional<DrawnFit> RunDrawCommand(WindowState& state, UiHost& host,
                                       AssessedColumns columns) {
  if (!state.Cmd.jiSuanChecked) {
    host.ShowNotice(texts::kNoNewFit);
    return std::nullopt;
  }
  DrawnFit drawn;
  // A fit is refused without a data set, so both are present here unless the
  // state was built by hand; then the chart is shown empty rather than read
  // through a missing array.
  if (state.Data && state.Coef) {
    drawn.Points = state.Data;
    drawn.X = state.Data->X();
    drawn.Y = state.Data->Y();
    drawn.NumPoints = state.NumPoints;
    drawn.Kind = DrawFitKind(state.Cmd);
    if (drawn.Kind == FitKind::Polynomial)
      drawn.Coef.assign(state.Coef.get(), state.Coef.get() + std::max(state.MMax, 0) + 1);
    drawn.Fit = AssessFit(drawn.X, drawn.Y, drawn.NumPoints, drawn.Kind, state.Coef.get(),
                          state.MMax, columns);
  } else {
    drawn.Fit.FooterText = texts::kFooterStart;
  }
  state.Cmd.drawChecked = true;
  return drawn;
}

}  // namespace corvan
