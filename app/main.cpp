// The program: the application object, the main window and the event loop.
// The exit code is 0 whatever happened.  The command line is looked at only
// for the one file a file manager may hand over (StartFile.h).
#include <QFile>
#include <QIcon>
#include <exception>
#include <optional>

#include "CorvanApplication.h"
#include "QtDialogs.h"
#include "QuietMessages.h"
#include "StartFile.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
  InstallQuietMessageHandler();
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QFile::decodeName(argv[i]);
  const std::optional<QString> startFile = FileNamedAtStart(args);
  QtDialogs dialogs;
  // Qt would take options of its own from the command line (-qwindowtitle,
  // -reverse, -style and more) and rename or mirror the windows; it sees
  // only the program's name.  The platform still comes from the
  // environment (DISPLAY, QT_QPA_PLATFORM).
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  CorvanApplication app(qtArgc, qtArgv, dialogs);
  try {
    // The title captions the boxes (QtDialogs).  It is not made Qt's
    // application display name, which X11 would append to every window's
    // caption.
    QApplication::setApplicationName(QStringLiteral("corvan"));
    QGuiApplication::setDesktopFileName(QStringLiteral("corvan"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/corvan-16.png"));
    icon.addFile(QStringLiteral(":/icons/corvan-32.png"));
    QApplication::setWindowIcon(icon);
    FrmMain = new TFrmMain(dialogs);
    FrmMain->show();
    if (startFile) FrmMain->OpenSoon(*startFile);
    QApplication::exec();
  } catch (...) {
    app.ShowEscapedError(std::current_exception());
  }
  delete FrmMain;
  FrmMain = nullptr;
  return 0;
}
