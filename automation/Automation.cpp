/*
 * Carries late-bound calls from a reference to the object it holds. Get, Put, Method and
 * MethodWithResult differ in the CallKind and arguments they hand to Call, which throws on an
 * empty reference before anything is invoked.
 */
#include "Automation.h"

namespace corvan::automation {

const char* CallKindName(CallKind kind) {
  switch (kind) {
    case CallKind::Get:
      return "get";
    case CallKind::Put:
      return "put";
    case CallKind::Method:
      return "method";
    case CallKind::MethodWithResult:
      return "method with result";
  }
  return "?";
}

// Folds A to Z by hand, so the C locale has no say and bytes outside ASCII must match exactly:
// "ActiveWorkBook" equals "activeworkbook".
bool SameMemberName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

Variant AutoRef::Call(std::string_view member, CallKind kind,
                      const std::vector<Variant>& args) const {
  if (!object_) {
    throw AutomationError("Call of \"" + std::string(member) + "\" on an empty reference");
  }
  // Hold the object for the length of the call, so that a call which makes
  // this reference let go of it does not pull the object away mid-call.
  std::shared_ptr<AutomationObject> held = object_;
  return held->Invoke(member, kind, args);
}

Variant AutoRef::Get(std::string_view member, const std::vector<Variant>& args) const {
  return Call(member, CallKind::Get, args);
}

void AutoRef::Put(std::string_view member, const Variant& value) const {
  Call(member, CallKind::Put, {value});
}

// The answer is dropped, but an exception from the call still reaches the caller.
void AutoRef::Method(std::string_view member, const std::vector<Variant>& args) const {
  Call(member, CallKind::Method, args);
}

Variant AutoRef::MethodWithResult(std::string_view member, const std::vector<Variant>& args) const {
  return Call(member, CallKind::MethodWithResult, args);
}

}  // namespace corvan::automation
