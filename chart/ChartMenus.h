// The chart's two context menus.  The main window owns them and connects
// their items to its handlers; the chart only shows the one its view names.
#pragma once

class QAction;
class QMenu;
class QWidget;

// "PopupYuan", shown with the measured and fitted view.
struct TPopupYuan {
  QMenu* Menu;
  QAction* N5;  // "显示/隐藏原曲线值"
  QAction* N6;  // "显示/隐藏拟合曲线值"
  QAction* N2;  // "显示残差曲线"
  QAction* N8;  // "保存图象"
};

// "PopupChanCha", shown with the residuals view.
struct TPopupChanCha {
  QMenu* Menu;
  QAction* N9;   // "显示/隐藏残差值"
  QAction* N10;  // "显示原曲线和拟合曲线"
  QAction* N11;  // "保存图像"
};

// Each menu is a child of owner, its items in menu order, every object
// named as above.
TPopupYuan MakePopupYuan(QWidget* owner);
TPopupChanCha MakePopupChanCha(QWidget* owner);
