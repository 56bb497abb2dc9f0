// The late-bound object interface: a call names a member, says how it is
// called and passes variant arguments; the answer is a variant.  This is all
// the workbook reader knows of the server behind it, so that the built-in
// server and any other one (a recording fake, a real spreadsheet program on
// another platform) stand behind the same calls.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CellSource.h"
#include "Errors.h"
#include "Variant.h"

namespace corvan::automation {

enum class CallKind {
  Get,               // property get
  Put,               // property put: one argument, the new value
  Method,            // method whose result the caller does not ask for
  MethodWithResult,  // method whose result the caller asks for
};

const char* CallKindName(CallKind kind);

// Raised by every failing call: an unknown member, a member called the wrong
// way, wrong arguments, a call on an empty reference, a server that cannot
// be created, a file the server cannot open.
class AutomationError : public Error {
 public:
  using Error::Error;
};

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  // Answers one call or throws AutomationError.  Member names are matched
  // without regard to ASCII case, as a spreadsheet server matches them.
  virtual Variant Invoke(std::string_view member, CallKind kind,
                         const std::vector<Variant>& args) = 0;
  // The object's cells without the calls (CellSource.h), kept alive by the
  // object; null, as for most objects and servers, when it offers none.
  virtual CellSource* DirectCells() { return nullptr; }
};

// True when two member names are equal without regard to ASCII case.
bool SameMemberName(std::string_view a, std::string_view b);

// A reference to an automation object, empty or holding one.  Every call
// through an empty reference raises without reaching any server.  Assigning
// a new object releases the one held.
class AutoRef {
 public:
  AutoRef() = default;
  explicit AutoRef(std::shared_ptr<AutomationObject> object) : object_(std::move(object)) {}
  // The object an answer holds; an answer of any other kind gives an empty
  // reference, which raises at its first call.
  explicit AutoRef(const Variant& answer) : object_(answer.AsObject()) {}

  bool Empty() const { return object_ == nullptr; }
  void Release() { object_.reset(); }
  // The held object's cells without the calls, valid while it is held;
  // null for an empty reference or an object that offers none.
  CellSource* DirectCells() const { return object_ ? object_->DirectCells() : nullptr; }

  Variant Get(std::string_view member, const std::vector<Variant>& args = {}) const;
  void Put(std::string_view member, const Variant& value) const;
  void Method(std::string_view member, const std::vector<Variant>& args = {}) const;
  Variant MethodWithResult(std::string_view member, const std::vector<Variant>& args = {}) const;

 private:
  Variant Call(std::string_view member, CallKind kind, const std::vector<Variant>& args) const;

  std::shared_ptr<AutomationObject> object_;
};

// Where the workbook reader gets its automation server from.  The reader
// names the server by its class name and gets an application object; which
// server stands behind the name is the factory's choice, so that a build
// for another platform can put a real spreadsheet program there and tests
// can put a recording one.
inline constexpr char kExcelApplication[] = "Excel.Application";

class AutomationFactory {
 public:
  virtual ~AutomationFactory() = default;
  // A new application object of the class named progId.  Throws
  // AutomationError when no server of that name can be started.
  virtual std::shared_ptr<AutomationObject> CreateObject(const std::string& progId) = 0;
};

}  // namespace corvan::automation
