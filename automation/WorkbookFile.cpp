#include "WorkbookFile.h"

#include <gsf/gsf.h>

#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "Automation.h"

namespace corvan::automation {

namespace {

struct GObjectUnref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// libgsf reports damaged compound files through GLib's log as well as
// through its results, partly under its own log domain and partly under none.
// The results are all the server needs, and a user's damaged file is no
// reason to write to the program's error stream.  The log stays quiet only
// while a file is read, so that other users of GLib keep their messages.
class QuietGsfLog {
 public:
  QuietGsfLog() {
    for (size_t i = 0; i < std::size(kDomains); ++i) {
      ids_[i] = g_log_set_handler(kDomains[i], kLevels, Ignore, nullptr);
    }
  }
  ~QuietGsfLog() {
    for (size_t i = 0; i < std::size(kDomains); ++i) g_log_remove_handler(kDomains[i], ids_[i]);
  }
  QuietGsfLog(const QuietGsfLog&) = delete;
  QuietGsfLog& operator=(const QuietGsfLog&) = delete;

 private:
  static void Ignore(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
  static constexpr const char* kDomains[] = {"libgsf:msole", "libgsf", nullptr};
  static constexpr GLogLevelFlags kLevels = GLogLevelFlags(
      G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO |
      G_LOG_LEVEL_DEBUG);
  guint ids_[std::size(kDomains)] = {};
};

void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

std::string TakeMessage(GError* error, const char* fallback) {
  std::string text = error && error->message ? error->message : fallback;
  if (error) g_error_free(error);
  return text;
}

// The stream named name among the compound file's top-level entries,
// compared without regard to ASCII case as the format's directory compares
// names.
GPtr<GsfInput> FindStream(GsfInfile* file, const char* name) {
  const int count = gsf_infile_num_children(file);
  for (int i = 0; i < count; ++i) {
    const char* entry = gsf_infile_name_by_index(file, i);
    if (entry && g_ascii_strcasecmp(entry, name) == 0) {
      return GPtr<GsfInput>(gsf_infile_child_by_index(file, i));
    }
  }
  return nullptr;
}

WorkbookContents ReadContainer(GsfInput* input) {
  const gsf_off_t fileSize = gsf_input_size(input);
  GError* error = nullptr;
  GPtr<GsfInfile> file(gsf_infile_msole_new(input, &error));
  if (!file) {
    throw WorkbookFileError("The file is not a workbook: " +
                            TakeMessage(error, "not a compound file"));
  }
  GPtr<GsfInput> stream = FindStream(file.get(), "Workbook");
  if (!stream) stream = FindStream(file.get(), "Book");
  if (!stream) throw WorkbookFileError("The file holds no workbook stream");

  // The stream's size is a claim of the file's directory; a stream cannot
  // be larger than the file that holds it.
  const gsf_off_t size = gsf_input_size(stream.get());
  if (size < 0 || size > fileSize) throw WorkbookFileError("The workbook stream is damaged");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !gsf_input_read(stream.get(), size, bytes.data())) {
    throw WorkbookFileError("The workbook stream is truncated");
  }
  return ParseWorkbookStream(bytes);
}

}  // namespace

WorkbookContents ReadWorkbookFile(const std::string& path) {
  InitGsf();
  QuietGsfLog quiet;
  GError* error = nullptr;
  GPtr<GsfInput> input(gsf_input_stdio_new(path.c_str(), &error));
  if (!input) {
    throw WorkbookFileError("Cannot open \"" + path + "\": " + TakeMessage(error, "unreadable"));
  }
  return ReadContainer(input.get());
}

WorkbookContents ReadWorkbookBytes(std::span<const uint8_t> bytes) {
  InitGsf();
  QuietGsfLog quiet;
  GPtr<GsfInput> input(
      gsf_input_memory_new(bytes.data(), gsf_off_t(bytes.size()), FALSE));
  if (!input) throw WorkbookFileError("The file is not a workbook");
  return ReadContainer(input.get());
}

}  // namespace corvan::automation
