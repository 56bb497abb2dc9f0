/*
 * Converts pipe-separated filter pairs into Qt's list of entries, and rewrites such a list so that
 * matching follows Windows. Both functions use the same ";;"-separated form, so what QtNameFilters
 * returns can be given to MatchingAsWindows, which reads the patterns back out of each entry's
 * last parentheses.
 */
#include "FileDialogFilter.h"

#include <QRegularExpression>
#include <QStringList>

QString QtNameFilters(const QString& pairedFilter) {
  const QStringList parts = pairedFilter.split(QLatin1Char('|'));
  QStringList entries;
  // Stopping at i + 1 leaves out an unpaired last part: "A|*.a|B" gives just "A(*.a)".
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

namespace {

// "text(patterns)": the patterns Qt reads from it.
const QRegularExpression& TrailingPatterns() {
  // The greedy first group moves the match to the last parentheses: "Data (old)(*.txt)" captures
  // "*.txt".
  static const QRegularExpression re(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
  return re;
}

}  // namespace

DialogNameFilters MatchingAsWindows(const QString& qtNameFilters) {
  const QStringList entries = qtNameFilters.split(QStringLiteral(";;"));
  QStringList withQtPatterns;
  bool differs = false;
  for (const QString& entry : entries) {
    const QRegularExpressionMatch match = TrailingPatterns().match(entry);
    // Without parentheses Qt takes the whole entry as its patterns.  It
    // parts them at blanks only, where Windows parts them at ";" too.
    static const QRegularExpression apart(QStringLiteral("[ ;]"));
    const QString written = match.hasMatch() ? match.captured(2) : entry;
    differs |= written.contains(QLatin1Char(';'));
    QStringList patterns = written.split(apart, Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      if (pattern == QLatin1String("*.*")) {
        pattern = QStringLiteral("*");
        differs = true;
      }
    }
    // The whole entry stays in front, so "All(*.*)" becomes "All(*.*)(*)" and hiding the last
    // parentheses leaves the original text.
    withQtPatterns << entry + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  if (!differs) return {qtNameFilters, false};
  return {withQtPatterns.join(QStringLiteral(";;")), true};
}
