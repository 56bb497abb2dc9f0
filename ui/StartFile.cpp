/*
 * Accepts a start argument only when it stands alone and names an existing file, returned as an
 * absolute path.
 */
#include "StartFile.h"

#include <QFileInfo>

std::optional<QString> FileNamedAtStart(const QStringList& args) {
  if (args.size() != 1 || args.front().isEmpty() || args.front().startsWith(u'-')) {
    return std::nullopt;
  }
  const QFileInfo file(args.front());
  if (!file.isFile()) return std::nullopt;
  return file.absoluteFilePath();
}
