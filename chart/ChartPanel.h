// The room the main window gives its chart, and the size the batch tool
// draws its chart at: one place, so that a saved chart from either looks
// the same.
#pragma once

#include <QSize>

namespace corvan {

// The main window's outer width (in both its layouts) and the chart
// panel's height; the panel spans the window's client width.
inline constexpr int kMainWindowOuterWidth = 400;
inline constexpr int kChartPanelHeight = 313;

// The sizing border the batch tool takes off each side of the window's
// outer width, standing in for a frame it has no window manager to ask.
inline constexpr int kBatchFrameBorder = 4;

// The chart corvan-fit saves: the window's outer width less that border,
// and the panel's height.
constexpr QSize BatchChartSize() {
  return QSize(kMainWindowOuterWidth - 2 * kBatchFrameBorder, kChartPanelHeight);
}

}  // namespace corvan
