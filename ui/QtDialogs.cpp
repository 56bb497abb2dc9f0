#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "FileDialogColumns.h"
#include "FileDialogFilter.h"
#include "OverrideCursor.h"
#include "Texts.h"

namespace {

// Every box is application-modal and sits over the window the user was
// working in, so that no second command can start while it is open.  The
// text is plain: a file name holding "<" must not turn into markup.
void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
  const OverrideCursor normal(Qt::ArrowCursor);
  QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString AppTitle() { return QString::fromUtf8(corvan::texts::kAppTitle); }

// Qt's own dialog, never the desktop's native one: its texts are the
// program's Chinese ones (Qt's translation) and it writes nothing of its
// own, where a desktop's dialog would keep its recent files under the
// user's home folder.  The filters' texts show as they stand and match
// names as on Windows; the first one is selected.  Sizes and dates are
// written as the program writes them, whatever the system's locale.
void SetUp(QFileDialog& dialog, const QString& nameFilters) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const DialogNameFilters filters = MatchingAsWindows(nameFilters);
  dialog.setOption(QFileDialog::HideNameFilterDetails, filters.hideDetails);
  dialog.setNameFilters(filters.nameFilters.split(QStringLiteral(";;")));
  dialog.selectNameFilter(filters.nameFilters.section(QStringLiteral(";;"), 0, 0));
  ShowColumnsInDefaultLocale(dialog);
}

}  // namespace

void QtDialogs::ShowNotice(const QString& text) { ShowBox(QMessageBox::NoIcon, AppTitle(), text); }

void QtDialogs::ShowErrorBox(const QString& text) {
  ShowBox(QMessageBox::Critical, QString::fromUtf8(corvan::texts::kErrorCaption), text);
}

void QtDialogs::ShowEscapedError(const QString& text) {
  ShowBox(QMessageBox::Critical, AppTitle(), text);
}

std::optional<QString> QtDialogs::AskOpenFileName(const OpenFileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder);
  SetUp(dialog, request.nameFilters);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().first();
}

std::optional<QString> QtDialogs::AskSaveFileName(const SaveFileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), QString(), request.folder);
  SetUp(dialog, request.nameFilters);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(request.defaultSuffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().first();
}
