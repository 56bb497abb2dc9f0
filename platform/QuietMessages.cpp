#include "QuietMessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace {

void DropQtChatter(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

}  // namespace

void InstallQuietMessageHandler() { qInstallMessageHandler(DropQtChatter); }
