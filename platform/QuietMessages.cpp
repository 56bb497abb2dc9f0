#include "QuietMessages.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdio>
#include <mutex>

namespace {

// The last few remarks dropped, so that a fatal message can be shown with
// what led to it: Qt's "no platform plugin could be initialized" names no
// reason, the warning before it does ("could not connect to display :5").
constexpr std::size_t kRemembered = 4;
std::mutex gMutex;
std::array<QString, kRemembered> gDropped;
std::size_t gNextDropped = 0;

void DropQtChatter(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const std::lock_guard<std::mutex> lock(gMutex);
  if (type == QtFatalMsg) {
    for (std::size_t i = 0; i < kRemembered; ++i) {
      QString& remark = gDropped[(gNextDropped + i) % kRemembered];
      if (!remark.isEmpty()) std::fprintf(stderr, "%s\n", remark.toLocal8Bit().constData());
      remark.clear();
    }
  }
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return;
  }
  gDropped[gNextDropped] = message;
  gNextDropped = (gNextDropped + 1) % kRemembered;
}

}  // namespace

void InstallQuietMessageHandler() { qInstallMessageHandler(DropQtChatter); }
