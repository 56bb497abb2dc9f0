#include "LibrarySolverLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace corvan {

LibrarySolverLoader::LibrarySolverLoader() : LibrarySolverLoader(ProgramFolder()) {}

LibrarySolverLoader::LibrarySolverLoader(const QString& firstFolder) : firstFolder_(firstFolder) {}

QString LibrarySolverLoader::ProgramFolder() {
  if (QCoreApplication::instance() != nullptr) {
    return QCoreApplication::applicationDirPath();
  }
  // Without an application object Qt does not know the program's path; the
  // kernel does.
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

bool LibrarySolverLoader::Load(const std::string& bareName) {
  const QString name = QString::fromStdString(bareName);
  // Given a path, QLibrary tries the platform's prefix and suffix there and
  // nowhere else; given a bare name, it follows the system's search order.
  if (!firstFolder_.isEmpty()) {
    library_.setFileName(QDir(firstFolder_).filePath(name));
    if (library_.load()) return true;
  }
  library_.setFileName(name);
  return library_.load();
}

void* LibrarySolverLoader::Resolve(const std::string& symbol) {
  return reinterpret_cast<void*>(library_.resolve(symbol.c_str()));
}

bool LibrarySolverLoader::Unload() { return library_.unload(); }

}  // namespace corvan
