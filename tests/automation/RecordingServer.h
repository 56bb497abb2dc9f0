// A stand-in for a spreadsheet server that records every call made to it,
// and every release of one of its objects, in one log.  It answers from a
// small script: the row count, the cell values, and which call fails.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ServerFactory.h"

namespace corvan::testing {

struct ServerScript {
  bool createFails = false;
  int32_t rowCount = 3;
  std::map<std::pair<int32_t, int32_t>, automation::Variant> cells;  // (row, col) from 1
  std::string failingMember;                                         // a call of this member throws
};

class RecordingFactory : public automation::AutomationFactory {
 public:
  RecordingFactory(ServerScript script, std::shared_ptr<std::vector<std::string>> log)
      : script_(std::make_shared<ServerScript>(std::move(script))), log_(std::move(log)) {}

  // Logs "create PROGID" and hands out the application object, named
  // "application" in the log.
  std::shared_ptr<automation::AutomationObject> CreateObject(const std::string& progId) override;

 private:
  std::shared_ptr<const ServerScript> script_;
  std::shared_ptr<std::vector<std::string>> log_;
};

}  // namespace corvan::testing
