// File dialog filters written as "description|pattern|description|pattern"
// pairs, turned into the "description(pattern);;..." list Qt's dialogs take.
#pragma once

#include <QString>

// Each pair becomes one entry.  A description that already ends with its
// pattern in parentheses is kept as it stands; otherwise the pattern is
// added in parentheses, with ";" between patterns turned into the blank Qt
// expects.  A trailing description without a pattern is dropped.
QString QtNameFilters(const QString& pairedFilter);

// Filters in Qt's form, as a Qt file dialog must be given them so that it
// shows each entry's text as it stands and matches names as Windows file
// dialogs do, where "*.*" matches every name, names without a dot
// included; Qt reads "*.*" as asking for a dot.  Qt matches by the patterns
// in an entry's last parentheses, so an entry whose patterns must read
// differently gets Qt's patterns appended and the dialog then shows only
// the text before them (hideDetails: QFileDialog::HideNameFilterDetails),
// every other entry too.  Filters that need no such change stay as they
// are.
struct DialogNameFilters {
  QString nameFilters;
  bool hideDetails = false;
};
DialogNameFilters MatchingAsWindows(const QString& qtNameFilters);
