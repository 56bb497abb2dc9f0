// The two settings edits driven by real key events: key filters, change
// handlers with their nested resets, messages and the conversion error
// through the top-level error display.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "CorvanTestMain.h"
#include "Settings.h"
#include "Texts.h"
#include "Unit1.h"

namespace {

// Drives the two edits of a real TFrmMain, EditMMax and EditJindDu, with key events and pastes,
// and checks what their change handlers leave in window_->state and which boxes they raise. Qt
// Test runs init and cleanup around each test and each data row, so a test starts with a new
// window and an empty box record. The boxes land in the shared RecordingDialogs, whose Shown()
// list tells a "notice:" from an error that "escaped:" the handler. Tests that care about order
// hang a callback on onBox and so see the state at the moment a message appears.
QString U8(const char* text) { return QString::fromUtf8(text); }

// Picks "Paste" in the edit's own context menu with the mouse, the one way
// a text reaches the edit past its key filter.
void PasteThroughContextMenu(QLineEdit* edit, const QString& clip) {
  // The clipboard is filled before the menu is requested, because the menu enables its paste entry
  // according to what the clipboard holds.
  QApplication::clipboard()->setText(clip);
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &request);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  // A failing QVERIFY returns from this helper only; the failure is recorded and the calling test
  // goes on to its own checks.
  QVERIFY(menu);
  QVERIFY(QTest::qWaitForWindowExposed(menu));
  QAction* paste = nullptr;
  for (QAction* action : menu->actions()) {
    // Compared by prefix, since Qt appends the shortcut to the entry's text after a tab.
    if (action->text().startsWith(QString::fromUtf8("粘贴(&P)"))) paste = action;
  }
  QVERIFY(paste);
  QVERIFY(paste->isEnabled());
  const QPoint at = menu->actionGeometry(paste).center();
  QTest::mouseMove(menu, at);
  QTest::mouseClick(menu, Qt::LeftButton, {}, at);
  // Waits until no popup is left, so that a second paste in the same test cannot find this menu as
  // the active popup.
  QTRY_VERIFY(!QApplication::activePopupWidget());
}

}  // namespace

class TestSettings : public QObject {
  Q_OBJECT
 public:
  explicit TestSettings(RecordingDialogs& dialogs) : dialogs_(dialogs) {}

 private slots:
  void init();
  void cleanup();
  void setTextRaisesChangeOnlyForANewText();
  void typedDigitOverSelectionIsTaken();
  void acceptedPowerZeroesCoefAndWithdrawsTheFit();
  void refusedPowerResetsNestedBeforeTheMessage_data();
  void refusedPowerResetsNestedBeforeTheMessage();
  void emptyPowerRaisesConversionErrorAndKeepsState();
  void keyFiltersDiscardOtherCharacters_data();
  void keyFiltersDiscardOtherCharacters();
  void unparseablePrecisionResetsNestedBeforeTheMessage_data();
  void unparseablePrecisionResetsNestedBeforeTheMessage();
  void anyParseablePrecisionIsTaken_data();
  void anyParseablePrecisionIsTaken();
  void pastedLettersBypassTheFilter();

 private:
  RecordingDialogs& dialogs_;
  // Built anew by init and dropped by cleanup, so edits, state and command flags don't carry over
  // between tests.
  std::unique_ptr<TFrmMain> window_;
};

void TestSettings::init() {
  dialogs_.Clear();
  // The callbacks set by the tests capture locals by reference; one left from an earlier test
  // would write to variables that are gone, so it is removed before the new window can show a box.
  dialogs_.onBox = nullptr;
  window_ = std::make_unique<TFrmMain>(dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  // Building and showing the window must raise no box, or the exact box lists compared later would
  // be wrong.
  QVERIFY(dialogs_.boxes.empty());
}

void TestSettings::cleanup() { window_.reset(); }

// The reset of a refused text relies on this: putting back the text the
// edit already holds raises no second change event.
void TestSettings::setTextRaisesChangeOnlyForANewText() {
  QSignalSpy changes(window_->EditMMax, &QLineEdit::textChanged);
  // The edit of a new window already holds "1", so this is the equal-text case.
  window_->EditMMax->setText(QStringLiteral("1"));
  QCOMPARE(changes.count(), 0);
  window_->EditMMax->setText(QStringLiteral("4"));
  QCOMPARE(changes.count(), 1);
  QCOMPARE(window_->state.MMax, 4);
}

void TestSettings::typedDigitOverSelectionIsTaken() {
  window_->EditMMax->selectAll();
  // The digit replaces the selected "1" in a single change, so the handler sees "5" and not an
  // empty text in between, which would raise the conversion error.
  QTest::keyClicks(window_->EditMMax, QStringLiteral("5"));
  QCOMPARE(window_->EditMMax->text(), QStringLiteral("5"));
  QCOMPARE(window_->state.MMax, 5);
  // Power 5 has the six coefficients 0 to 5, and all of them start at zero.
  for (int i = 0; i <= 5; ++i) QCOMPARE(window_->state.Coef[i], 0.0f);
  QVERIFY(dialogs_.boxes.empty());
}

// Coefficients of an earlier fit never survive a change of the highest
// power, not even to the same value, and the draw command then asks for a
// new fit.
void TestSettings::acceptedPowerZeroesCoefAndWithdrawsTheFit() {
  window_->EditMMax->selectAll();
  QTest::keyClicks(window_->EditMMax, QStringLiteral("3"));
  // Plants a leftover coefficient and the flags of a finished fit, so that their removal can be
  // seen.
  window_->state.Coef[2] = 7.0f;
  window_->state.Cmd = {.openChecked = true,
                        .jiSuanChecked = true,
                        .multiChecked = true,
                        .drawChecked = true,
                        .jiSuanEnabled = true,
                        .drawEnabled = true};
  window_->SyncCommandState();
  QVERIFY(window_->btnJiSuan->menuAction()->isChecked());

  window_->EditMMax->selectAll();
  // Unlike setText with an equal text, typing 3 over the selected 3 does run the change handler,
  // as the zeroed Coef[2] shows.
  QTest::keyClicks(window_->EditMMax, QStringLiteral("3"));

  QCOMPARE(window_->state.MMax, 3);
  QCOMPARE(window_->state.Coef[2], 0.0f);
  // Only the fit is withdrawn: its flag and its menu mark go, while btnMulti stays checked and
  // btnDraw stays enabled.
  QVERIFY(!window_->state.Cmd.jiSuanChecked);
  QVERIFY(!window_->btnJiSuan->menuAction()->isChecked());
  QVERIFY(window_->btnMulti->isChecked());
  QVERIFY(window_->btnDraw->isEnabled());
  QVERIFY(dialogs_.boxes.empty());
}

void TestSettings::refusedPowerResetsNestedBeforeTheMessage_data() {
  QTest::addColumn<QString>("start");  // selected and replaced
  QTest::addColumn<QString>("typed");
  // An empty start means the edit holds "1" with the caret behind it, so a typed 0 makes "10" and
  // a typed 2 makes "12". A start that isn't empty means that the whole text is replaced by the
  // typed key.
  QTest::newRow("10 from 1 and 0") << QString() << QStringLiteral("0");
  QTest::newRow("0 alone") << QStringLiteral("1") << QStringLiteral("0");
  QTest::newRow("12") << QString() << QStringLiteral("2");
}

void TestSettings::refusedPowerResetsNestedBeforeTheMessage() {
  QFETCH(QString, start);
  QFETCH(QString, typed);
  window_->EditMMax->selectAll();
  // Moves the power away from 1 first, so that the 1 found later comes from a reset and not from
  // the window's initial state.
  QTest::keyClicks(window_->EditMMax, QStringLiteral("7"));  // MMax 7, Coef of 8
  window_->state.Cmd.jiSuanChecked = true;
  if (start.isEmpty()) {
    window_->EditMMax->setText(QStringLiteral("1"));
    window_->EditMMax->end(false);
  } else {
    window_->EditMMax->selectAll();
  }
  QString textSeen;
  // Values no handler would leave behind; if the box never shows, the comparisons below fail on
  // them.
  int mmaxSeen = -1;
  float coef1Seen = -1.0f;
  // Runs while the message is being shown, so it records whether the edit and the state were
  // already reset by then.
  dialogs_.onBox = [&](const RecordingDialogs::Box&) {
    textSeen = window_->EditMMax->text();
    mmaxSeen = window_->state.MMax;
    coef1Seen = window_->state.Coef[1];
  };

  QTest::keyClicks(window_->EditMMax, typed);

  // Exactly one notice: putting back "1" raises a nested change, and that one is accepted without
  // a message of its own.
  QCOMPARE(dialogs_.Shown(), QStringList{"notice:" + U8(corvan::texts::kBadHighestPower)});
  QCOMPARE(textSeen, QStringLiteral("1"));
  QCOMPARE(mmaxSeen, 1);
  QCOMPARE(coef1Seen, 0.0f);
  QCOMPARE(window_->EditMMax->text(), QStringLiteral("1"));
  QCOMPARE(window_->state.MMax, 1);
  QVERIFY(!window_->state.Cmd.jiSuanChecked);
}

void TestSettings::emptyPowerRaisesConversionErrorAndKeepsState() {
  window_->EditMMax->selectAll();
  QTest::keyClicks(window_->EditMMax, QStringLiteral("4"));
  // The address is kept as well as a value, to show later that the array was neither refilled nor
  // replaced.
  const float* coef = window_->state.Coef.get();
  window_->state.Coef[4] = 2.5f;

  window_->EditMMax->selectAll();
  // Delete gets past the key filter, which discards Backspace, so it can empty the edit.
  QTest::keyClick(window_->EditMMax, Qt::Key_Delete);

  // The text fails to convert before the handler touches the state, so power, array and
  // coefficient stay as they were while the edit remains empty.
  QCOMPARE(dialogs_.Shown(), QStringList{"escaped:'' is not a valid integer value."});
  QCOMPARE(window_->EditMMax->text(), QString());
  QCOMPARE(window_->state.MMax, 4);
  QCOMPARE(window_->state.Coef.get(), coef);
  QCOMPARE(window_->state.Coef[4], 2.5f);

  // The edit goes on working: a digit typed into the empty text is taken,
  // and the window still takes commands.
  dialogs_.Clear();
  QTest::keyClicks(window_->EditMMax, QStringLiteral("2"));
  QCOMPARE(window_->state.MMax, 2);
  QVERIFY(dialogs_.boxes.empty());
  // Backspace is discarded and the "2" stays; Left passes and puts the caret before it, so the 0
  // gives "02", which still reads as 2.
  QTest::keyClick(window_->EditMMax, Qt::Key_Backspace);
  QTest::keyClick(window_->EditMMax, Qt::Key_Left);
  QTest::keyClicks(window_->EditMMax, QStringLiteral("0"));  // "02"
  QCOMPARE(window_->EditMMax->text(), QStringLiteral("02"));
  QCOMPARE(window_->state.MMax, 2);
  QVERIFY(dialogs_.boxes.empty());
}

void TestSettings::keyFiltersDiscardOtherCharacters_data() {
  QTest::addColumn<QString>("edit");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("text");  // the text after the key, caret at the end
  const QString one = QStringLiteral("1");
  const QString precision = U8(corvan::kInitialPrecision);
  QTest::newRow("power: letter") << "EditMMax" << int(Qt::Key_A) << one;
  QTest::newRow("power: point") << "EditMMax" << int(Qt::Key_Period) << one;
  QTest::newRow("power: minus") << "EditMMax" << int(Qt::Key_Minus) << one;
  QTest::newRow("power: blank") << "EditMMax" << int(Qt::Key_Space) << one;
  QTest::newRow("power: backspace") << "EditMMax" << int(Qt::Key_Backspace) << one;
  QTest::newRow("power: enter") << "EditMMax" << int(Qt::Key_Return) << one;
  QTest::newRow("power: escape") << "EditMMax" << int(Qt::Key_Escape) << one;
  QTest::newRow("precision: letter") << "EditJindDu" << int(Qt::Key_E) << precision;
  QTest::newRow("precision: backspace") << "EditJindDu" << int(Qt::Key_Backspace) << precision;
  // The one row whose key is taken: the digit is added at the end, and the longer number must
  // parse without a message.
  QTest::newRow("precision: digit") << "EditJindDu" << int(Qt::Key_5) << precision + "5";
  QTest::newRow("precision: left") << "EditJindDu" << int(Qt::Key_Left) << precision;
}

void TestSettings::keyFiltersDiscardOtherCharacters() {
  QFETCH(QString, edit);
  QFETCH(int, key);
  QFETCH(QString, text);
  // The rows give object names, so the edits must keep these names for findChild to find them.
  auto* target = window_->findChild<QLineEdit*>(edit);
  QVERIFY(target);
  target->end(false);
  QTest::keyClick(target, static_cast<Qt::Key>(key));
  QCOMPARE(target->text(), text);
  QVERIFY(dialogs_.boxes.empty());
}

void TestSettings::unparseablePrecisionResetsNestedBeforeTheMessage_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<int>("key");
  // Rows without a start replace a selected "0.5", leaving "" or "."; the other adds a point
  // behind "0.0" and gives "0.0.".
  QTest::newRow("everything deleted") << QString() << int(Qt::Key_Delete);
  QTest::newRow("second point") << QStringLiteral("0.0") << int(Qt::Key_Period);
  QTest::newRow("lone point") << QString() << int(Qt::Key_Period);
}

void TestSettings::unparseablePrecisionResetsNestedBeforeTheMessage() {
  QFETCH(QString, start);
  QFETCH(int, key);
  // Both starting texts parse to a value other than 0.00001, so the reset can be told from the
  // state before it.
  window_->EditJindDu->setText(start.isEmpty() ? QStringLiteral("0.5") : start);
  if (start.isEmpty()) {
    window_->EditJindDu->selectAll();
  } else {
    window_->EditJindDu->end(false);
  }
  QString textSeen;
  float jindDuSeen = -1.0f;
  dialogs_.onBox = [&](const RecordingDialogs::Box&) {
    textSeen = window_->EditJindDu->text();
    jindDuSeen = window_->state.JindDu;
  };

  QTest::keyClick(window_->EditJindDu, static_cast<Qt::Key>(key));

  // The nested change made by the reset parses and stores 0.00001 before the single notice
  // appears.
  QCOMPARE(dialogs_.Shown(), QStringList{"notice:" + U8(corvan::texts::kBadPrecision)});
  QCOMPARE(textSeen, QStringLiteral("0.00001"));
  QCOMPARE(jindDuSeen, 0.00001f);
  QCOMPARE(window_->state.JindDu, 0.00001f);
}

void TestSettings::anyParseablePrecisionIsTaken_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<float>("value");
  QTest::newRow("2") << QStringLiteral("2") << 2.0f;
  QTest::newRow("0") << QStringLiteral("0") << 0.0f;
  QTest::newRow("5.") << QStringLiteral("5.") << 5.0f;
  QTest::newRow("0.001") << QStringLiteral("0.001") << 0.001f;
}

void TestSettings::anyParseablePrecisionIsTaken() {
  QFETCH(QString, typed);
  QFETCH(float, value);
  window_->EditJindDu->selectAll();
  // Each key raises its own change, so the beginnings must parse too: "0.001" passes through "0",
  // "0.", "0.0" and "0.00" with no box.
  QTest::keyClicks(window_->EditJindDu, typed);
  QCOMPARE(window_->state.JindDu, value);
  QVERIFY(dialogs_.boxes.empty());
}

void TestSettings::pastedLettersBypassTheFilter() {
  window_->EditJindDu->selectAll();
  PasteThroughContextMenu(window_->EditJindDu, QStringLiteral("abc"));
  // The two edits differ on bad text: the precision is reset with a notice, while the power below
  // keeps "abc" and lets the conversion error escape.
  QCOMPARE(dialogs_.Shown(), QStringList{"notice:" + U8(corvan::texts::kBadPrecision)});
  QCOMPARE(window_->EditJindDu->text(), QStringLiteral("0.00001"));

  dialogs_.Clear();
  window_->EditMMax->selectAll();
  PasteThroughContextMenu(window_->EditMMax, QStringLiteral("abc"));
  QCOMPARE(dialogs_.Shown(), QStringList{"escaped:'abc' is not a valid integer value."});
  QCOMPARE(window_->EditMMax->text(), QStringLiteral("abc"));
  QCOMPARE(window_->state.MMax, 1);

  // A pasted number beyond 32 bits does not parse either.
  dialogs_.Clear();
  window_->EditMMax->selectAll();
  // This is 2^32 + 1, which would wrap to the acceptable power 1 if the upper bits were dropped;
  // the error shows that they are not.
  PasteThroughContextMenu(window_->EditMMax, QStringLiteral("4294967297"));
  QCOMPARE(dialogs_.Shown(), QStringList{"escaped:'4294967297' is not a valid integer value."});
}

CORVAN_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
