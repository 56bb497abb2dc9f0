// The main window as the program starts it: layout, menu, command state,
// the exit and About commands, and errors that escape a command.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "CorvanTestMain.h"
#include "GuanYuU.h"
#include "Texts.h"
#include "Unit1.h"

namespace {

// Builds a fresh main window for each test, drives it by mouse, keys or triggered actions, then
// compares the widgets, the window state and the recorded dialogs with what is expected. One
// RecordingDialogs object serves the whole run, so init empties it before making the window, and
// cleanup destroys the window again. Effects of real input and resizing arrive through the event
// loop and are awaited with the QTRY macros, while a triggered action has run its handlers by the
// time trigger returns.
QString U8(const char* text) { return QString::fromUtf8(text); }

// Whether the area of image holds a pixel of colour.
bool Shows(const QImage& image, const QRect& area, const QColor& colour) {
  // QRect's bottom and right are the last row and column inside the area, so both loops include
  // them. An empty area gives false, and the match is exact, so blended edge pixels do not count.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

// Opens the menu bar's menu and clicks item in it, with the mouse.
void ClickMenuItem(QMainWindow* window, QMenu* menu, QAction* item) {
  // The title is located through the menu's own action, so the menu must sit directly in the bar.
  // A failed check below returns from this helper only, and the calling test goes on to its next
  // check.
  QMenuBar* bar = window->menuBar();
  const QPoint title = bar->actionGeometry(menu->menuAction()).center();
  QTest::mouseClick(bar, Qt::LeftButton, {}, title);
  QTRY_VERIFY(menu->isVisible());
  QVERIFY(QTest::qWaitForWindowExposed(menu));
  const QPoint at = menu->actionGeometry(item).center();
  // The move makes the item the active one before the click lands on it, as a real pointer would.
  QTest::mouseMove(menu, at);
  QTest::mouseClick(menu, Qt::LeftButton, {}, at);
}

// The centred place of a window of outer size on its screen.
QPoint Centred(const QWidget* window) {
  // The screen's origin is added for screens that do not start at 0,0. On a 1920 by 1080 screen at
  // the origin, an outer size of 400 by 145 gives x = 1520 / 2 = 760 and y = 935 / 2 = 467, as
  // integer division drops the half.
  const QRect area = window->screen()->geometry();
  const QSize outer = window->frameGeometry().size();
  return {area.x() + (area.width() - outer.width()) / 2,
          area.y() + (area.height() - outer.height()) / 2};
}

}  // namespace

// The client area of a window each time it is exposed, moved or resized,
// from the first exposure on.
class PlaceRecorder : public QObject {
 public:
  // Must be built before the window is shown, or the first exposure is missed. The window is not
  // owned and has to outlive the recorder.
  explicit PlaceRecorder(QWidget* window) : window_(window) {
    window->winId();  // the native window, whose exposure is watched
    // Exposure is reported to the QWindow and not to the widget, so both objects are watched.
    window->windowHandle()->installEventFilter(this);
    window->installEventFilter(this);
  }
  // Starts with the geometry at the first exposure. The same place may be entered more than once,
  // since window and widget both receive moves and resizes.
  QList<QRect> places;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const bool exposed = window_->windowHandle()->isExposed();
    // An empty list stands for "not yet exposed": moves and resizes before that are dropped, and
    // later exposures add nothing.
    if ((event->type() == QEvent::Expose && exposed && places.isEmpty()) ||
        ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !places.isEmpty())) {
      places << window_->geometry();
    }
    // False lets the event travel on, so watching does not change how the window behaves.
    return false;
  }

 private:
  QWidget* window_;
};

// A receiver whose slot fails, connected to a menu action so that an exception leaves a command
// from inside a signal's delivery.
class Thrower : public QObject {
  Q_OBJECT
 public slots:
  void Fail() { throw std::runtime_error("Can't Load Library!"); }
};

// Qt Test runs the private slots in the order declared, with init before and cleanup after each of
// them and each data row. A slot ending in _data is no test itself but supplies the rows for its
// namesake.
class TestMainWindow : public QObject {
  Q_OBJECT
 public:
  explicit TestMainWindow(RecordingDialogs& dialogs) : dialogs_(dialogs) {}

 private slots:
  void init();
  void cleanup();
  void startsInTheSettingsOnlyLayout();
  void appearsInItsPlaceAtOnce();
  void startsWithTheMenuOfTheForm();
  void startsWithTheWindowState();
  void formShowReturnsFromTheChartLayout();
  void commandStateIsShownOnTheMenu();
  void clickedItemShowsTheCommandStateNotTheClick();
  void escapedErrorIsShownAndTheWindowGoesOn();
  void aboutCommandShowsAFreshModalBoxEachTime();
  void exitCommandClosesTheWindow();
  void keysPutTheMenuBarInKeyboardMode_data();
  void keysPutTheMenuBarInKeyboardMode();
  void fitsMoveTheMarksAndANewOpenAsksForANewFit();

 private:
  // Held by reference and handed to each window, so the recorder must outlive this object and its
  // windows.
  RecordingDialogs& dialogs_;
  std::unique_ptr<TFrmMain> window_;
};

void TestMainWindow::init() {
  dialogs_.Clear();
  // Without an answer the open dialog counts as cancelled, until a test sets a path.
  dialogs_.openAnswer.reset();
  window_ = std::make_unique<TFrmMain>(dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Qt Test calls this after a failed test too, so no window is left over for the next one.
void TestMainWindow::cleanup() { window_.reset(); }

void TestMainWindow::startsInTheSettingsOnlyLayout() {
  TFrmMain& w = *window_;
  QCOMPARE(w.windowTitle(), QStringLiteral("Corvan.exe   V1.0"));
  // The frame geometry includes title bar and borders, so this is the outer size, not that of the
  // client area.
  QCOMPARE(w.frameGeometry().size(), QSize(400, 145));
  // Equal limits keep the user from resizing the window.
  QCOMPARE(w.minimumSize(), w.maximumSize());
  QCOMPARE(w.frameGeometry().topLeft(), Centred(&w));
  QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(!w.PanDraw->isVisible());
  // With PanDraw hidden, PanMain has the central widget to itself.
  QCOMPARE(w.PanMain->geometry(), w.centralWidget()->rect());

  const QColor green(0, 128, 0);
  QCOMPARE(w.PanMain->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xE1));
  QCOMPARE(w.Label1->text(), U8(corvan::texts::kLabelHighestPower));
  QCOMPARE(w.Label1->pos(), QPoint(33, 26));
  QCOMPARE(w.Label2->text(), U8(corvan::texts::kLabelPrecision));
  QCOMPARE(w.Label2->pos(), QPoint(59, 54));
  QCOMPARE(w.Label1->palette().color(QPalette::WindowText), green);
  QCOMPARE(w.Label1->font().pointSize(), 8);
  QCOMPARE(w.EditMMax->palette().color(QPalette::Text), green);
  QCOMPARE(w.EditMMax->font().pointSize(), 8);
  QCOMPARE(w.EditMMax->geometry().topLeft(), QPoint(203, 21));
  QCOMPARE(w.EditMMax->width(), 113);
  QCOMPARE(w.EditJindDu->geometry().topLeft(), QPoint(203, 50));
  QCOMPARE(w.EditJindDu->width(), 113);
  QCOMPARE(w.EditMMax->text(), QStringLiteral("1"));
  QCOMPARE(w.EditJindDu->text(), QStringLiteral("0.000001"));
  QCOMPARE(w.EditMMax->toolTip(), U8(corvan::texts::kHintHighestPower));
  QCOMPARE(w.EditJindDu->toolTip(), U8(corvan::texts::kHintPrecision));
  // Tab leads straight from the first edit to the second.
  QCOMPARE(w.EditMMax->nextInFocusChain(), w.EditJindDu);
  QVERIFY(dialogs_.boxes.empty());
}

// Under a window manager the frame is known before the window appears, so
// it comes up at its size and place, not corrected after it is seen.
void TestMainWindow::appearsInItsPlaceAtOnce() {
  // The window from init is already on screen, so a new one replaces it and is watched from before
  // its first exposure.
  window_ = std::make_unique<TFrmMain>(dialogs_);
  PlaceRecorder recorder(window_.get());
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QTest::qWait(300);  // time for the window manager's corrections, if any
  QCOMPARE(window_->frameGeometry().size(), QSize(400, 145));
  QCOMPARE(window_->frameGeometry().topLeft(), Centred(window_.get()));
  // An empty list would let the loop below pass without comparing anything.
  QVERIFY(!recorder.places.isEmpty());
  for (const QRect& place : recorder.places) QCOMPARE(place, window_->geometry());
}

void TestMainWindow::startsWithTheMenuOfTheForm() {
  struct Item {
    const char* name;
    const char* caption;
    const char* in;  // the menu holding it; null for the menu bar
    bool enabled;
  };
  const Item items[] = {
      {"N1", corvan::texts::kMenuFile, nullptr, true},
      {"btnOpen", corvan::texts::kMenuOpen, "N1", true},
      {"btnJiSuan", corvan::texts::kMenuFit, "N1", false},
      {"btnMulti", corvan::texts::kMenuPolynomial, "btnJiSuan", true},
      {"btnYAxB1", corvan::texts::kMenuPowerLaw, "btnJiSuan", true},
      {"btnDraw", corvan::texts::kMenuDraw, "N1", false},
      {"btnHelp", corvan::texts::kMenuHelp, nullptr, true},
      {"btnGuanYu", corvan::texts::kMenuAbout, "btnHelp", true},
      {"N4", corvan::texts::kMenuExitTop, nullptr, true},
      {"btnTuiChu", corvan::texts::kMenuExit, "N4", true},
  };
  QList<QAction*> barActions = window_->menuBar()->actions();
  QCOMPARE(barActions.size(), 3);
  for (const Item& item : items) {
    // A row's third field must name an existing menu, because the result of the lookup is used
    // without a test for null.
    QList<QAction*> siblings =
        item.in ? window_->findChild<QMenu*>(QLatin1String(item.in))->actions() : barActions;
    QAction* found = nullptr;
    for (QAction* a : siblings) {
      // A submenu stands in its parent as its menu action, so that action must carry the object
      // name as well as the menu itself: btnJiSuan is found here as an action and above as a
      // QMenu.
      if (a->objectName() == QLatin1String(item.name)) found = a;
    }
    QVERIFY2(found, item.name);
    QCOMPARE(found->text(), U8(item.caption));
    QCOMPARE(found->isEnabled(), item.enabled);
    QVERIFY2(!found->isChecked(), item.name);
    QVERIFY2(found->shortcut().isEmpty(), item.name);
  }
  // The order of the menus and of N1's items is the form's.
  QCOMPARE(barActions[0]->objectName(), QStringLiteral("N1"));
  QCOMPARE(barActions[2]->objectName(), QStringLiteral("N4"));
  QCOMPARE(window_->N1->actions().indexOf(window_->btnJiSuan->menuAction()), 1);
}

void TestMainWindow::startsWithTheWindowState() {
  const corvan::WindowState& s = window_->state;
  QCOMPARE(s.MMax, 1);
  QVERIFY(s.Coef);
  // Qt compares floats relative to the smaller operand, so against 0.0f only an exact zero passes.
  QCOMPARE(s.Coef[0], 0.0f);
  QCOMPARE(s.Coef[1], 0.0f);
  QCOMPARE(s.NumPoints, 0);
  QVERIFY(!s.Data);
  QVERIFY(!s.LnData);
  QCOMPARE(s.JindDu, 0.000001f);
  QCOMPARE(s.DataFileName, std::string());
  // currentPath has no trailing slash except at a root, while StartDir keeps one: a current folder
  // /tmp/x is stored as /tmp/x/.
  QCOMPARE(QString::fromStdString(s.StartDir), QDir::currentPath() + "/");
  QCOMPARE(s.OpenDir, s.StartDir);
  const corvan::CommandState none;
  QVERIFY(s.Cmd == none);
}

void TestMainWindow::formShowReturnsFromTheChartLayout() {
  // Sets up the chart layout by hand, so that FormShow has something to undo without a file being
  // loaded or drawn.
  window_->PanDraw->show();
  window_->SetOuterSize(400, 450);
  QTRY_COMPARE(window_->frameGeometry().size(), QSize(400, 450));
  QTRY_COMPARE(window_->PanDraw->height(), 313);
  QCOMPARE(window_->PanDraw->geometry().bottom(), window_->centralWidget()->rect().bottom());

  window_->FormShow();
  QVERIFY(!window_->PanDraw->isVisible());
  QTRY_COMPARE(window_->frameGeometry().size(), QSize(400, 145));
  // A second call on the settings-only layout must leave the size as it is.
  window_->FormShow();
  QTRY_COMPARE(window_->frameGeometry().size(), QSize(400, 145));
}

void TestMainWindow::commandStateIsShownOnTheMenu() {
  corvan::CommandState& cmd = window_->state.Cmd;
  // multiChecked is left out and so stays false, which lets the checks tell the two fit kinds
  // apart. Writing to cmd alone is not enough here: SyncCommandState carries the values to the
  // menu.
  cmd = {.openChecked = true,
         .jiSuanChecked = true,
         .yAxB1Checked = true,
         .drawChecked = true,
         .jiSuanEnabled = true,
         .drawEnabled = true};
  window_->SyncCommandState();
  QVERIFY(window_->btnOpen->isChecked());
  QVERIFY(window_->btnJiSuan->menuAction()->isChecked());
  QVERIFY(!window_->btnMulti->isChecked());
  QVERIFY(window_->btnYAxB1->isChecked());
  QVERIFY(window_->btnDraw->isChecked());
  QVERIFY(window_->btnJiSuan->menuAction()->isEnabled());
  QVERIFY(window_->btnDraw->isEnabled());
  cmd = {};
  window_->SyncCommandState();
  QVERIFY(!window_->btnOpen->isChecked());
  QVERIFY(!window_->btnYAxB1->isChecked());
  QVERIFY(!window_->btnJiSuan->menuAction()->isEnabled());
  QVERIFY(!window_->btnDraw->isEnabled());
}

// Cancelling the open dialog changes nothing, not even the item's own mark.
void TestMainWindow::clickedItemShowsTheCommandStateNotTheClick() {
  ClickMenuItem(window_.get(), window_->N1, window_->btnOpen);
  // Waiting for the request first proves that the command has run, so the two negative checks
  // below are not passed merely by being early.
  QTRY_COMPARE(dialogs_.openRequests.size(), size_t{1});
  QVERIFY(!window_->btnOpen->isChecked());
  QVERIFY(!window_->state.Cmd.openChecked);
}

// An error escaping a menu command reaches the one display, captioned with
// the title, and the menu and window go on working.
void TestMainWindow::escapedErrorIsShownAndTheWindowGoesOn() {
  // Lives only as long as this test; Qt drops the connection when it is destroyed.
  Thrower thrower;
  QAction* failing = window_->N1->addAction(QStringLiteral("fails"));
  connect(failing, &QAction::triggered, &thrower, &Thrower::Fail);

  ClickMenuItem(window_.get(), window_->N1, failing);
  QTRY_COMPARE(dialogs_.Shown(), QStringList{"escaped:Can't Load Library!"});

  // The second failure must add a box of its own, which shows that the first left the menu usable.
  // The open command then shows the same for a command that does not fail.
  ClickMenuItem(window_.get(), window_->N1, failing);
  QTRY_COMPARE(dialogs_.boxes.size(), size_t{2});

  ClickMenuItem(window_.get(), window_->N1, window_->btnOpen);
  QTRY_COMPARE(dialogs_.openRequests.size(), size_t{1});
  QVERIFY(window_->isVisible());
}

void TestMainWindow::aboutCommandShowsAFreshModalBoxEachTime() {
  QList<QPointer<QWidget>> boxes;
  bool blocked = false;
  for (int round = 0; round < 2; ++round) {
    // Queued before the trigger because the box runs its own event loop and trigger does not
    // return until it closes. The timer fires inside that loop, inspects the box and closes it;
    // the locals captured by reference are still alive then.
    QTimer::singleShot(0, this, [&] {
      QWidget* box = QApplication::activeModalWidget();
      QVERIFY(qobject_cast<TFrmGuanYu*>(box));
      QCOMPARE(box->parentWidget(), window_.get());
      blocked = QApplication::activeModalWidget() != window_.get() && box->isModal();
      boxes << box;
      box->close();
    });
    window_->btnGuanYu->trigger();
  }
  QCOMPARE(boxes.size(), 2);
  QVERIFY(blocked);
  // Each box was deleted once it had closed.
  QVERIFY(boxes[0].isNull());
  QVERIFY(boxes[1].isNull());
}

void TestMainWindow::exitCommandClosesTheWindow() {
  ClickMenuItem(window_.get(), window_->N4, window_->btnTuiChu);
  QTRY_VERIFY(!window_->isVisible());
  QVERIFY(dialogs_.boxes.empty());
}

void TestMainWindow::keysPutTheMenuBarInKeyboardMode_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("F10") << int(Qt::Key_F10);
  QTest::newRow("Alt alone") << int(Qt::Key_Alt);
}

// The first title is highlighted with no menu open; Down opens its menu,
// Escape closes it and Escape again leaves the keyboard mode.
void TestMainWindow::keysPutTheMenuBarInKeyboardMode() {
  QFETCH(int, key);
  const auto press = [&] {
    // A real Alt press arrives with its own modifier set, and the release without it. The events
    // go to the native window, so they take the path of real keys.
    const Qt::KeyboardModifiers with = key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier;
    QTest::keyPress(window_->windowHandle(), Qt::Key(key), with);
    QTest::keyRelease(window_->windowHandle(), Qt::Key(key));
  };
  // Keys steer the menu bar only in an active window.
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  QMenuBar* bar = window_->menuBar();
  const QRect first = bar->actionGeometry(window_->N1->menuAction());
  const QColor highlight = bar->palette().color(QPalette::Highlight);
  // The colour must be absent beforehand, or finding it later would prove nothing.
  QVERIFY(!Shows(bar->grab().toImage(), first, highlight));

  press();
  QTRY_COMPARE(bar->activeAction(), window_->N1->menuAction());
  QVERIFY(!window_->N1->isVisible());
  QTRY_VERIFY(Shows(bar->grab().toImage(), first, highlight));
  QVERIFY(!Shows(bar->grab().toImage(), bar->actionGeometry(window_->btnHelp->menuAction()),
                 highlight));

  QTest::keyClick(window_->windowHandle(), Qt::Key_Down);
  QTRY_VERIFY(window_->N1->isVisible());
  // Sent to the open menu itself, which holds the keyboard while it is shown; the next Escape goes
  // to the window again.
  QTest::keyClick(window_->N1, Qt::Key_Escape);
  QTRY_VERIFY(!window_->N1->isVisible());
  QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
  QTRY_COMPARE(bar->activeAction(), nullptr);
  QVERIFY(!Shows(bar->grab().toImage(), first, highlight));
  if (key == Qt::Key_F10) {  // F10 toggles, as Alt does
    press();
    QTRY_COMPARE(bar->activeAction(), window_->N1->menuAction());
    press();
    QTRY_COMPARE(bar->activeAction(), nullptr);
  }
}

// The road through the commands with the solver library the program ships:
// the marks follow the last fit, and a new file withdraws the fit.
void TestMainWindow::fitsMoveTheMarksAndANewOpenAsksForANewFit() {
  // A successful open makes the data file's folder the current one. The old folder is put back at
  // the end, before the temporary one is removed, so that later windows start from it.
  const QString saved = QDir::currentPath();
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  for (const char* name : {"a.txt", "b.txt"}) {
    QFile file(dir.filePath(QLatin1String(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The points lie on y = 2x + 1, for example 2 * 3 + 1 = 7. The highest power starts at 1, so a
    // straight line fits them exactly.
    file.write("1 3\n2 5\n3 7\n4 9\n");
  }
  dialogs_.openAnswer = dir.filePath("a.txt");
  window_->btnOpen->trigger();

  window_->btnMulti->trigger();
  QVERIFY(dialogs_.boxes.empty());
  // The result is written beside the data, under the data file's base name: a.txt gives
  // a-Result.txt.
  QVERIFY(QFile::exists(dir.filePath("a-Result.txt")));
  QVERIFY(window_->btnJiSuan->menuAction()->isChecked());
  QVERIFY(window_->btnMulti->isChecked());
  QVERIFY(!window_->btnYAxB1->isChecked());
  QVERIFY(window_->btnDraw->isEnabled());

  window_->btnYAxB1->trigger();
  QVERIFY(dialogs_.boxes.empty());
  QVERIFY(window_->btnJiSuan->menuAction()->isChecked());
  QVERIFY(!window_->btnMulti->isChecked());
  QVERIFY(window_->btnYAxB1->isChecked());

  dialogs_.openAnswer = dir.filePath("b.txt");
  window_->btnOpen->trigger();
  QVERIFY(!window_->btnJiSuan->menuAction()->isChecked());
  QVERIFY(window_->btnDraw->isEnabled());
  // The new file clears the mark of the fit menu, but the kind of the last fit keeps its own mark
  // and drawing stays enabled.
  QVERIFY(window_->btnYAxB1->isChecked());
  QDir::setCurrent(saved);
}

// The moc include that follows is needed because classes with Q_OBJECT are defined in this source
// and not in a header.
CORVAN_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
