// The solver library reached through QLibrary: the program's own folder is
// searched first, as a program finds the libraries shipped beside it, then
// the system's usual library search.
#pragma once

#include <QLibrary>
#include <QString>

#include <string>

#include "SolverLoader.h"

namespace corvan {

class LibrarySolverLoader : public SolverLoader {
 public:
  // Searches the folder of the running program first.
  LibrarySolverLoader();
  // Searches firstFolder first; tests point it at a library of their own.
  explicit LibrarySolverLoader(const QString& firstFolder);

  // Tries the platform's file name for bareName (libNAME.so here) in the
  // first folder, then the bare name through the system's library search.
  bool Load(const std::string& bareName) override;
  void* Resolve(const std::string& symbol) override;
  // QLibrary's own answer: false when the library stays loaded.
  bool Unload() override;
  // Why the last Load or Resolve failed, in the system's words.
  std::string ErrorText() const { return library_.errorString().toStdString(); }

  // The folder of the running program: the application's folder when a
  // QCoreApplication exists, else the folder of the executable itself.
  static QString ProgramFolder();

 private:
  QString firstFolder_;
  QLibrary library_;
};

}  // namespace corvan
