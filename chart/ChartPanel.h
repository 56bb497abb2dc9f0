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

// The chart panel's raised bevel, one pixel wide; the chart fills the
// panel inside it.
inline constexpr int kChartPanelBevel = 1;

// The chart's size in the main window when the window manager's frame takes
// frameWidth pixels of the outer width, left and right together: the panel
// spans the client width.
constexpr QSize ChartSizeInWindow(int frameWidth) {
  return QSize(kMainWindowOuterWidth - frameWidth - 2 * kChartPanelBevel,
               kChartPanelHeight - 2 * kChartPanelBevel);
}

// The chart corvan-fit saves: the window's own on a desktop whose windows
// have no frame (a bare X server), since it has no window manager to ask.
constexpr QSize BatchChartSize() { return ChartSizeInWindow(0); }

}  // namespace corvan
