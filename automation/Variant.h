// The values that travel through the automation layer: the arguments of a
// call and its answer.  The kinds are those a workbook server passes: empty,
// 32-bit integer, double, boolean, string (UTF-8), error code and object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace corvan::automation {

class AutomationObject;

// An error value as a cell holds it: the code the server answers (for a
// worksheet error, 0x800A0000 + 2000 + the sheet's own error number).
struct ErrorCode {
  uint32_t code = 0;
  bool operator==(const ErrorCode&) const = default;
};

enum class VarType { Empty, Int32, Double, Bool, String, Error, Object };

class Variant {
 public:
  Variant() = default;
  Variant(int32_t v) : value_(v) {}
  Variant(double v) : value_(v) {}
  Variant(bool v) : value_(v) {}
  Variant(std::string v) : value_(std::move(v)) {}
  Variant(const char* v) : value_(std::string(v)) {}
  Variant(ErrorCode v) : value_(v) {}
  Variant(std::shared_ptr<AutomationObject> v) : value_(std::move(v)) {}

  VarType Type() const { return static_cast<VarType>(value_.index()); }
  bool IsEmpty() const { return Type() == VarType::Empty; }

  // Each accessor expects its own kind; asking for another is a programming
  // error and throws std::bad_variant_access.
  int32_t AsInt32() const { return std::get<int32_t>(value_); }
  double AsDouble() const { return std::get<double>(value_); }
  bool AsBool() const { return std::get<bool>(value_); }
  const std::string& AsString() const { return std::get<std::string>(value_); }
  ErrorCode AsError() const { return std::get<ErrorCode>(value_); }
  // The object, or null when the variant holds no object.
  std::shared_ptr<AutomationObject> AsObject() const;

  bool operator==(const Variant&) const = default;

 private:
  // The order matches VarType.
  std::variant<std::monostate, int32_t, double, bool, std::string, ErrorCode,
               std::shared_ptr<AutomationObject>>
      value_;
};

// A readable form for messages and test output, e.g. "I4 3", "BSTR \"x\"".
std::string Describe(const Variant& v);

}  // namespace corvan::automation
