// The factory the program uses: the built-in workbook server stands behind
// the class name the workbook reader asks for.  The interface it implements
// is in Automation.h, with the calls the reader makes.
#pragma once

#include <memory>
#include <string>

#include "Automation.h"

namespace corvan::automation {

// Answers "Excel.Application" (in any case, as class names are looked up)
// with the built-in workbook server.
class BuiltinServerFactory : public AutomationFactory {
 public:
  std::shared_ptr<AutomationObject> CreateObject(const std::string& progId) override;
};

}  // namespace corvan::automation
