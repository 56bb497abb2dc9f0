// What every reader of a file through libgsf needs: owning pointers for its
// objects, its one-time start, its error texts, and a quiet log while a
// user's file is read.
#pragma once

#include <gsf/gsf.h>

#include <iterator>
#include <memory>
#include <span>
#include <string>

namespace corvan::automation {

struct GObjectUnref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Starts libgsf once per process.
void InitGsf();

// The file at path, or the bytes, as libgsf's input.  Throws
// WorkbookFileError when the file cannot be opened.
GPtr<GsfInput> OpenFileInput(const std::string& path);
GPtr<GsfInput> OpenMemoryInput(std::span<const uint8_t> bytes);

// The error's message (or fallback when there is none); frees the error.
std::string TakeMessage(GError* error, const char* fallback);

// libgsf reports damaged files through GLib's log as well as through its
// results, partly under its own log domains, partly under none, and (the
// zip reader, of a local header that is not one) through g_printerr.  Some
// of a file's oddities reach GLib's own checks through libgsf: a zip entry
// dated day 0 makes GLib report a null date time ("GLib-CRITICAL"), though
// the entry reads as it should.  The results are all the server needs, and
// a user's file is no reason to write to the program's error stream.  The
// log stays quiet only while a file is read, so that other users of GLib
// keep their messages.
class QuietGsfLog {
 public:
  QuietGsfLog();
  ~QuietGsfLog();
  QuietGsfLog(const QuietGsfLog&) = delete;
  QuietGsfLog& operator=(const QuietGsfLog&) = delete;

 private:
  static constexpr const char* kDomains[] = {"libgsf:msole", "libgsf:zip", "libgsf",
                                             "GLib",         "GLib-GObject", nullptr};
  guint ids_[std::size(kDomains)] = {};
  GPrintFunc printerr_ = nullptr;
};

// The child of dir named name, compared without regard to ASCII case as the
// compound file format and the package format both compare names; null
// when there is none.
GPtr<GsfInput> FindChild(GsfInfile* dir, const char* name);

}  // namespace corvan::automation
