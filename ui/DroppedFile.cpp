/*
 * Yields a path only when the drag holds exactly one URL, local and with a non-empty path; null
 * data gives nothing.
 */
#include "DroppedFile.h"

#include <QMimeData>
#include <QUrl>

std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  if (path.isEmpty()) return std::nullopt;
  return path;
}
