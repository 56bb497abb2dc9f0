// The error kinds a command raises.  Each carries the text the user is shown;
// none is caught by the command that raised it.
#pragma once

#include <stdexcept>
#include <string>

namespace corvan {

// An error whose message reaches the top-level error display as it stands.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The platform's text-to-number conversion failed ("'x' is not a valid ...").
class ConversionError : public Error {
 public:
  using Error::Error;
};

// A text or workbook file whose content is not a list of number pairs.  The
// open command's outer handler turns it into the data format message.
class DataFormatError : public Error {
 public:
  using Error::Error;
};

// A data format failure found at a line of the file, which a caller that
// can say more than the data format message (the batch tool) passes on:
// the window shows that message alone.  The text names the line.
class DataLineError : public DataFormatError {
 public:
  DataLineError(long long line, const std::string& what)
      : DataFormatError("line " + std::to_string(line) + ": " + what), line_(line) {}
  long long line() const { return line_; }

 private:
  long long line_;
};

// The solver library could not be loaded, looked into or unloaded: a fault
// of the installation, not of the data, which a caller that goes on to the
// next file reports apart.
class SolverError : public Error {
 public:
  using Error::Error;
};

// The text the top-level error display shows for an escaped error: the
// message, with a full stop appended when its last byte sorts after ".".
// Comparing bytes gives the same answer for UTF-8 as for GBK: every byte of a
// multi-byte character does sort after ".".
std::string TopLevelErrorText(const std::string& message);

}  // namespace corvan
