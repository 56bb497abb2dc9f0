// OLE2 compound files written by libgsf as a spreadsheet program writes
// them, holding the streams given.
#pragma once

#include <gsf/gsf.h>

#include <string>
#include <utility>
#include <vector>

#include "BiffBuilder.h"

namespace corvan::testing {

inline biff::Bytes CompoundFile(const std::vector<std::pair<std::string, biff::Bytes>>& streams) {
  gsf_init();
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* file = gsf_outfile_msole_new(memory);
  for (const auto& [name, bytes] : streams) {
    GsfOutput* stream = gsf_outfile_new_child(file, name.c_str(), FALSE);
    gsf_output_write(stream, bytes.size(), bytes.data());
    gsf_output_close(stream);
    g_object_unref(stream);
  }
  gsf_output_close(GSF_OUTPUT(file));
  g_object_unref(file);
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
  biff::Bytes out(bytes, bytes + gsf_output_size(memory));
  g_object_unref(memory);
  return out;
}

}  // namespace corvan::testing
