// A stand-in for a file manager in the end-to-end tests: a small window
// captioned "drag source", all magenta (#FF00FF) so that a screenshot
// finds it, that starts a real drag of the files named on its
// command line (as file URLs, the way file managers offer them) when the
// mouse is pressed on it and moved.  Once the drag has ended it prints
// "dropped" if the target took the files, "refused" if not.  It stays until
// it is ended: the target may still ask it for the files after the drop has
// ended, so the test ends it once the target has done what the drop asked.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("drag source"));
    resize(120, 80);
    QPalette magenta = palette();
    magenta.setColor(QPalette::Window, QColor(0xFF, 0x00, 0xFF));
    setPalette(magenta);
    setAutoFillBackground(true);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { pressed_ = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressed_).manhattanLength() < 4) return;
    auto* data = new QMimeData;
    data->setUrls(urls_);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    std::printf("%s\n", done == Qt::IgnoreAction ? "refused" : "dropped");
    std::fflush(stdout);
  }

 private:
  QList<QUrl> urls_;
  QPoint pressed_;
};

}  // namespace

int main(int argc, char* argv[]) {
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  DragSource source(urls);
  source.move(0, 0);
  source.show();
  return app.exec();
}
