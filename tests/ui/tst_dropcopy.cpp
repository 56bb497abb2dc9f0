// A file dropped on the real window opens it exactly as the open dialog
// does, and anything but one local file is refused before the drop; a
// click on the drawn chart gives it the focus, and Ctrl+C then copies the
// view on screen as an image and as SVG while the edits keep their own keys.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <cstring>
#include <vector>

#include "CorvanTestMain.h"
#include "Unit1.h"
#include "WindowTest.h"

namespace {

// Tests drive a real main window with hand-made drag, mouse and key events. For drops, one window
// opens a file through the recorded dialog answer, a second new window receives the same file as a
// drop, and their AfterOpen snapshots must be equal; a refused drop must leave the snapshot
// unchanged. The copy tests first reach a chart by open, fit and draw, then look at the clipboard.
// Commands pass through Give, which queues the trigger and delivers it before returning, so
// results can be checked on the next line.
void Give(QAction* item) {
  QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
  QCoreApplication::sendPostedEvents(item, QEvent::MetaCall);
}

// The caller owns the result and must keep it alive while events use it, because drag and drop
// events hold only a raw pointer to their data.
std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

// Everything a user or a later command can tell about a window after an
// open: the data set bit for bit, the names, the folders, the flags, the
// layout and the boxes shown.
struct AfterOpen {
  int numPoints;
  // Bit patterns rather than numbers: a floating-point comparison would take 0 and -0 as equal and
  // a NaN as different from itself.
  std::vector<uint32_t> bits;
  std::string dataFileName, openDir, workingFolder;
  bool openChecked, jiSuanChecked, drawChecked, jiSuanEnabled, drawEnabled;
  QSize outer;
  bool chartShown;
  QStringList boxes;
  // Compares member by member, so a field added to the struct joins every snapshot comparison by
  // itself.
  bool operator==(const AfterOpen&) const = default;
};

}  // namespace

class TestDropCopy : public WindowTest {
  Q_OBJECT
 public:
  explicit TestDropCopy(RecordingDialogs& dialogs) : WindowTest(dialogs) {}

 private slots:
  void init();
  void cleanup();
  void dropOpensAsTheDialogDoes_data();
  void dropOpensAsTheDialogDoes();
  void anythingButOneLocalFileIsRefused_data();
  void anythingButOneLocalFileIsRefused();
  void ctrlCOnTheClickedChartCopiesTheView();
  void ctrlCInAnEditLeavesTheChartAlone();

 private:
  AfterOpen Snapshot() const;
  void Drop(const QString& path);
  void FitAndDraw(const QString& path);
};

void TestDropCopy::init() {
  EnterNewFolder();
  ShowNewWindow();
}

void TestDropCopy::cleanup() { LeaveFolder(); }

// Lists the whole of column 0, then the whole of column 1: with 4 points, bits has 8 entries and
// column 1 starts at index 4. Without a data set it stays empty.
AfterOpen TestDropCopy::Snapshot() const {
  const corvan::WindowState& s = w().state;
  std::vector<uint32_t> bits;
  if (s.Data) {
    for (int column = 0; column < 2; ++column) {
      for (int i = 0; i < s.NumPoints; ++i) {
        uint32_t b;
        std::memcpy(&b, &s.Data->Column(column)[i], sizeof b);
        bits.push_back(b);
      }
    }
  }
  // The values fill AfterOpen by position. Keep them in the order of its fields, since two swapped
  // flags would still compile.
  return {s.NumPoints,
          bits,
          s.DataFileName,
          s.OpenDir,
          QDir::currentPath().toStdString(),
          s.Cmd.openChecked,
          s.Cmd.jiSuanChecked,
          s.Cmd.drawChecked,
          s.Cmd.jiSuanEnabled,
          s.Cmd.drawEnabled,
          w().frameGeometry().size(),
          w().PanDraw->isVisible(),
          dialogs_.Shown()};
}

// As the desktop delivers a drop: enter, move, drop, then the event loop.
void TestDropCopy::Drop(const QString& path) {
  auto data = Urls({QUrl::fromLocalFile(path)});
  // A point over an edit, in the window's coordinates because the events are sent to the window
  // itself.
  const QPoint at = w().EditMMax->mapTo(&w(), QPoint(5, 5));
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w(), &drop);
  QVERIFY(drop.isAccepted());
  // Runs whatever call the drop queued on the window, so that its outcome is in place when the
  // caller takes a snapshot.
  QCoreApplication::sendPostedEvents(&w(), QEvent::MetaCall);
}

// The order matters: the fit works on the opened data, and a draw without a new fit only shows a
// notice. The visible panel confirms that all three took effect.
void TestDropCopy::FitAndDraw(const QString& path) {
  dialogs_.openAnswer = path;
  Give(w().btnOpen);
  Give(w().btnMulti);
  Give(w().btnDraw);
  QVERIFY(w().PanDraw->isVisible());
}

void TestDropCopy::dropOpensAsTheDialogDoes_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("afterADraw");
  const QByteArray pairs = "1 1\n2 3\n3 2\n4 5\n";
  QFile workbook(QStringLiteral(CORVAN_FIXTURES "/xls/plain.xls"));
  QVERIFY(workbook.open(QIODevice::ReadOnly));
  const QByteArray xls = workbook.readAll();
  QTest::newRow("text file") << "pairs.txt" << pairs << false;
  QTest::newRow("text file, upper case") << "PAIRS.TXT" << pairs << false;
  QTest::newRow("workbook") << "book.xls" << xls << false;
  // The header line must not count as a point; the test expects the 4 pairs below it.
  QTest::newRow("CSV file") << "pairs.Csv" << QByteArray("x,y\r\n1,1\r\n2,3\r\n3,2\r\n4,5\r\n")
                            << false;
  // No outcome is laid down for this name: the drop only has to match the dialog.
  QTest::newRow("unknown extension") << "pairs.dat" << pairs << false;
  QTest::newRow("text file over a drawn chart") << "pairs.txt" << pairs << true;
}

void TestDropCopy::dropOpensAsTheDialogDoes() {
  QFETCH(QString, name);
  QFETCH(QByteArray, content);
  QFETCH(bool, afterADraw);
  // Four pairs like the dropped text files, but with other values, so bits tells the two data sets
  // apart where the count cannot.
  const QString first = Write(QStringLiteral("data/first.txt"), "0 1\n1 3\n2 5\n3 8\n");
  const QString path = Write(QStringLiteral("data/") + name, content);

  if (afterADraw) FitAndDraw(first);
  dialogs_.Clear();
  dialogs_.openAnswer = path;
  Give(w().btnOpen);
  const AfterOpen byDialog = Snapshot();
  // Delimited text is read, not refused as an unknown name.
  if (name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) QCOMPARE(byDialog.numPoints, 4);

  // The working folder belongs to the process, not the window, and is part of the snapshot.
  // Without this reset the second run would start where the first ended, and a drop that failed to
  // change the folder could still match.
  QVERIFY(QDir::setCurrent(dir_->path()));
  ShowNewWindow();
  if (afterADraw) FitAndDraw(first);
  // Forgets the dialog request FitAndDraw made, which would otherwise fail the check that the drop
  // asked for no file.
  dialogs_.Clear();
  Drop(path);
  QVERIFY(dialogs_.openRequests.empty());
  QCOMPARE(Snapshot(), byDialog);
}

void TestDropCopy::anythingButOneLocalFileIsRefused_data() {
  QTest::addColumn<QList<QUrl>>("urls");
  QTest::addColumn<QString>("text");
  const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"));
  QTest::newRow("two files") << QList<QUrl>{local,
                                            QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))}
                             << QString();
  QTest::newRow("web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.txt"))}
                               << QString();
  // Text that reads like a path is still not a file.
  QTest::newRow("plain text") << QList<QUrl>{} << QStringLiteral("/tmp/a.txt");
  QTest::newRow("nothing") << QList<QUrl>{} << QString();
}

void TestDropCopy::anythingButOneLocalFileIsRefused() {
  QFETCH(QList<QUrl>, urls);
  QFETCH(QString, text);
  auto data = Urls(urls);
  if (!text.isEmpty()) data->setText(text);
  const AfterOpen before = Snapshot();
  const QPoint at(200, 60);
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w(), &enter);
  QVERIFY(!enter.isAccepted());
  // Sent although the enter was refused, so the drop handler has to refuse by itself.
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w(), &drop);
  QVERIFY(!drop.isAccepted());
  // Lets a wrongly queued open run now, so that it would show in the snapshot.
  QCoreApplication::sendPostedEvents(&w(), QEvent::MetaCall);
  QCOMPARE(Snapshot(), before);
  QVERIFY(!w().state.Cmd.openChecked);
}

void TestDropCopy::ctrlCOnTheClickedChartCopiesTheView() {
  FitAndDraw(Write(QStringLiteral("data/poor.txt"), "1 1\n2 3\n3 2\n"));
  TChartDraw* chart = w().ChartDraw;
  QVERIFY(!chart->hasFocus());
  QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
  QTRY_VERIFY(chart->hasFocus());

  // The first pass copies the measured view, the second the residuals view that N2 switches to.
  for (bool residuals : {false, true}) {
    if (residuals) Give(w().PopupYuan.N2);
    // Replaces the image left by the previous pass, so an image found below comes from this key
    // press.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(chart, Qt::Key_C, Qt::ControlModifier);
    // The clipboard owns this object; fetch it anew after each change.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied != nullptr);
    QVERIFY(copied->hasImage());
    const QImage image = qvariant_cast<QImage>(copied->imageData());
    QCOMPARE(image.size(), chart->size());
    // The image is the view as it shows: the chart's own rendering of it.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
             chart->toPixmap(chart->width(), chart->height())
                 .toImage()
                 .convertToFormat(QImage::Format_RGB32));
    QSvgRenderer svg(copied->data(QStringLiteral("image/svg+xml")));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox(), chart->rect());
    QCOMPARE(chart->SeriesPianCha->Active(), residuals);
  }
  // Copying changes nothing on screen.
  QVERIFY(w().PanDraw->isVisible());
  // The second pass left the residuals view on, and this is the menu that belongs to it.
  QCOMPARE(chart->PopupMenu(), w().PopupChanCha.Menu);
}

void TestDropCopy::ctrlCInAnEditLeavesTheChartAlone() {
  FitAndDraw(Write(QStringLiteral("data/poor.txt"), "1 1\n2 3\n3 2\n"));
  w().EditJindDu->setFocus();
  QTRY_VERIFY(w().EditJindDu->hasFocus());
  // Starts the clipboard without an image, so finding one would mean the chart had answered the
  // key.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keyClick(w().EditJindDu, Qt::Key_C, Qt::ControlModifier);
  QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasImage());
  QCOMPARE(w().EditJindDu->text(), QStringLiteral("0.000001"));
}

CORVAN_TEST_MAIN(TestDropCopy)
#include "tst_dropcopy.moc"
