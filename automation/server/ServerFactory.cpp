/*
 * Makes a new workbook server with its own state on each call, refusing class names other than
 * kExcelApplication.
 */
#include "ServerFactory.h"

#include "WorkbookServer.h"

namespace corvan::automation {

std::shared_ptr<AutomationObject> BuiltinServerFactory::CreateObject(const std::string& progId) {
  if (!SameMemberName(progId, kExcelApplication)) {
    throw AutomationError("Invalid class string: " + progId);
  }
  return NewWorkbookServer();
}

}  // namespace corvan::automation
