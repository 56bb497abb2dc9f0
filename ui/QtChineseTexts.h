// Qt's own texts (the file dialogs, the edits' context menu, the buttons of
// the boxes) in Chinese, like every text of the program, whatever the
// user's locale.
#pragma once

class QCoreApplication;

// Installs Qt's Simplified Chinese translation from Qt's translations
// folder, owned by app.  Where the translation is not installed Qt's texts
// stay English; nothing is reported, since the program still works.
void LoadQtChineseTexts(QCoreApplication& app);
