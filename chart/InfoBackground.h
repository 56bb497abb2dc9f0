// The tooltip yellow of the system palette (clInfoBk): behind the settings
// panel, the About box's text, the chart and the chart's value marks.
#pragma once

#include <QColor>

namespace corvan {

inline const QColor kInfoBackground(0xFF, 0xFF, 0xE1);

}  // namespace corvan
