// The main window: its menu, its two layouts, the window state it owns and
// the handlers of its commands.
#pragma once

#include <QMainWindow>

#include "ChartDraw.h"
#include "ChartMenus.h"
#include "Dialogs.h"
#include "ExcelWorkbookReader.h"
#include "LibrarySolverLoader.h"
#include "QtUiHost.h"
#include "ServerFactory.h"
#include "WindowFrame.h"
#include "WindowState.h"
#include "WorkbookReader.h"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QVBoxLayout;

class TFrmMain : public QMainWindow {
  Q_OBJECT
 public:
  // dialogs answers every box and file dialog of the window's commands.
  explicit TFrmMain(Dialogs& dialogs, QWidget* parent = nullptr);
  ~TFrmMain() override;

  // The window state and the command state.  The QActions only show the
  // command state: SyncCommandState copies it onto them.
  corvan::WindowState state;

  // The controls, named as the commands know them.
  QFrame* PanMain;
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* EditMMax;
  QLineEdit* EditJindDu;
  QFrame* PanDraw;
  QVBoxLayout* PanDrawLayout;  // holds the chart, which fills the panel
  TChartDraw* ChartDraw;
  TPopupYuan PopupYuan;        // the chart's menu in the measured and fitted view
  TPopupChanCha PopupChanCha;  // the chart's menu in the residuals view
  QMenu* N1;
  QAction* btnOpen;
  QMenu* btnJiSuan;  // its menuAction() carries the Checked and Enabled flags
  QAction* btnMulti;
  QAction* btnYAxB1;
  QAction* btnDraw;
  QMenu* btnHelp;
  QAction* btnGuanYu;
  QMenu* N4;
  QAction* btnTuiChu;

  // The solver library the fit commands load; the program's own folder
  // first unless a test sets another loader.
  void SetSolverLoader(corvan::SolverLoader* loader) { solver_ = loader; }
  // The reader workbooks (".xls", ".xlsx") go to: the built-in workbook
  // server unless a test sets another; without one they count as unknown.
  void SetWorkbookReader(corvan::WorkbookReader* reader) { workbookReader_ = reader; }

  // Sets the window's outer size, frame included as far as the window
  // manager has reported the frame; the window stays fixed at that size,
  // and takes it again, centred, when the frame becomes known.
  void SetOuterSize(int width, int height);
  // Shows the check marks and greyed items of state.Cmd on the menu.
  void SyncCommandState();

  // Opens path from the event loop, just after the event being handled, as
  // a menu click would and as if chosen in the open dialog: for a drop,
  // whose source waits for it to finish, and for the file named at start,
  // once the window shows.  The open command can show a box or end the
  // process, which it must not do inside either.
  void OpenSoon(const QString& path);

  void FormCreate();
  // The settings-only layout: the chart panel hidden, outer size 400 x 145.
  void FormShow();
  void FormDestroy();
  void btnOpenClick();
  void btnTuiChuClick();
  void btnGuanYuClick();
  // Key filters: set key to the null character to discard it.
  void EditMMaxKeyPress(QChar& key);
  void EditJindDuKeyPress(QChar& key);
  void EditMMaxChange();
  void EditJindDuChange();

  void btnMultiClick();
  void btnYAxB1Click();
  // The draw command and the chart's menu items.
  void btnDrawClick();
  void N2Click();
  void N5Click();
  void N6Click();
  void N8Click();
  void N9Click();
  void N10Click();
  void N11Click();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // One local file dropped anywhere on the window is opened as if chosen in
  // the open dialog; anything else is refused before the drop.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The open command once a file has been chosen, by the dialog or a drop.
  void OpenChosen(const QString& path);
  void BuildPanels();
  void BuildMenu();
  void WireSignals();
  bool FilterKeyPress(QLineEdit* edit, QKeyEvent* event);
  void SaveChart();

  Dialogs& dialogs_;
  QtUiHost host_;
  QSize outerSize_;                           // as last set by SetOuterSize
  FrameFollower* frame_;                      // owned by the window
  corvan::LibrarySolverLoader solverLoader_;  // the program's own folder first
  corvan::SolverLoader* solver_ = &solverLoader_;
  corvan::automation::BuiltinServerFactory workbookServers_;
  corvan::automation::ExcelWorkbookReader excelReader_{workbookServers_};
  corvan::WorkbookReader* workbookReader_ = &excelReader_;
};

// The program's one main window, from start-up to program end.
extern TFrmMain* FrmMain;
