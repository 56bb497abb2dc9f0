// The About box: version, author, and links to the author's mail and
// messenger.  A fresh box is made for each showing and keeps no state.
#pragma once

#include <QDialog>

class ClickLabel;
class FrameFollower;
class QLabel;
class QPushButton;

class TFrmGuanYu : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmGuanYu(QWidget* owner = nullptr);

  QLabel* Label4;      // version
  QLabel* Label1;      // author
  ClickLabel* Label3;  // messenger link
  ClickLabel* Label2;  // mail link
  QPushButton* Button1;

  void Label2Click();
  void Label3Click();
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  FrameFollower* frame_;  // owned by the box
};
