#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindow>

#include "CentreOnScreen.h"
#include "ChartPanel.h"
#include "ClientSize.h"
#include "DrawCommand.h"
#include "DroppedFile.h"
#include "Errors.h"
#include "FileDialogFilter.h"
#include "FitCommand.h"
#include "FixedWindowSize.h"
#include "GuanYuU.h"
#include "InfoBackground.h"
#include "KeepOnScreen.h"
#include "MenuBarKeys.h"
#include "OpenCommand.h"
#include "OverrideCursor.h"
#include "Settings.h"
#include "StartFolder.h"
#include "Texts.h"
#include "TruePlace.h"

TFrmMain* FrmMain = nullptr;

namespace {

namespace texts = corvan::texts;

const QColor kGreen(0, 128, 0);

// The window's creation event: FormCreate runs from it, so that an error it
// raises reaches the top-level error display and the window still opens.
const QEvent::Type kFormCreateEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QString U8(const char* text) { return QString::fromUtf8(text); }

std::string Std(const QLineEdit* edit) { return edit->text().toStdString(); }

QFont EightPoint(const char* family) {
  QFont font(QString::fromLatin1(family));
  font.setPointSize(8);
  return font;
}

QFrame* NewPanel(const char* name, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  return panel;
}

QLabel* NewLabel(const char* name, const char* caption, int left, int top, QWidget* parent) {
  auto* label = new QLabel(U8(caption), parent);
  label->setObjectName(QLatin1String(name));
  label->setFont(EightPoint("Times New Roman"));
  label->adjustSize();
  label->move(left, top);
  return label;
}

QLineEdit* NewEdit(const char* name, const char* text, const char* hint, int top, QWidget* parent) {
  auto* edit = new QLineEdit(U8(text), parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(203, top, 113, 21);
  edit->setToolTip(U8(hint));
  // Every typed character must pass the key filter; composed input would
  // bypass it.
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  // A file dropped on an edit opens it, as anywhere on the window, rather
  // than typing its name past the key filter.
  edit->setAcceptDrops(false);
  return edit;
}

QMenu* NewMenu(const char* name, const char* caption, QWidget* parent) {
  auto* menu = new QMenu(U8(caption), parent);
  menu->setObjectName(QLatin1String(name));
  menu->menuAction()->setObjectName(QLatin1String(name));
  return menu;
}

QAction* NewItem(const char* name, const char* caption, QMenu* menu) {
  QAction* action = menu->addAction(U8(caption));
  action->setObjectName(QLatin1String(name));
  return action;
}

// The character a key press types, as the key filters see it.  Backspace,
// Enter and Escape type a control character; Delete, the arrows, Home, End
// and the focus keys type none, whatever text the platform attaches.
QString TypedText(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Backspace:
      return QString(QChar(0x08));
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QString(QChar(0x0D));
    case Qt::Key_Escape:
      return QString(QChar(0x1B));
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return {};
    default:
      return event->text();
  }
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// An item is checkable only while it is checked: the desktop's style then
// draws a mark on a checked item and nothing on the others, where it would
// draw an empty box on every checkable one.
void ShowCheckMark(QAction* item, bool checked) {
  item->setCheckable(checked);
  item->setChecked(checked);
}

}  // namespace

TFrmMain::TFrmMain(Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      host_(dialogs) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(U8(texts::kMainCaption));
  BuildPanels();
  // The form's design size, fixed as its single border is: a window
  // manager frames a window that cannot be resized differently (no resize
  // handle), and it is asked for the frame before FormShow sizes the
  // window.
  setFixedSize(393, 409);
  BuildMenu();
  WireSignals();
  SyncCommandState();
  // Under a window manager the frame becomes known after the window is
  // shown; the outer size and the centred place are then made good.  A
  // later frame (a window manager that changes it as it maximises the
  // window all the same) keeps the outer size, not the place: the window
  // is centred only as it starts.
  frame_ = new FrameFollower(this, [this](bool firstFrame) {
    SetOuterSize(outerSize_.width(), outerSize_.height());
    if (firstFrame) CentreOnScreen(this, frame_->Frame());
  });
  // After the follower, so that its hints are in place when the follower
  // asks for the frame: they decide the frame.
  new FixedWindowSize(this, true);
  new TruePlace(this);
  QEvent created(kFormCreateEvent);
  QCoreApplication::sendEvent(this, &created);
}

TFrmMain::~TFrmMain() { FormDestroy(); }

void TFrmMain::BuildPanels() {
  auto* client = new QWidget(this);
  client->setFont(EightPoint("MS Sans Serif"));
  QPalette green = client->palette();
  green.setColor(QPalette::WindowText, kGreen);
  green.setColor(QPalette::Text, kGreen);
  client->setPalette(green);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(client);

  PanMain = NewPanel("PanMain", client);
  QPalette info = PanMain->palette();
  info.setColor(QPalette::Window, corvan::kInfoBackground);
  PanMain->setPalette(info);
  PanMain->setAutoFillBackground(true);
  layout->addWidget(PanMain, 1);

  Label1 = NewLabel("Label1", texts::kLabelHighestPower, 33, 26, PanMain);
  Label2 = NewLabel("Label2", texts::kLabelPrecision, 59, 54, PanMain);
  // The initial texts are in place before the change handlers are wired:
  // FormCreate, not a change event, reads them.
  EditMMax =
      NewEdit("EditMMax", corvan::kInitialHighestPower, texts::kHintHighestPower, 21, PanMain);
  EditJindDu = NewEdit("EditJindDu", corvan::kInitialPrecision, texts::kHintPrecision, 50, PanMain);
  setTabOrder(EditMMax, EditJindDu);

  setAcceptDrops(true);

  PanDraw = NewPanel("PanDraw", client);
  PanDraw->setFixedHeight(corvan::kChartPanelHeight);
  PanDraw->setLineWidth(corvan::kChartPanelBevel);
  PanDraw->hide();
  PanDrawLayout = new QVBoxLayout(PanDraw);
  PanDrawLayout->setObjectName(QStringLiteral("PanDrawLayout"));
  PanDrawLayout->setContentsMargins(0, 0, 0, 0);
  ChartDraw = new TChartDraw(PanDraw);
  ChartDraw->setObjectName(QStringLiteral("ChartDraw"));
  PanDrawLayout->addWidget(ChartDraw);
  PopupYuan = MakePopupYuan(this);
  PopupChanCha = MakePopupChanCha(this);
  ChartDraw->SetPopupMenu(PopupYuan.Menu);
  layout->addWidget(PanDraw);
}

void TFrmMain::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  N1 = NewMenu("N1", texts::kMenuFile, this);
  btnOpen = NewItem("btnOpen", texts::kMenuOpen, N1);
  btnJiSuan = NewMenu("btnJiSuan", texts::kMenuFit, N1);
  N1->addMenu(btnJiSuan);
  btnMulti = NewItem("btnMulti", texts::kMenuPolynomial, btnJiSuan);
  btnYAxB1 = NewItem("btnYAxB1", texts::kMenuPowerLaw, btnJiSuan);
  btnDraw = NewItem("btnDraw", texts::kMenuDraw, N1);
  bar->addMenu(N1);

  btnHelp = NewMenu("btnHelp", texts::kMenuHelp, this);
  btnGuanYu = NewItem("btnGuanYu", texts::kMenuAbout, btnHelp);
  bar->addMenu(btnHelp);

  N4 = NewMenu("N4", texts::kMenuExitTop, this);
  btnTuiChu = NewItem("btnTuiChu", texts::kMenuExit, N4);
  bar->addMenu(N4);
  new MenuBarKeys(this);
}

void TFrmMain::WireSignals() {
  // A checked item unchecks itself when clicked, whatever its command
  // decides, also when the command stops early or fails.  The command state
  // is shown again before the command's own slots (connected below), since
  // a command that raises an error never returns to a slot after it; each
  // command that changes the state shows it once more itself, and so does
  // every menu as it opens.
  for (QAction* item : {btnOpen, btnMulti, btnYAxB1, btnDraw}) {
    connect(item, &QAction::triggered, this, &TFrmMain::SyncCommandState);
  }
  connect(btnOpen, &QAction::triggered, this, &TFrmMain::btnOpenClick);
  connect(btnMulti, &QAction::triggered, this, &TFrmMain::btnMultiClick);
  connect(btnYAxB1, &QAction::triggered, this, &TFrmMain::btnYAxB1Click);
  connect(btnDraw, &QAction::triggered, this, &TFrmMain::btnDrawClick);
  connect(PopupYuan.N5, &QAction::triggered, this, &TFrmMain::N5Click);
  connect(PopupYuan.N6, &QAction::triggered, this, &TFrmMain::N6Click);
  connect(PopupYuan.N2, &QAction::triggered, this, &TFrmMain::N2Click);
  connect(PopupYuan.N8, &QAction::triggered, this, &TFrmMain::N8Click);
  connect(PopupChanCha.N9, &QAction::triggered, this, &TFrmMain::N9Click);
  connect(PopupChanCha.N10, &QAction::triggered, this, &TFrmMain::N10Click);
  connect(PopupChanCha.N11, &QAction::triggered, this, &TFrmMain::N11Click);
  connect(btnGuanYu, &QAction::triggered, this, &TFrmMain::btnGuanYuClick);
  connect(btnTuiChu, &QAction::triggered, this, &TFrmMain::btnTuiChuClick);
  connect(EditMMax, &QLineEdit::textChanged, this, &TFrmMain::EditMMaxChange);
  connect(EditJindDu, &QLineEdit::textChanged, this, &TFrmMain::EditJindDuChange);
  EditMMax->installEventFilter(this);
  EditJindDu->installEventFilter(this);
  connect(N1, &QMenu::aboutToShow, this, &TFrmMain::SyncCommandState);
  connect(btnJiSuan, &QMenu::aboutToShow, this, &TFrmMain::SyncCommandState);
}

void TFrmMain::SyncCommandState() {
  const corvan::CommandState& cmd = state.Cmd;
  ShowCheckMark(btnOpen, cmd.openChecked);
  ShowCheckMark(btnJiSuan->menuAction(), cmd.jiSuanChecked);
  ShowCheckMark(btnMulti, cmd.multiChecked);
  ShowCheckMark(btnYAxB1, cmd.yAxB1Checked);
  ShowCheckMark(btnDraw, cmd.drawChecked);
  btnJiSuan->menuAction()->setEnabled(cmd.jiSuanEnabled);
  btnDraw->setEnabled(cmd.drawEnabled);
}

// Before the window manager has framed the window (or told its frame when
// asked) the frame counts as nothing and the client area takes the whole
// outer size; without a window manager (a bare X server) that is exact.
void TFrmMain::SetOuterSize(int width, int height) {
  outerSize_ = QSize(width, height);
  setFixedSize(ClientSizeFor(this, outerSize_, frame_->Frame()));
}

bool TFrmMain::event(QEvent* event) {
  if (event->type() == kFormCreateEvent) {
    FormCreate();
    return true;
  }
  return QMainWindow::event(event);
}

// Shown by the program, not restored by the desktop: lay out and centre.
void TFrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) {
    FormShow();
    CentreOnScreen(this, frame_->Frame());
  }
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == EditMMax || watched == EditJindDu)) {
    return FilterKeyPress(static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event));
  }
  return QMainWindow::eventFilter(watched, event);
}

// True when the key press is discarded: any character it types that the
// edit's key filter refuses.
bool TFrmMain::FilterKeyPress(QLineEdit* edit, QKeyEvent* event) {
  for (QChar key : TypedText(event)) {
    if (edit == EditMMax) {
      EditMMaxKeyPress(key);
    } else {
      EditJindDuKeyPress(key);
    }
    if (key.isNull()) return true;
  }
  return false;
}

// Started from a folder that is gone, the home folder stands in for it:
// every step below must still run.
void TFrmMain::FormCreate() {
  state.StartDir = corvan::StartFolder();
  state.OpenDir = state.StartDir;
  try {
    state.JindDu = corvan::StrToFloat(Std(EditJindDu));
  } catch (const corvan::ConversionError&) {
    host_.ShowNotice(texts::kBadPrecisionAtStart);
  }
  corvan::TakeHighestPower(state, Std(EditMMax));
  SyncCommandState();
}

void TFrmMain::FormShow() {
  PanDraw->hide();
  SetOuterSize(corvan::kMainWindowOuterWidth, 145);
}

// The arrays go first, in the order they were made; the texts after them.
void TFrmMain::FormDestroy() {
  state.Coef.reset();
  state.Data.reset();
  state.LnData.reset();
  state.OpenDir.clear();
  state.StartDir.clear();
  state.DataFileName.clear();
}

void TFrmMain::btnOpenClick() {
  const OpenFileRequest request{U8(texts::kOpenTitle), QFile::decodeName(state.OpenDir.c_str()),
                                QtNameFilters(U8(texts::kOpenFilter))};
  const std::optional<QString> chosen = dialogs_.AskOpenFileName(request);
  if (!chosen) return;
  OpenChosen(*chosen);
}

void TFrmMain::OpenChosen(const QString& path) {
  const OverrideCursor busy(Qt::WaitCursor);
  corvan::OpenChosenFile(state, host_, workbookReader_, QFile::encodeName(path).toStdString());
  SyncCommandState();
  FormShow();
  CentreOnScreen(this, frame_->Frame());
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TFrmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TFrmMain::OpenSoon(const QString& path) {
  QMetaObject::invokeMethod(
      this, [this, chosen = path] { OpenChosen(chosen); }, Qt::QueuedConnection);
}

void TFrmMain::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedFile(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  OpenSoon(*path);
}

// A fit that fails raises its error to the top-level error display and
// leaves every flag as it was.
void TFrmMain::btnMultiClick() {
  const OverrideCursor busy(Qt::WaitCursor);
  corvan::RunPolynomialFit(state, host_, *solver_);
  SyncCommandState();
}

void TFrmMain::btnYAxB1Click() {
  const OverrideCursor busy(Qt::WaitCursor);
  corvan::RunPowerLawFit(state, host_, *solver_);
  SyncCommandState();
}

// Without a fit since the last load only the notice shows; otherwise the
// chart panel opens at the settings-and-chart size with the new fit in the
// measured and fitted view.  The window grows downward from where it
// stands, and moves up only as far as keeps it whole on the screen.
void TFrmMain::btnDrawClick() {
  const OverrideCursor busy(Qt::WaitCursor);
  const std::optional<corvan::DrawnFit> drawn = corvan::RunDrawCommand(state, host_);
  if (!drawn) return;
  PanDraw->show();
  SetOuterSize(corvan::kMainWindowOuterWidth, 450);
  KeepOnScreen(this, OuterSizeFor(this, minimumSize(), frame_->Frame()));
  ChartDraw->ShowFit(*drawn, PopupYuan.Menu);
  SyncCommandState();
}

void TFrmMain::N2Click() { ChartDraw->ShowResidualsView(PopupChanCha.Menu); }
void TFrmMain::N10Click() { ChartDraw->ShowMeasuredView(PopupYuan.Menu); }
void TFrmMain::N5Click() { ChartDraw->SeriesYuan->ToggleMarks(); }
void TFrmMain::N6Click() { ChartDraw->SeriesNiHe->ToggleMarks(); }
void TFrmMain::N9Click() { ChartDraw->SeriesPianCha->ToggleMarks(); }
void TFrmMain::N8Click() { SaveChart(); }
void TFrmMain::N11Click() { SaveChart(); }

// The two save items of the chart's menus.  A file that cannot be written
// raises its error to the top-level error display; the chart stays as it is.
void TFrmMain::SaveChart() {
  const SaveFileRequest request{QtNameFilters(U8(texts::kSaveFilter)), U8(texts::kSaveDefaultExt),
                                QString()};
  const std::optional<QString> chosen = dialogs_.AskSaveFileName(request);
  if (!chosen) return;
  const OverrideCursor busy(Qt::WaitCursor);
  ChartDraw->SaveMetafile(*chosen);
}

void TFrmMain::btnTuiChuClick() { close(); }

void TFrmMain::btnGuanYuClick() {
  TFrmGuanYu box(this);
  box.exec();
}

void TFrmMain::EditMMaxKeyPress(QChar& key) {
  if (!IsDigit(key)) key = QChar();
}

void TFrmMain::EditJindDuKeyPress(QChar& key) {
  if (!IsDigit(key) && key != QLatin1Char('.')) key = QChar();
}

// A text that does not parse raises the conversion error out of this
// handler, to the top-level error display; MMax, Coef and the text stay.
// A refused number puts "1" back, which runs this handler again, nested,
// before the message is shown.
void TFrmMain::EditMMaxChange() {
  if (!corvan::TakeHighestPower(state, Std(EditMMax))) {
    EditMMax->setText(U8(texts::kResetHighestPower));
    state.MMax = corvan::StrToInt(Std(EditMMax));
    host_.ShowNotice(texts::kBadHighestPower);
  }
  SyncCommandState();
}

// Any number that parses is taken; anything else puts "0.00001" back,
// which runs this handler again, nested, before the message is shown.
void TFrmMain::EditJindDuChange() {
  try {
    state.JindDu = corvan::StrToFloat(Std(EditJindDu));
    return;
  } catch (const corvan::ConversionError&) {
  }
  EditJindDu->setText(U8(texts::kResetPrecision));
  state.JindDu = corvan::StrToFloat(Std(EditJindDu));
  host_.ShowNotice(texts::kBadPrecision);
}
