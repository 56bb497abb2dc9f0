// The draw command's gate, its choice of fit kind and its check mark.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "DrawCommand.h"
#include "Texts.h"

namespace corvan {
namespace {

using testing::RecordingHost;

// Three points (1, 2), (2, 8), (3, 18) fitted by the line -5 + 8x, with the
// coefficients' array laid out as either fit leaves it.
WindowState FittedState(float c0, float c1) {
  WindowState s;
  s.NumPoints = 3;
  s.Data = std::make_unique<PointColumns>(3);
  s.LnData = std::make_unique<PointColumns>(3);
  const float x[] = {1, 2, 3};
  const float y[] = {2, 8, 18};
  for (int i = 0; i < 3; ++i) {
    s.Data->X()[i] = x[i];
    s.Data->Y()[i] = y[i];
  }
  // A degree of 1 means two coefficients, so Coef below needs MMax + 1 entries, the constant term
  // first.
  s.MMax = 1;
  s.Coef = std::make_unique<float[]>(2);
  s.Coef[0] = c0;
  s.Coef[1] = c1;
  s.Cmd.openChecked = true;
  s.Cmd.jiSuanChecked = true;
  s.Cmd.jiSuanEnabled = true;
  s.Cmd.drawEnabled = true;
  return s;
}

TEST(DrawCommand, WithoutANewFitOnlyShowsTheNotice) {
  for (bool drawnBefore : {false, true}) {
    WindowState s = FittedState(-5, 8);
    // This unchecked mark alone closes the gate: data, coefficients and a fit kind are all in
    // place, so the refusal can have no other cause.
    s.Cmd.jiSuanChecked = false;
    s.Cmd.multiChecked = true;
    // Both earlier states are tried, because a refusal that set or cleared the mark would go
    // unseen in one of them.
    s.Cmd.drawChecked = drawnBefore;
    const CommandState before = s.Cmd;
    RecordingHost host;

    EXPECT_FALSE(RunDrawCommand(s, host).has_value());
    EXPECT_EQ(host.notices, std::vector<std::string>{texts::kNoNewFit});
    EXPECT_TRUE(host.errorBoxes.empty());
    EXPECT_EQ(s.Cmd.drawChecked, before.drawChecked);
    EXPECT_EQ(s.Cmd.multiChecked, before.multiChecked);
    EXPECT_EQ(s.Cmd.jiSuanEnabled, before.jiSuanEnabled);
    EXPECT_EQ(s.Coef[0], -5.0f);
  }
}

TEST(DrawCommand, FitKindFollowsTheCheckMarks) {
  struct Case {
    bool multi, yAxB1;
    FitKind kind;
  };
  // The power law is chosen only when its mark stands alone; with both marks or neither, the
  // polynomial wins.
  const Case cases[] = {{true, false, FitKind::Polynomial},
                        {false, true, FitKind::PowerLaw},
                        {true, true, FitKind::Polynomial},
                        {false, false, FitKind::Polynomial}};
  for (const Case& c : cases) {
    CommandState cmd;
    cmd.multiChecked = c.multi;
    cmd.yAxB1Checked = c.yAxB1;
    EXPECT_EQ(DrawFitKind(cmd), c.kind) << c.multi << c.yAxB1;
  }
}

TEST(DrawCommand, PolynomialFitIsAssessedAndDrawChecked) {
  WindowState s = FittedState(-5, 8);
  s.Cmd.multiChecked = true;
  RecordingHost host;

  const auto drawn = RunDrawCommand(s, host);
  ASSERT_TRUE(drawn.has_value());
  EXPECT_TRUE(host.notices.empty());
  EXPECT_TRUE(s.Cmd.drawChecked);
  EXPECT_EQ(drawn->X, s.Data->X());
  EXPECT_EQ(drawn->Y, s.Data->Y());
  EXPECT_EQ(drawn->NumPoints, 3);
  // The line gives -5 + 8 = 3, -5 + 16 = 11 and -5 + 24 = 19, small whole numbers that floating
  // point holds exactly, so no tolerance is needed.
  EXPECT_EQ(drawn->Fit.Fitted, (std::vector<double>{3, 11, 19}));
  // Residuals are measured minus fitted: 2 - 3, 8 - 11 and 18 - 19. Their squares sum to 11, and
  // three points less two coefficients leave the divisor 1.
  EXPECT_EQ(drawn->Fit.Residuals, (std::vector<double>{-1, -3, -1}));
  // s = sqrt(11 / 1), poor; the largest residual is the second point's.
  EXPECT_EQ(drawn->Fit.FooterText, std::string(texts::kFooterStart) + "3.316625" +
                                       texts::kVerdictPoor + texts::kDeleteHead + "2" +
                                       texts::kDeleteTail);
}

TEST(DrawCommand, PowerLawFitIsAssessedAndDrawChecked) {
  // y = 2 x^2 fits the three points exactly.
  WindowState s = FittedState(std::log(2.0f), 2);
  // For this kind Coef[0] is the logarithm of the factor and Coef[1] the exponent, so x = 3 gives
  // exp(ln 2) * 3^2 = 18.
  s.Cmd.yAxB1Checked = true;
  RecordingHost host;

  const auto drawn = RunDrawCommand(s, host);
  ASSERT_TRUE(drawn.has_value());
  EXPECT_TRUE(s.Cmd.drawChecked);
  // The size must hold before the loop indexes the vectors, hence an assertion that stops the
  // test.
  ASSERT_EQ(drawn->Fit.Fitted.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The factor passes through a logarithm and back, which rounds, so the match is close and not
    // exact.
    EXPECT_NEAR(drawn->Fit.Fitted[i], s.Data->Y()[i], 1e-5);
    EXPECT_NEAR(drawn->Fit.Residuals[i], 0, 1e-5);
  }
  EXPECT_FALSE(drawn->Fit.Poor);
}

TEST(DrawCommand, StateWithoutDataDrawsAnEmptyChart) {
  WindowState s;
  // The gate looks at this mark and not at the data, so a state with no points and no coefficients
  // still gets through.
  s.Cmd.jiSuanChecked = true;
  s.Cmd.multiChecked = true;
  RecordingHost host;

  const auto drawn = RunDrawCommand(s, host);
  ASSERT_TRUE(drawn.has_value());
  EXPECT_EQ(drawn->NumPoints, 0);
  EXPECT_TRUE(drawn->Fit.Fitted.empty());
  // With no points there is no deviation to print and no verdict, so the footer ends after its
  // opening text.
  EXPECT_EQ(drawn->Fit.FooterText, texts::kFooterStart);
  EXPECT_TRUE(s.Cmd.drawChecked);
  EXPECT_TRUE(host.notices.empty());
}

}  // namespace
}  // namespace corvan
