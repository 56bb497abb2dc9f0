// File dialog filters written as "description|pattern|description|pattern"
// pairs, turned into the "description(pattern);;..." list Qt's dialogs take.
#pragma once

#include <QString>

// Each pair becomes one entry.  A description that already ends with its
// pattern in parentheses is kept as it stands; otherwise the pattern is
// added in parentheses, with ";" between patterns turned into the blank Qt
// expects.  A trailing description without a pattern is dropped.
QString QtNameFilters(const QString& pairedFilter);
