#include "FileDialogColumns.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <algorithm>

namespace {

// The file system model's columns.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// Writes the size and date columns anew in the default locale; sorting
// stays the file system model's, by the values themselves.
class DefaultLocaleColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr ||
        (index.column() != kSizeColumn && index.column() != kDateColumn)) {
      return QIdentityProxyModel::data(index, role);
    }
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kDateColumn) {
      return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
    }
    // A folder shows no size, as in the model.
    return info.isDir() ? QString() : QLocale().formattedDataSize(info.size());
  }
};

}  // namespace

void ShowColumnsInDefaultLocale(QFileDialog& dialog) {
  dialog.setProxyModel(new DefaultLocaleColumns(&dialog));
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return;
  // Room for the longest of each column's texts, with the header's margin
  // and the sort arrow.
  const QFontMetrics metrics(view->font());
  const int margin = 5 * metrics.horizontalAdvance(QLatin1Char('M'));
  const QLocale locale;
  const QString longestDate =
      locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
  QHeaderView* header = view->header();
  header->resizeSection(kSizeColumn,
                        metrics.horizontalAdvance(locale.formattedDataSize(1023)) + margin);
  header->resizeSection(kTypeColumn,
                        metrics.horizontalAdvance(QString::fromUtf8("纯文本文档")) * 2 + margin);
  header->resizeSection(kDateColumn, metrics.horizontalAdvance(longestDate) + margin);
  // The dialog widens to show the columns beside a name column of 24
  // characters and the side bar.
  const int nameWidth = 24 * metrics.horizontalAdvance(QLatin1Char('x'));
  int columns = nameWidth;
  for (int column : {kSizeColumn, kTypeColumn, kDateColumn}) columns += header->sectionSize(column);
  header->resizeSection(0, nameWidth);
  const int sideBar = 2 * nameWidth / 3;
  dialog.resize(std::max(dialog.width(), columns + sideBar + margin), dialog.height());
}
