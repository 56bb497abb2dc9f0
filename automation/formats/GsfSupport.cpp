/*
 * Wraps the libgsf and GLib calls that reading a workbook needs. Inputs and children come back as
 * owning pointers, and a failed open becomes a WorkbookFileError. QuietGsfLog swaps process-wide
 * handlers for empty ones and puts the print handler back at its end, so its lifetime must span
 * the reading.
 */
#include "GsfSupport.h"

#include <mutex>

#include "WorkbookContents.h"

namespace corvan::automation {

namespace {

// G_LOG_LEVEL_ERROR is left out, so GLib's fatal errors still reach its usual handler.
constexpr GLogLevelFlags kQuietLevels =
    GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                   G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);

void Ignore(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
void IgnorePrint(const gchar*) {}

}  // namespace

void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

GPtr<GsfInput> OpenFileInput(const std::string& path) {
  GError* error = nullptr;
  GPtr<GsfInput> input(gsf_input_stdio_new(path.c_str(), &error));
  if (!input) {
    throw WorkbookFileError("Cannot open \"" + path + "\": " + TakeMessage(error, "unreadable"));
  }
  return input;
}

GPtr<GsfInput> OpenMemoryInput(std::span<const uint8_t> bytes) {
  GPtr<GsfInput> input(gsf_input_memory_new(bytes.data(), gsf_off_t(bytes.size()), FALSE));
  if (!input) throw WorkbookFileError("The file is not a workbook");
  return input;
}

std::string TakeMessage(GError* error, const char* fallback) {
  // Copied before the error is freed, as the message belongs to it.
  std::string text = error && error->message ? error->message : fallback;
  if (error) g_error_free(error);
  return text;
}

QuietGsfLog::QuietGsfLog() {
  for (size_t i = 0; i < std::size(kDomains); ++i) {
    ids_[i] = g_log_set_handler(kDomains[i], kQuietLevels, Ignore, nullptr);
  }
  printerr_ = g_set_printerr_handler(IgnorePrint);
}

QuietGsfLog::~QuietGsfLog() {
  // ids_[i] is valid only with the domain it was registered under, so both loops walk kDomains
  // alike.
  for (size_t i = 0; i < std::size(kDomains); ++i) g_log_remove_handler(kDomains[i], ids_[i]);
  g_set_printerr_handler(printerr_);
}

GPtr<GsfInput> FindChild(GsfInfile* dir, const char* name) {
  const int count = gsf_infile_num_children(dir);
  for (int i = 0; i < count; ++i) {
    const char* entry = gsf_infile_name_by_index(dir, i);
    if (entry && g_ascii_strcasecmp(entry, name) == 0) {
      // The first match wins; a child libgsf cannot open gives null, like a missing name.
      return GPtr<GsfInput>(gsf_infile_child_by_index(dir, i));
    }
  }
  return nullptr;
}

}  // namespace corvan::automation
