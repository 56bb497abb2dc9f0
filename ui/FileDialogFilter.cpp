#include "FileDialogFilter.h"

#include <QStringList>

QString QtNameFilters(const QString& pairedFilter) {
  const QStringList parts = pairedFilter.split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString& pattern = parts[i + 1];
    if (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))) {
      entries << description;
    } else {
      QString patterns = pattern;
      patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
      entries << description + QLatin1Char('(') + patterns + QLatin1Char(')');
    }
  }
  return entries.join(QStringLiteral(";;"));
}
