// The batch tool's answer to the boxes a command would show: every text goes
// to stderr, and a fatal data error ends the process with the data-error code
// instead of 0, so that scripts can tell failure from success.
#pragma once

#include <string>

#include "UiHost.h"

namespace corvan {

inline constexpr int kBatchDataError = 2;
inline constexpr int kBatchOtherError = 1;

class BatchHost : public UiHost {
 public:
  // Goes before every text: in a run over several data files, the file's
  // name and ": ", so that each message can be told apart.
  std::string prefix;

  void ShowNotice(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  void ShowFaultPlace(const std::string& place) override;
  [[noreturn]] void EndProcess(int code) override;
};

}  // namespace corvan
