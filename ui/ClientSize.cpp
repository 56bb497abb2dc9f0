/*
 * Converts between client and outer size: at ratio 1 or without an announced frame it just applies
 * frame, otherwise it reckons in screen pixels and rounds back.
 */
#include "ClientSize.h"

#include <QMargins>
#include <QSize>
#include <QWidget>
#include <cmath>
#include <optional>

#include "WindowFrame.h"

QSize ClientSizeFor(const QWidget* window, const QSize& outer, const QMargins& frame) {
  const qreal ratio = window->devicePixelRatioF();
  const std::optional<QMargins> announced = AnnouncedFrame(window);
  if (ratio == 1 || !announced) return outer.shrunkBy(frame);
  // At ratio 1.5, outer 800 with 2 screen pixels of frame gives (1200 - 2) / 1.5 = 798.67, so 799.
  const auto client = [ratio](int outerPixels, int frameScreenPixels) {
    return int(std::lround((outerPixels * ratio - frameScreenPixels) / ratio));
  };
  return {client(outer.width(), announced->left() + announced->right()),
          client(outer.height(), announced->top() + announced->bottom())};
}

QSize OuterSizeFor(const QWidget* window, const QSize& client, const QMargins& frame) {
  const qreal ratio = window->devicePixelRatioF();
  const std::optional<QMargins> announced = AnnouncedFrame(window);
  if (ratio == 1 || !announced) return client.grownBy(frame);
  // Rounding up means no exact round trip: client 799 gives 1200.5 / 1.5 = 800.33, so 801.
  const auto outer = [ratio](int clientPixels, int frameScreenPixels) {
    return int(std::ceil((clientPixels * ratio + frameScreenPixels) / ratio));
  };
  return {outer(client.width(), announced->left() + announced->right()),
          outer(client.height(), announced->top() + announced->bottom())};
}
