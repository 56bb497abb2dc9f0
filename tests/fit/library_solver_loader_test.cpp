/*
 * Checks the solver library's loader on real library files: loading from a given folder, resolving
 * the routine, unloading, and falling back to the system's search. CORVAN_EXPECT_SYSTEM_SEARCH
 * divides the tests between two runs, since one test needs the library to be nowhere and another
 * needs the system to find it.
 */
#include "LibrarySolverLoader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "../support/library_paths.h"

namespace corvan {
namespace {

using fittest::IsLoaded;
using fittest::LibraryIn;

TEST(LibrarySolverLoader, LoadsFromTheFirstFolderAndUnloadsAgain) {
  LibrarySolverLoader loader(QString::fromStdString(fittest::kStubDir));
  ASSERT_TRUE(loader.Load(kSolverLibraryName));
  EXPECT_TRUE(IsLoaded(LibraryIn(fittest::kStubDir)));
  EXPECT_NE(loader.Resolve(kSolverRoutineName), nullptr);
  EXPECT_EQ(loader.Resolve("Tessiv"), nullptr);  // the name is exact
  EXPECT_TRUE(loader.Unload());
  EXPECT_FALSE(IsLoaded(LibraryIn(fittest::kStubDir)));
}

TEST(LibrarySolverLoader, LibraryWithoutTheRoutine) {
  LibrarySolverLoader loader(QString::fromStdString(fittest::kNoSymbolDir));
  ASSERT_TRUE(loader.Load(kSolverLibraryName));
  // A missing routine shows only here, as null; loading succeeds, so the library still has to be
  // unloaded.
  EXPECT_EQ(loader.Resolve(kSolverRoutineName), nullptr);
  EXPECT_TRUE(loader.Unload());
}

TEST(LibrarySolverLoader, NoLibraryInTheFolderNorOnTheSystem) {
  if (std::getenv("CORVAN_EXPECT_SYSTEM_SEARCH")) GTEST_SKIP();
  LibrarySolverLoader loader(QString::fromStdString(fittest::kEmptyDir));
  EXPECT_FALSE(loader.Load(kSolverLibraryName));
}

TEST(LibrarySolverLoader, ProgramFolderWithAndWithoutAnApplication) {
  // On Linux this link names the running program, whatever the current folder is.
  const QString expected =
      QString::fromStdString(std::filesystem::canonical("/proc/self/exe").parent_path().string());
  EXPECT_EQ(LibrarySolverLoader::ProgramFolder(), expected);
  // Qt keeps references to argc and argv, so both are declared before the application and outlive
  // it.
  int argc = 1;
  char name[] = "fit_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  EXPECT_EQ(LibrarySolverLoader::ProgramFolder(), expected);
}

// Run by its own test entry with the stand-in's folder on LD_LIBRARY_PATH:
// a first folder without the library falls through to the system's search.
TEST(LibrarySolverLoaderSearch, FallsBackToTheSystemSearch) {
  if (!std::getenv("CORVAN_EXPECT_SYSTEM_SEARCH")) {
    GTEST_SKIP() << "needs the stand-in on LD_LIBRARY_PATH";
  }
  LibrarySolverLoader loader(QString::fromStdString(fittest::kEmptyDir));
  ASSERT_TRUE(loader.Load(kSolverLibraryName));
  // Proves which copy was found, as the loader was given the folder without one.
  EXPECT_TRUE(IsLoaded(LibraryIn(fittest::kStubDir)));
  EXPECT_NE(loader.Resolve(kSolverRoutineName), nullptr);
  EXPECT_TRUE(loader.Unload());
}

}  // namespace
}  // namespace corvan
