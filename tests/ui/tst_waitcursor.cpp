// The wait cursor while the window's commands work: on while a command runs
// (a box it shows meanwhile sees it still set; the desktop's own boxes put
// the ordinary cursor over themselves), and gone once the command is over,
// whichever way it ended.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "CorvanTestMain.h"
#include "OverrideCursor.h"
#include "QtDialogs.h"
#include "Unit1.h"
#include "WindowTest.h"

namespace {

void Give(QAction* item) {
  QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
  QCoreApplication::sendPostedEvents(item, QEvent::MetaCall);
}

// The shape of the cursor set over every window, or -1 when none is.
int OverrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? static_cast<int>(cursor->shape()) : -1;
}

}  // namespace

class TestWaitCursor : public WindowTest {
  Q_OBJECT
 public:
  explicit TestWaitCursor(RecordingDialogs& dialogs) : WindowTest(dialogs) {}

 private slots:
  void init();
  void cleanup();
  void commandsWaitAndLeaveNoCursorBehind();
  void desktopBoxesShowTheOrdinaryCursor();
};

void TestWaitCursor::init() {
  EnterNewFolder();
  ShowNewWindow();
}

void TestWaitCursor::cleanup() { LeaveFolder(); }

void TestWaitCursor::commandsWaitAndLeaveNoCursorBehind() {
  TFrmMain& w = *window_;
  QList<int> atBoxes;
  dialogs_.onBox = [&](const RecordingDialogs::Box&) { atBoxes << OverrideShape(); };

  // Refused commands: each shows its notice while it still works.
  Give(w.btnMulti);  // no data set yet
  QCOMPARE(OverrideShape(), -1);
  QFile unknown(dir_->filePath(QStringLiteral("pairs.dat")));
  QVERIFY(unknown.open(QIODevice::WriteOnly));
  unknown.write("1 1\n2 3\n3 2\n");
  unknown.close();
  dialogs_.openAnswer = unknown.fileName();
  Give(w.btnOpen);  // an unknown extension
  QCOMPARE(OverrideShape(), -1);
  QCOMPARE(atBoxes, (QList<int>{Qt::WaitCursor, Qt::WaitCursor}));
  QCOMPARE(dialogs_.boxes.size(), size_t{2});

  // The whole road: nothing left set after any step.
  QFile data(dir_->filePath(QStringLiteral("pairs.txt")));
  QVERIFY(data.open(QIODevice::WriteOnly));
  data.write("1 1\n2 3\n3 2\n");
  data.close();
  dialogs_.openAnswer = data.fileName();
  for (QAction* command : {w.btnOpen, w.btnMulti, w.btnDraw, w.btnYAxB1, w.btnDraw}) {
    Give(command);
    QCOMPARE(OverrideShape(), -1);
  }
  QVERIFY(w.PanDraw->isVisible());
  QCOMPARE(dialogs_.boxes.size(), size_t{2});
}

void TestWaitCursor::desktopBoxesShowTheOrdinaryCursor() {
  QtDialogs desktop;
  int shapeOverBox = -2;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shapeOverBox = OverrideShape();
      box->accept();
    }
  });
  {
    const OverrideCursor busy(Qt::WaitCursor);
    desktop.ShowNotice(QStringLiteral("x"));
    QCOMPARE(OverrideShape(), static_cast<int>(Qt::WaitCursor));
  }
  QCOMPARE(shapeOverBox, static_cast<int>(Qt::ArrowCursor));
  QCOMPARE(OverrideShape(), -1);
}

CORVAN_TEST_MAIN(TestWaitCursor)
#include "tst_waitcursor.moc"
