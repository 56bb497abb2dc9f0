/*
 * Reads variants without tripping std::bad_variant_access: the kind is tested before the value is
 * taken.
 */
#include "Variant.h"

#include <cstdio>

namespace corvan::automation {

// Null also comes back when the variant holds a null object pointer; otherwise the caller shares
// ownership.
std::shared_ptr<AutomationObject> Variant::AsObject() const {
  if (const auto* object = std::get_if<std::shared_ptr<AutomationObject>>(&value_)) {
    return *object;
  }
  return nullptr;
}

std::string Describe(const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty:
      return "EMPTY";
    case VarType::Int32:
      return "I4 " + std::to_string(v.AsInt32());
    // Seventeen significant digits tell any two doubles apart; 0.1 shows as 0.10000000000000001.
    case VarType::Double: {
      char text[40];
      std::snprintf(text, sizeof text, "R8 %.17g", v.AsDouble());
      return text;
    }
    case VarType::Bool:
      return v.AsBool() ? "BOOL true" : "BOOL false";
    case VarType::String:
      return "BSTR \"" + v.AsString() + "\"";
    // Zero-padded to eight hex digits: code 2007 gives 0x000007D7.
    case VarType::Error: {
      char text[24];
      std::snprintf(text, sizeof text, "ERROR 0x%08X", static_cast<unsigned>(v.AsError().code));
      return text;
    }
    case VarType::Object:
      return v.AsObject() ? "DISPATCH" : "DISPATCH null";
  }
  return "?";
}

}  // namespace corvan::automation
