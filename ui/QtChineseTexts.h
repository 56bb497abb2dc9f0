// Qt's own texts (the file dialogs, the edits' context menu, the buttons of
// the boxes) in Chinese, like every text of the program, whatever the
// user's locale; and numbers and dates written as in China.
#pragma once

class QCoreApplication;

// Installs Qt's Simplified Chinese translation from Qt's translations
// folder, owned by app, with the few texts of Qt's file dialog it lacks
// (the type "Folder" among them).  Where the translation is not installed
// Qt's texts stay English; nothing is reported, since the program still
// works.
void LoadQtChineseTexts(QCoreApplication& app);

// Makes Chinese (China) the locale every QLocale() formats numbers and
// dates in, and the language a file's type is named in, whatever the
// system's.
void UseChineseLocale();
