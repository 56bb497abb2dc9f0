// Where the workbook reader gets its automation server from.  The reader
// names the server by its class name and gets an application object; which
// server stands behind the name is the factory's choice, so that a build
// for another platform can put a real spreadsheet program there and tests
// can put a recording one.
#pragma once

#include <memory>
#include <string>

#include "Automation.h"

namespace corvan::automation {

inline constexpr char kExcelApplication[] = "Excel.Application";

class AutomationFactory {
 public:
  virtual ~AutomationFactory() = default;
  // A new application object of the class named progId.  Throws
  // AutomationError when no server of that name can be started.
  virtual std::shared_ptr<AutomationObject> CreateObject(const std::string& progId) = 0;
};

// Answers "Excel.Application" (in any case, as class names are looked up)
// with the built-in workbook server.
class BuiltinServerFactory : public AutomationFactory {
 public:
  std::shared_ptr<AutomationObject> CreateObject(const std::string& progId) override;
};

}  // namespace corvan::automation
