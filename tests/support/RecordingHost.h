// The UiHost of every test that runs a command without a window: records
// the boxes it is asked to show, and ends the "process" by throwing
// ProcessEnded, which lies outside std::exception so that no handler of the
// code under test takes it, as a real exit leaves none behind to run.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UiHost.h"

namespace corvan::testing {

struct ProcessEnded {
  int code;
};

class RecordingHost : public UiHost {
 public:
  RecordingHost() : RecordingHost(std::make_shared<std::vector<std::string>>()) {}
  // shown is then log, so that a test sees the boxes among the events other
  // fakes record there.
  explicit RecordingHost(std::shared_ptr<std::vector<std::string>> log)
      : log_(std::move(log)), shown(*log_) {}

  void ShowNotice(const std::string& text) override {
    notices.push_back(text);
    shown.push_back("notice:" + text);
  }
  void ShowErrorBox(const std::string& text) override {
    errorBoxes.push_back(text);
    shown.push_back("error:" + text);
  }
  void ShowFaultPlace(const std::string& place) override { shown.push_back("place:" + place); }
  [[noreturn]] void EndProcess(int code) override {
    shown.push_back("end:" + std::to_string(code));
    throw ProcessEnded{code};
  }

 private:
  std::shared_ptr<std::vector<std::string>> log_;

 public:
  std::vector<std::string> notices;
  std::vector<std::string> errorBoxes;
  // Every box and the end, in order: "notice:TEXT", "error:TEXT",
  // "place:TEXT", "end:N".
  std::vector<std::string>& shown;
};

}  // namespace corvan::testing
