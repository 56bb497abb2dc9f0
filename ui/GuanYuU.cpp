#include "GuanYuU.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

#include "AuthorInfo.h"
#include "CentreOnScreen.h"
#include "ClickLabel.h"
#include "FixedWindowSize.h"
#include "InfoBackground.h"
#include "MessengerLauncher.h"
#include "Texts.h"
#include "TruePlace.h"
#include "WindowFrame.h"

namespace {

QString U8(const char* text) { return QString::fromUtf8(text); }

const int kLabelLeft = 59;
const QRect kButtonPlace(181, 81, 49, 23);

QFont LabelFont(int pixels) {
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(pixels);
  return font;
}

template <typename Label>
Label* PlaceLabel(QWidget* parent, const char* name, int top, const QString& caption) {
  auto* label = new Label(caption, parent);
  label->setObjectName(QLatin1String(name));
  label->move(kLabelLeft, top);
  return label;
}

// The labels' font is the form's Times New Roman of 11 pixels.  At that
// size the mail label, whose line the close button shares, runs under the
// button, and the face the desktop puts in place of Times New Roman may run
// wider still: all four labels take the largest size, 11 pixels at most, at
// which each ends left of the button.
void FitLabels(std::initializer_list<QLabel*> labels) {
  for (int pixels = 11; pixels >= 6; --pixels) {
    bool fits = true;
    for (QLabel* label : labels) {
      label->setFont(LabelFont(pixels));
      label->adjustSize();
      fits = fits && label->geometry().right() < kButtonPlace.left();
    }
    if (fits) return;
  }
}

void MakeLink(ClickLabel* label) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, corvan::kInfoBackground);
  label->setPalette(palette);
  label->setAutoFillBackground(true);
  label->setCursor(Qt::PointingHandCursor);
}

}  // namespace

TFrmGuanYu::TFrmGuanYu(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmGuanYu"));
  setWindowTitle(U8(corvan::texts::kAboutCaption));
  setFixedSize(234, 106);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  setFont(font);

  Label4 = PlaceLabel<QLabel>(this, "Label4", 14, U8(corvan::texts::kAboutVersion));
  Label1 = PlaceLabel<QLabel>(this, "Label1", 34,
                              U8(corvan::texts::kAboutAuthorHead) + U8(corvan::author::kName));
  Label3 = PlaceLabel<ClickLabel>(
      this, "Label3", 53,
      U8(corvan::texts::kAboutMessengerHead) + U8(corvan::author::kMessengerNumber));
  Label2 = PlaceLabel<ClickLabel>(this, "Label2", 72,
                                  U8(corvan::texts::kAboutMailHead) + U8(corvan::author::kEmail));
  FitLabels({Label4, Label1, Label3, Label2});
  MakeLink(Label3);
  MakeLink(Label2);

  Button1 = new QPushButton(U8(corvan::texts::kAboutClose), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(kButtonPlace);
  // Enter presses the button that has the focus, as in Windows dialogs;
  // the button is the box's only focusable control.
  Button1->setAutoDefault(true);
  Button1->setFocus();

  // Centred by its outer size once the window manager's first frame is
  // known; a later one leaves it where it stands.
  frame_ = new FrameFollower(this, [this](bool firstFrame) {
    if (firstFrame) CentreOnScreen(this, frame_->Frame());
  });
  // After the follower, so that its hints, which decide the frame, are in
  // place when the follower asks for the frame.
  new FixedWindowSize(this, false);
  new TruePlace(this);

  connect(Label2, &ClickLabel::clicked, this, &TFrmGuanYu::Label2Click);
  connect(Label3, &ClickLabel::clicked, this, &TFrmGuanYu::Label3Click);
  connect(Button1, &QPushButton::clicked, this, &TFrmGuanYu::Button1Click);
}

// The desktop's mail program starts a new mail; what it does is not
// looked at.
void TFrmGuanYu::Label2Click() {
  QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + U8(corvan::author::kEmail)));
}

void TFrmGuanYu::Label3Click() { LaunchMessenger(); }

void TFrmGuanYu::Button1Click() { close(); }

// Centred on the screen, not over the owner, each time it is shown.
void TFrmGuanYu::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this, frame_->Frame());
}
