// The draw command on the real window after a real fit: the three series,
// the footer and the layout it shows, the views and marks switched through
// the chart's own context menus, the draw refused after a new open, and the
// save command writing a metafile, once through recorded answers and once
// through the desktop's own file dialog.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>

#include "ChartPanel.h"
#include "CorvanTestMain.h"
#include "KeepOnScreen.h"
#include "QtDialogs.h"
#include "ReadAll.h"
#include "Texts.h"
#include "Unit1.h"
#include "WindowTest.h"

namespace {

namespace texts = corvan::texts;

QString U8(const char* text) { return QString::fromUtf8(text); }

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kFuchsia(255, 0, 255);

// The key a placeable metafile starts with.
const QByteArray kPlaceableKey("\xD7\xCD\xC6\x9A", 4);

// Gives a command as a click on its menu item does: from the event loop, so
// that an error it raises reaches the program's top-level error display.
void Give(QAction* item) {
  QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
  QCoreApplication::sendPostedEvents(item, QEvent::MetaCall);
}

// A series' points in the order it holds them, each with its colour.
struct Point {
  double x;
  double y;
  QColor colour;
  bool operator==(const Point&) const = default;
};

QList<Point> PointsOf(const ChartSeries* series) {
  QList<Point> points;
  for (int i = 0; i < series->Count(); ++i)
    points.append({series->X(i), series->Y(i), series->PointColour(i)});
  return points;
}

QList<Point> Coloured(const QList<QPointF>& xy, const QColor& colour) {
  QList<Point> points;
  for (const QPointF& p : xy) points.append({p.x(), p.y(), colour});
  return points;
}

// What the chart shows besides its points: the view, the marks, the texts.
struct ChartLook {
  bool yuan, niHe, pianCha;
  QMenu* menu;
  bool yuanMarks, niHeMarks, pianChaMarks;
  QString title, footer;
  bool operator==(const ChartLook&) const = default;
};

ChartLook LookOf(const TChartDraw* chart) {
  return {chart->SeriesYuan->Active(),
          chart->SeriesNiHe->Active(),
          chart->SeriesPianCha->Active(),
          chart->PopupMenu(),
          chart->SeriesYuan->MarksVisible(),
          chart->SeriesNiHe->MarksVisible(),
          chart->SeriesPianCha->MarksVisible(),
          chart->TitleText(),
          chart->FooterText()};
}

// Answers the next file dialog that opens as a person at the desktop would:
// types a name into its file name box and presses Enter, or presses Escape.
// Records how the dialog was set up and whether a question followed.
class FileDialogPerson : public QObject {
 public:
  void AnswerNext(std::optional<QString> typed) {
    typed_ = std::move(typed);
    seen = false;
    asked = false;
    tries_ = 0;
    QTimer::singleShot(0, this, &FileDialogPerson::Answer);
  }

  bool seen = false;
  bool asked = false;  // a box came up after Enter (an overwrite question)
  QString defaultSuffix;
  QStringList nameFilters;
  QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;

 private:
  void Answer() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      if (++tries_ < 500) QTimer::singleShot(10, this, &FileDialogPerson::Answer);
      return;
    }
    seen = true;
    defaultSuffix = dialog->defaultSuffix();
    nameFilters = dialog->nameFilters();
    acceptMode = dialog->acceptMode();
    if (!typed_) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      return;
    }
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit == nullptr) {
      dialog->reject();
      QFAIL("the file dialog has no file name box");
    }
    QTest::keyClicks(edit, *typed_);
    if (edit->completer() != nullptr) edit->completer()->popup()->hide();
    QTimer::singleShot(0, this, &FileDialogPerson::AnswerQuestion);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // A question after Enter is noted and answered yes, so that the dialog
  // closes and the test can fail on it rather than wait.
  void AnswerQuestion() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      asked = true;
      box->done(QMessageBox::Yes);
    }
  }

  std::optional<QString> typed_;
  int tries_ = 0;
};

// The fit of x = (1, 2, 3), y = (1, 3, 2) at highest power 1 is exactly
// y = 1 + 0.5x: residuals -0.5, 1, -0.5, s = sqrt(1.5) and the second point
// in ascending x the one to delete.
const QList<QPointF> kMeasured{{1, 1}, {2, 3}, {3, 2}};
const QList<QPointF> kFitted{{1, 1.5}, {2, 2}, {3, 2.5}};
const QList<QPointF> kResiduals{{1, -0.5}, {2, 1}, {3, -0.5}};
const QByteArray kPoorLine = "1 1\n2 3\n3 2\n";

}  // namespace

class TestDraw : public WindowTest {
  Q_OBJECT
 public:
  explicit TestDraw(RecordingDialogs& dialogs) : WindowTest(dialogs) {}

 private slots:
  void init();
  void cleanup();
  void drawShowsTheLastFit_data();
  void drawShowsTheLastFit();
  void secondDrawKeepsOnePointPerDataPoint();
  void batchToolDrawsAtTheWindowsChartSize();
  void grownWindowIsMovedOnlyAsFarAsKeepsItWhole_data();
  void grownWindowIsMovedOnlyAsFarAsKeepsItWhole();
  void contextMenusSwitchViewsAndMarks();
  void drawInTheResidualsViewReturnsToTheMeasuredView();
  void drawAfterANewOpenAsksForANewFit();
  void saveWritesAMetafileInEitherView();
  void failedSaveReachesTheErrorDisplayAndKeepsTheChart();
  void desktopSaveDialogAddsTheSuffixAndReplacesSilently();

 private:
  void OpenFitAndDraw(const QByteArray& data);
  void Choose(QMenu* menu, QAction* item);
};

void TestDraw::init() {
  EnterNewFolder();
  ShowNewWindow();
}

void TestDraw::cleanup() { LeaveFolder(); }

// The road to a chart: open data.txt, a polynomial fit, a draw.
void TestDraw::OpenFitAndDraw(const QByteArray& data) {
  dialogs_.openAnswer = Write("data.txt", data);
  Give(w().btnOpen);
  Give(w().btnMulti);
  Give(w().btnDraw);
  QCOMPARE(dialogs_.Shown(), QStringList());
}

// Right-clicks the chart, expects menu to pop up (and not the other), and
// clicks item in it.
void TestDraw::Choose(QMenu* menu, QAction* item) {
  QMenu* other = menu == w().PopupYuan.Menu ? w().PopupChanCha.Menu : w().PopupYuan.Menu;
  const QPoint centre = w().ChartDraw->mapTo(&w(), w().ChartDraw->rect().center());
  QTest::mousePress(w().windowHandle(), Qt::RightButton, {}, centre);
  QTest::mouseRelease(w().windowHandle(), Qt::RightButton, {}, centre);
  QTRY_VERIFY(menu->isVisible());
  QVERIFY(!other->isVisible());
  QVERIFY(QTest::qWaitForWindowExposed(menu));
  const QPoint at = menu->actionGeometry(item).center();
  QTest::mouseMove(menu, at);
  QTest::mouseClick(menu, Qt::LeftButton, {}, at);
  QTRY_VERIFY(!menu->isVisible());
}

void TestDraw::drawShowsTheLastFit_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<bool>("powerLaw");
  QTest::addColumn<QList<QPointF>>("measured");
  QTest::addColumn<QList<QPointF>>("fitted");
  QTest::addColumn<QList<QPointF>>("residuals");
  QTest::addColumn<QString>("footer");
  const QString poor = U8("剩余标准偏差：1.224745>0.5   拟合效果差建议删除第2个点");
  QTest::newRow("polynomial, ascending x")
      << kPoorLine << false << kMeasured << kFitted << kResiduals << poor;
  // Held in ascending x; the point to delete counts in that order too (it
  // is the third of the file).
  QTest::newRow("polynomial, x not ascending")
      << QByteArray("3 2\n1 1\n2 3\n") << false << kMeasured << kFitted << kResiduals << poor;
  // y = x^0.5 at powers of 4: the power law fits exactly.
  const QList<QPointF> root{{1, 1}, {4, 2}, {16, 4}, {64, 8}};
  QTest::newRow("power law, exact") << QByteArray("1 1\n4 2\n16 4\n64 8\n") << true << root << root
                                    << QList<QPointF>{{1, 0}, {4, 0}, {16, 0}, {64, 0}}
                                    << U8("剩余标准偏差：0.000000<0.5   拟合效果好");
}

void TestDraw::drawShowsTheLastFit() {
  QFETCH(QByteArray, data);
  QFETCH(bool, powerLaw);
  QFETCH(QList<QPointF>, measured);
  QFETCH(QList<QPointF>, fitted);
  QFETCH(QList<QPointF>, residuals);
  QFETCH(QString, footer);
  dialogs_.openAnswer = Write("data.txt", data);
  Give(w().btnOpen);
  Give(powerLaw ? w().btnYAxB1 : w().btnMulti);
  QVERIFY(!w().PanDraw->isVisible());

  Give(w().btnDraw);

  QCOMPARE(dialogs_.Shown(), QStringList());
  const TChartDraw* chart = w().ChartDraw;
  QCOMPARE(PointsOf(chart->SeriesYuan), Coloured(measured, kRed));
  QCOMPARE(PointsOf(chart->SeriesNiHe), Coloured(fitted, kBlue));
  QCOMPARE(PointsOf(chart->SeriesPianCha), Coloured(residuals, kFuchsia));
  // The measured and fitted view with every mark hidden, although the
  // residuals' marks start shown.
  const ChartLook expected{
      true, true, false, w().PopupYuan.Menu, false, false, false, U8(texts::kChartTitle), footer};
  QVERIFY(LookOf(chart) == expected);
  QVERIFY(w().PanDraw->isVisible());
  QTRY_COMPARE(w().frameGeometry().size(), QSize(400, 450));
  QTRY_COMPARE(w().PanDraw->height(), 313);
  QCOMPARE(w().PanDraw->geometry().bottom(), w().centralWidget()->rect().bottom());
  QVERIFY(w().btnDraw->isChecked());
  QVERIFY(w().state.Cmd.drawChecked);
  QVERIFY(w().btnJiSuan->menuAction()->isChecked());
}

// The chart fills the panel inside its bevel, across the client width the
// window manager's frame leaves: the size corvan-fit takes for a window
// without a frame comes from this same rule.
void TestDraw::batchToolDrawsAtTheWindowsChartSize() {
  OpenFitAndDraw("1 2\n2 3\n3 5\n4 4\n5 6\n");
  QTRY_COMPARE(w().frameGeometry().size(), QSize(corvan::kMainWindowOuterWidth, 450));
  QTRY_COMPARE(w().PanDraw->height(), corvan::kChartPanelHeight);
  const int frameWidth = w().frameGeometry().width() - w().width();
  QCOMPARE(w().ChartDraw->size(), corvan::ChartSizeInWindow(frameWidth));
  QCOMPARE(corvan::ChartSizeInWindow(0), corvan::BatchChartSize());
}

void TestDraw::grownWindowIsMovedOnlyAsFarAsKeepsItWhole_data() {
  QTest::addColumn<QRect>("outer");
  QTest::addColumn<QPoint>("kept");
  // The area of a screen of 1280 x 1024 with a panel of 26 at the bottom.
  QTest::newRow("whole already") << QRect(440, 100, 400, 450) << QPoint(440, 100);
  QTest::newRow("touching the bottom edge") << QRect(440, 548, 400, 450) << QPoint(440, 548);
  QTest::newRow("past the bottom") << QRect(440, 439, 400, 900) << QPoint(440, 98);
  QTest::newRow("past the right") << QRect(1000, 10, 400, 450) << QPoint(880, 10);
  QTest::newRow("past both") << QRect(1100, 900, 400, 450) << QPoint(880, 548);
  QTest::newRow("taller than the area") << QRect(10, 300, 400, 1100) << QPoint(10, 0);
  QTest::newRow("above and left of the area: moved into it")
      << QRect(-50, -20, 400, 450) << QPoint(0, 0);
}

void TestDraw::grownWindowIsMovedOnlyAsFarAsKeepsItWhole() {
  QFETCH(QRect, outer);
  QFETCH(QPoint, kept);
  QCOMPARE(KeptWithin(outer, QRect(0, 0, 1280, 998)), kept);
}

void TestDraw::secondDrawKeepsOnePointPerDataPoint() {
  OpenFitAndDraw("1 2\n2 3\n3 5\n4 4\n5 6\n");
  const QList<Point> first = PointsOf(w().ChartDraw->SeriesNiHe);
  Give(w().btnDraw);
  for (const ChartSeries* series :
       {w().ChartDraw->SeriesYuan, w().ChartDraw->SeriesNiHe, w().ChartDraw->SeriesPianCha})
    QCOMPARE(series->Count(), 5);
  QCOMPARE(PointsOf(w().ChartDraw->SeriesNiHe), first);
  QVERIFY(w().btnDraw->isChecked());
}

// Every switch goes through a right click on the chart and a click in the
// menu that pops up; neither the points, the title nor the footer change.
void TestDraw::contextMenusSwitchViewsAndMarks() {
  OpenFitAndDraw(kPoorLine);
  TChartDraw* chart = w().ChartDraw;
  const TPopupYuan& yuan = w().PopupYuan;
  const TPopupChanCha& chanCha = w().PopupChanCha;
  const QString title = U8(texts::kChartTitle);
  const QString footer = chart->FooterText();
  const QList<Point> points = PointsOf(chart->SeriesPianCha);

  // The view a step leaves, by the marks (measured, fitted, residuals)
  // shown then.
  const auto measuredView = [&](bool y, bool n, bool p) {
    return ChartLook{true, true, false, yuan.Menu, y, n, p, title, footer};
  };
  const auto residualsView = [&](bool y, bool n, bool p) {
    return ChartLook{false, false, true, chanCha.Menu, y, n, p, title, footer};
  };
  const struct {
    QMenu* menu;  // the menu the right click must pop up
    QAction* item;
    ChartLook after;
  } steps[] = {
      {yuan.Menu, yuan.N2, residualsView(false, false, false)},
      {chanCha.Menu, chanCha.N9, residualsView(false, false, true)},
      {chanCha.Menu, chanCha.N10, measuredView(false, false, true)},
      {yuan.Menu, yuan.N5, measuredView(true, false, true)},
      {yuan.Menu, yuan.N6, measuredView(true, true, true)},
      {yuan.Menu, yuan.N5, measuredView(false, true, true)},
      {yuan.Menu, yuan.N2, residualsView(false, true, true)},
      {chanCha.Menu, chanCha.N9, residualsView(false, true, false)},
  };
  int done = 0;
  for (const auto& step : steps) {
    Choose(step.menu, step.item);
    QVERIFY2(LookOf(chart) == step.after, qPrintable(QString("after step %1").arg(++done)));
  }
  QCOMPARE(PointsOf(chart->SeriesPianCha), points);
  QCOMPARE(chart->SeriesYuan->Count(), 3);
  QTRY_COMPARE(w().frameGeometry().size(), QSize(400, 450));
  QCOMPARE(dialogs_.Shown(), QStringList());
}

void TestDraw::drawInTheResidualsViewReturnsToTheMeasuredView() {
  OpenFitAndDraw(kPoorLine);
  Choose(w().PopupYuan.Menu, w().PopupYuan.N6);
  Choose(w().PopupYuan.Menu, w().PopupYuan.N2);
  Choose(w().PopupChanCha.Menu, w().PopupChanCha.N9);

  Give(w().btnDraw);

  const ChartLook expected{true,
                           true,
                           false,
                           w().PopupYuan.Menu,
                           false,
                           false,
                           false,
                           U8(texts::kChartTitle),
                           w().ChartDraw->FooterText()};
  QVERIFY(LookOf(w().ChartDraw) == expected);
  QCOMPARE(w().ChartDraw->SeriesPianCha->Count(), 3);
  // The first toggle after a draw shows the residuals' marks again.
  Choose(w().PopupYuan.Menu, w().PopupYuan.N2);
  Choose(w().PopupChanCha.Menu, w().PopupChanCha.N9);
  QVERIFY(w().ChartDraw->SeriesPianCha->MarksVisible());
}

// A new open withdraws the fit: the draw only tells the user, and the panel,
// the size, the marks and the chart stay as the open left them.
void TestDraw::drawAfterANewOpenAsksForANewFit() {
  OpenFitAndDraw(kPoorLine);
  const ChartLook look = LookOf(w().ChartDraw);
  const QList<Point> points = PointsOf(w().ChartDraw->SeriesYuan);
  dialogs_.openAnswer = Write("other.txt", "1 5\n2 6\n3 7\n4 8\n");
  Give(w().btnOpen);
  QVERIFY(!w().PanDraw->isVisible());
  QVERIFY(w().btnDraw->isEnabled());
  const corvan::CommandState afterOpen = w().state.Cmd;

  Give(w().btnDraw);

  QCOMPARE(dialogs_.Shown(), QStringList{"notice:" + U8(texts::kNoNewFit)});
  QVERIFY(!w().PanDraw->isVisible());
  QTRY_COMPARE(w().frameGeometry().size(), QSize(400, 145));
  QVERIFY(w().state.Cmd == afterOpen);
  QVERIFY(!w().btnDraw->isChecked());
  QVERIFY(w().btnDraw->isEnabled());
  QVERIFY(LookOf(w().ChartDraw) == look);
  QCOMPARE(PointsOf(w().ChartDraw->SeriesYuan), points);

  // After a new fit the draw shows the new data.
  Give(w().btnMulti);
  Give(w().btnDraw);
  QVERIFY(w().PanDraw->isVisible());
  QCOMPARE(w().ChartDraw->SeriesYuan->Count(), 4);
}

// Both save items ask for a file with the metafile filter and suffix; a
// name without an extension gets ".WMF".
void TestDraw::saveWritesAMetafileInEitherView() {
  OpenFitAndDraw(kPoorLine);
  dialogs_.saveAnswer = dir_->filePath("measured");
  Choose(w().PopupYuan.Menu, w().PopupYuan.N8);
  Choose(w().PopupYuan.Menu, w().PopupYuan.N2);
  dialogs_.saveAnswer = dir_->filePath("residuals");
  Choose(w().PopupChanCha.Menu, w().PopupChanCha.N11);

  QCOMPARE(dialogs_.Shown(), QStringList());
  QCOMPARE(dialogs_.saveRequests.size(), size_t{2});
  for (const SaveFileRequest& request : dialogs_.saveRequests) {
    QCOMPARE(request.nameFilters, U8("图元文件(*.wmf)"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("WMF"));
  }
  const QByteArray measured = ReadAll(dir_->filePath("measured.WMF"));
  const QByteArray residuals = ReadAll(dir_->filePath("residuals.WMF"));
  QVERIFY(measured.startsWith(kPlaceableKey));
  QVERIFY(residuals.startsWith(kPlaceableKey));
  QVERIFY(measured != residuals);
}

void TestDraw::failedSaveReachesTheErrorDisplayAndKeepsTheChart() {
  OpenFitAndDraw(kPoorLine);
  Choose(w().PopupYuan.Menu, w().PopupYuan.N2);
  Choose(w().PopupChanCha.Menu, w().PopupChanCha.N9);
  const ChartLook look = LookOf(w().ChartDraw);
  const QList<Point> points = PointsOf(w().ChartDraw->SeriesPianCha);
  const QString path = dir_->filePath("missing/chart.wmf");
  dialogs_.saveAnswer = path;

  Choose(w().PopupChanCha.Menu, w().PopupChanCha.N11);

  // The name ends in a letter, so the display adds a full stop.
  QCOMPARE(dialogs_.Shown(), QStringList{"escaped:" + U8(texts::kCannotWriteChart) + path + "."});
  QVERIFY(!QFileInfo::exists(dir_->filePath("missing")));
  QVERIFY(LookOf(w().ChartDraw) == look);
  QCOMPARE(PointsOf(w().ChartDraw->SeriesPianCha), points);
  QVERIFY(w().PanDraw->isVisible());
  QTRY_COMPARE(w().frameGeometry().size(), QSize(400, 450));

  // The chart then saves where it can.
  dialogs_.Clear();
  dialogs_.saveAnswer = dir_->filePath("chart.wmf");
  Choose(w().PopupChanCha.Menu, w().PopupChanCha.N11);
  QCOMPARE(dialogs_.Shown(), QStringList());
  QVERIFY(ReadAll(dir_->filePath("chart.wmf")).startsWith(kPlaceableKey));
}

// A window of its own with the program's dialogs: the open dialog and the
// save dialog are the desktop's, answered by typing.
void TestDraw::desktopSaveDialogAddsTheSuffixAndReplacesSilently() {
  window_.reset();
  QtDialogs desktop;
  TFrmMain window(desktop);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  FileDialogPerson person;
  QVERIFY(!Write("data.txt", kPoorLine).isEmpty());
  person.AnswerNext("data.txt");
  Give(window.btnOpen);
  QVERIFY(person.seen);
  QCOMPARE(QString::fromStdString(window.state.DataFileName), QStringLiteral("data.txt"));
  Give(window.btnMulti);
  Give(window.btnDraw);
  QVERIFY(window.PanDraw->isVisible());

  // An extensionless name.
  person.AnswerNext("picture");
  Give(window.PopupYuan.N8);
  QVERIFY(person.seen);
  QCOMPARE(person.acceptMode, QFileDialog::AcceptSave);
  QCOMPARE(person.defaultSuffix, QStringLiteral("WMF"));
  QCOMPARE(person.nameFilters, QStringList{U8("图元文件(*.wmf)")});
  QVERIFY(ReadAll(dir_->filePath("picture.WMF")).startsWith(kPlaceableKey));
  QVERIFY(!QFileInfo::exists(dir_->filePath("picture")));

  // An existing file is replaced without a question.
  QVERIFY(!Write("existing.WMF", "not a picture").isEmpty());
  person.AnswerNext("existing");
  Give(window.PopupYuan.N8);
  QVERIFY(person.seen);
  QVERIFY(!person.asked);
  QVERIFY(ReadAll(dir_->filePath("existing.WMF")).startsWith(kPlaceableKey));

  // Cancelled: nothing is written.
  const QStringList before = QDir(dir_->path()).entryList(QDir::Files);
  person.AnswerNext(std::nullopt);
  Give(window.PopupYuan.N8);
  QVERIFY(person.seen);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), before);

  // A folder that does not exist: the error display, the chart as it was.
  const ChartLook look = LookOf(window.ChartDraw);
  person.AnswerNext("missing/picture");
  Give(window.PopupYuan.N8);
  QVERIFY(person.seen);
  QCOMPARE(dialogs_.Shown(), QStringList{"escaped:" + U8(texts::kCannotWriteChart) +
                                         dir_->filePath("missing/picture.WMF") + "."});
  QVERIFY(LookOf(window.ChartDraw) == look);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), before);
}

CORVAN_TEST_MAIN(TestDraw)
#include "tst_draw.moc"
