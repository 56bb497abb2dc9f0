#include "ChartTicker.h"

#include <utility>

#include "NumberFormat.h"

ChartTicker::ChartTicker(std::string pattern) : pattern_(std::move(pattern)) {}

// Tick positions come from sums of steps and carry their rounding noise
// (0.30000000000000004); the pattern's fixed decimals round it away, and a
// tick that rounds to zero is written "0", never "-0".
QString ChartTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
  return QString::fromStdString(corvan::FormatFloat(pattern_, tick));
}
