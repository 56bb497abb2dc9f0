/*
 * Takes the folder from getcwd, falls back on the home folder lookup, and adds the closing slash
 * in one place for both.
 */
#include "StartFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace corvan {

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "/";
}

}  // namespace

std::string StartFolder() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  std::string folder = cwd ? std::string(cwd.get()) : HomeFolder();
  // Neither source gives an empty string, so back() is valid; "/" already ends in a slash and
  // stays single.
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace corvan
