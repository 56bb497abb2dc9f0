/*
 * Locates a desktop entry, extracts the program from it and starts that program detached. The
 * value is decoded in two layers whose order matters: first the escapes of a string value, then
 * the quoting of the Exec word. LaunchMessenger returns quietly at the first step that yields
 * nothing.
 */
#include "MessengerLauncher.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The escapes of a desktop entry's string values: \s \n \t \r \\.
QString UnescapeValue(const QString& value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept.
    if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const QChar next = value[++i];
    if (next == QLatin1Char('s'))
      out += QLatin1Char(' ');
    else if (next == QLatin1Char('n'))
      out += QLatin1Char('\n');
    else if (next == QLatin1Char('t'))
      out += QLatin1Char('\t');
    else if (next == QLatin1Char('r'))
      out += QLatin1Char('\r');
    else if (next == QLatin1Char('\\'))
      out += QLatin1Char('\\');
    else
      out += QLatin1Char('\\') + QString(next);  // left for the quoting rules
  }
  return out;
}

// The first word of an Exec value: either a double-quoted string, in which
// a backslash escapes the next character, or the run up to the next blank.
QString FirstWord(const QString& exec) {
  qsizetype i = 0;
  while (i < exec.size() && exec[i] == QLatin1Char(' ')) ++i;
  QString word;
  if (i < exec.size() && exec[i] == QLatin1Char('"')) {
    // For example, "/opt/a b/run" %U in the file gives /opt/a b/run. A missing closing quote lets
    // the word run to the end.
    for (++i; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
      if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) ++i;
      word += exec[i];
    }
    return word;
  }
  for (; i < exec.size() && exec[i] != QLatin1Char(' '); ++i) word += exec[i];
  return word;
}

}  // namespace

QString DesktopEntryProgram(const QString& entryText) {
  bool inMainGroup = false;
  for (const QString& rawLine : entryText.split(QLatin1Char('\n'))) {
    const QString line = rawLine.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Any other group header clears the flag, so the Exec of an action group is passed over.
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!inMainGroup) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The key is compared whole, so TryExec does not count. Splitting at the first "=" keeps later
    // ones in the value.
    if (eq < 0 || line.left(eq).trimmed() != QLatin1String("Exec")) continue;
    return FirstWord(UnescapeValue(line.mid(eq + 1).trimmed()));
  }
  return {};
}

void LaunchMessenger() {
  const QString entry = QStandardPaths::locate(
      QStandardPaths::GenericDataLocation,
      QStringLiteral("applications/") + QLatin1String(kMessengerDesktopEntry));
  if (entry.isEmpty()) return;
  QFile file(entry);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QString program = DesktopEntryProgram(QString::fromUtf8(file.readAll()));
  if (program.isEmpty()) return;
  QProcess::startDetached(program, {});
}
