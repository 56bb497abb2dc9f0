// Where the libraries built for these tests lie, and a way to ask the
// dynamic loader whether one of them is still in the process.
#pragma once

#include <dlfcn.h>

#include <string>

namespace corvan::fittest {

inline const std::string kStubDir = CORVAN_STUB_DIR;
inline const std::string kNoSymbolDir = CORVAN_NOSYMBOL_DIR;
inline const std::string kEmptyDir = CORVAN_EMPTY_DIR;

inline std::string LibraryIn(const std::string& folder) { return folder + "/libQuelmarDll.so"; }

// True when the library at path is loaded; never loads it.
inline bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace corvan::fittest
