// A UiHost for tests: records each box it is asked to show, and ends the
// process by throwing ProcessEnded so that the test sees the exit code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UiHost.h"

namespace corvan::testing {

struct ProcessEnded {
  int code;
};

class FakeUiHost : public UiHost {
 public:
  // log receives "ShowNotice TEXT", "ShowErrorBox TEXT" and "EndProcess N",
  // so that a test can see them among other recorded events.
  explicit FakeUiHost(std::shared_ptr<std::vector<std::string>> log =
                          std::make_shared<std::vector<std::string>>())
      : log_(std::move(log)) {}

  void ShowNotice(const std::string& text) override { log_->push_back("ShowNotice " + text); }
  void ShowErrorBox(const std::string& text) override {
    log_->push_back("ShowErrorBox " + text);
  }
  [[noreturn]] void EndProcess(int code) override {
    log_->push_back("EndProcess " + std::to_string(code));
    throw ProcessEnded{code};
  }

  const std::vector<std::string>& Log() const { return *log_; }

 private:
  std::shared_ptr<std::vector<std::string>> log_;
};

}  // namespace corvan::testing
