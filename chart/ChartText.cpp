#include "ChartText.h"

#include <QFontMetricsF>

namespace {

// Smaller than this a Chinese glyph is no longer legible; the text is then
// cut at its end instead.
constexpr int kSmallestPixelSize = 8;

}  // namespace

ChartText::ChartText(QCustomPlot* plot, const QString& text, const QFont& font,
                     const QColor& colour)
    : QCPTextElement(plot, text, font), drawnFont_(font) {
  setTextColor(colour);
}

void ChartText::draw(QCPPainter* painter) {
  QFont font = mainFont();
  const auto fits = [&] {
    return QFontMetricsF(font, painter->device()).horizontalAdvance(mText) <= mRect.width();
  };
  int flags = mTextFlags;
  if (font.pixelSize() > 0) {
    while (!fits() && font.pixelSize() > kSmallestPixelSize)
      font.setPixelSize(font.pixelSize() - 1);
    if (!fits()) flags = (flags & ~Qt::AlignHCenter) | Qt::AlignLeft;
  }
  drawnFont_ = font;
  painter->setFont(font);
  painter->setPen(QPen(mainTextColor()));
  painter->drawText(mRect, flags, mText, &mTextBoundingRect);
}
