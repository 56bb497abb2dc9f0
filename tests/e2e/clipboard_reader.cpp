// Another program reading the clipboard in the end-to-end tests, where no
// X11 tool can (a Wayland desktop hands the clipboard only to the window
// with the keyboard).  It shows a small window captioned "clipboard
// reader"; once the clipboard offers anything it prints the types offered,
// one a line, writes the data of the type named first on its command line
// to the file named second, and ends with 0.  It ends with 1 when nothing
// is offered within ten seconds.
//   clipboard_reader TYPE FILE
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 3) return 2;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  const QString type = QString::fromLocal8Bit(argv[1]);
  const QString file = QString::fromLocal8Bit(argv[2]);
  QWidget window;
  window.setWindowTitle(QStringLiteral("clipboard reader"));
  window.resize(120, 80);
  window.show();

  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || data->formats().isEmpty()) return;
    for (const QString& offered : data->formats()) std::printf("%s\n", qPrintable(offered));
    std::fflush(stdout);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) QCoreApplication::exit(1);
    out.write(data->data(type));
    out.close();
    QCoreApplication::exit(0);
  });
  poll.start(100);
  QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
  return app.exec();
}
