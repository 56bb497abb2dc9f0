#include "NoQtSettings.h"

#include <QSettings>

void KeepNoQtSettings() {
  // A folder below a character device can be neither read nor created.
  const QString nowhere = QStringLiteral("/dev/null");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}
