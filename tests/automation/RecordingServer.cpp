/*
 * Plays a spreadsheet server from a script and writes what happens to it into a shared log. The
 * factory hands out the application object, and each object answers a call by its member name,
 * mostly with a new child object that shares the same script and log. Cell objects also carry a
 * row and column, with which they look up their scripted value. Because calls and releases land in
 * one log, a test can check their order against each other.
 */
#include "RecordingServer.h"

namespace corvan::testing {

namespace {

using automation::AutomationError;
using automation::AutomationObject;
using automation::CallKind;
using automation::Variant;

// One object of the recorded server.  Logs "NAME.MEMBER KIND (ARGS)" for
// each call and "release NAME" when the last reference to it goes.
class RecordingObject : public AutomationObject {
 public:
  RecordingObject(std::string name, std::shared_ptr<const ServerScript> script,
                  std::shared_ptr<std::vector<std::string>> log, int32_t row = 0, int32_t col = 0)
      : name_(std::move(name)),
        script_(std::move(script)),
        log_(std::move(log)),
        row_(row),
        col_(col) {}
  ~RecordingObject() override { log_->push_back("release " + name_); }

  Variant Invoke(std::string_view member, CallKind kind,
                 const std::vector<Variant>& args) override {
    std::string entry = name_ + "." + std::string(member) + " " + CallKindName(kind) + " (";
    for (size_t i = 0; i < args.size(); ++i) {
      entry += (i ? ", " : "") + automation::Describe(args[i]);
    }
    log_->push_back(entry + ")");
    // The call is logged before it fails, so the log shows the attempt as well.
    if (member == script_->failingMember) throw AutomationError("scripted failure");

    if (member == "Workbooks") return Child("Workbooks");
    if (member == "ActiveWorkBook") return Child("workbook");
    if (member == "ActiveSheet") return Child("sheet");
    if (member == "UsedRange") return Child("used range");
    if (member == "Rows") return Child("rows");
    if (member == "Count") return script_->rowCount;
    if (member == "Cells") {
      // at() throws std::out_of_range when Cells is called with fewer than two arguments.
      return Variant(std::make_shared<RecordingObject>("cell", script_, log_, args.at(0).AsInt32(),
                                                       args.at(1).AsInt32()));
    }
    if (member == "Value") {
      auto found = script_->cells.find({row_, col_});
      return found == script_->cells.end() ? Variant() : found->second;
    }
    // Other members are accepted and answer with an empty value.
    return {};
  }

 private:
  // Makes a new object at each call, so asking twice for the same member later logs two releases
  // under one name.
  Variant Child(const std::string& name) {
    return Variant(std::make_shared<RecordingObject>(name, script_, log_));
  }

  std::string name_;
  std::shared_ptr<const ServerScript> script_;
  std::shared_ptr<std::vector<std::string>> log_;
  int32_t row_, col_;
};

}  // namespace

std::shared_ptr<AutomationObject> RecordingFactory::CreateObject(const std::string& progId) {
  log_->push_back("create " + progId);
  if (script_->createFails) throw AutomationError("Invalid class string");
  return std::make_shared<RecordingObject>("application", script_, log_);
}

}  // namespace corvan::testing
