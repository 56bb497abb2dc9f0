// The detail view of Qt's file dialog in the program's language: Qt writes
// a file's size and date in the system's locale, whatever the program's,
// and sizes the date column for a shorter date than the Chinese one.
#pragma once

class QFileDialog;

// Has dialog show sizes and dates in the default locale (QLocale()) and
// gives its size, type and date columns room for what they hold.
void ShowColumnsInDefaultLocale(QFileDialog& dialog);
