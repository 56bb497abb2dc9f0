// One record of a delimited text file (CSV, TSV) taken a piece at a time:
// fields apart by one separator, quoted as RFC 4180 has them, the record
// ended by a line end.  Only the first two fields are looked at, each as a
// number of the text reader's grammar (FloatItem.h), the rest only as far
// as finding where the record ends.
//
// Pieces may split the record anywhere and memory stays small however long
// it is, so that a reader can feed it straight from its buffer: this is the
// careful road, for records that the delimited reader's short cut does not
// take, and its verdict is the reader's.
//
// The rules, which the short cut keeps too:
//  - A field is a number when, without the blanks around it (spaces, a
//    carriage return, and tabs unless the tab separates), it is one item of
//    the text reader's grammar, converted to the same single.  Quotes
//    around it change nothing ("1.5" is 1.5), and blanks inside them are
//    blanks around it.
//  - With ';' as the separator a ',' in a number is its decimal point, as
//    spreadsheets of comma-decimal locales write it.
//  - A record of nothing but spaces and carriage returns is empty.
//  - A record that is neither empty nor a pair (fewer than two fields, a
//    field that is not one number, a quote where a number stands) is bad,
//    and so is a record whose quoted field is still open at the end of the
//    file: its end cannot be known.
//  - A quoted field beyond the first two may hold line ends.  Reading a
//    header, where no quote is trusted, a line end ends the record wherever
//    it stands (OneLine).
#pragma once

#include <cstdint>

#include "FloatItem.h"

namespace corvan {

class DelimitedRecord {
 public:
  enum class Verdict : uint8_t { kOpen, kEmpty, kPair, kBad };
  enum class Ends : uint8_t { AtRecordEnd, OneLine };

  DelimitedRecord(char separator, Ends ends);

  // Forgets the record so far: the next Feed starts a new one.
  void Reset();

  // Takes the front of [p, end) as the record's next bytes and returns
  // where the record ended (the byte after its line end), or end when it
  // may go on in the next piece.  Reading stops at the byte that makes the
  // record bad, and a bad record takes nothing more.
  const char* Feed(const char* p, const char* end);

  // Ends a record that the end of the file ends, without a line end.
  void Finish();

  Verdict verdict() const { return verdict_; }
  float x() const { return values_[0]; }
  float y() const { return values_[1]; }
  // The record is bad because the file ended inside a quoted field.
  bool unclosed() const { return unclosed_; }
  // Line ends taken inside quoted fields, not counting the one that ends
  // the record.
  int64_t innerLineEnds() const { return innerLineEnds_; }

 private:
  enum class Phase : uint8_t {
    kLead,       // before a field's first byte that is not a blank
    kUnquoted,   // in an unquoted field
    kTrail,      // blanks after a number
    kQuoted,     // in a quoted field
    kQuoteSeen,  // a quote in a quoted field: its end, or half of ""
  };

  bool IsBlank(char c) const { return c == ' ' || c == '\r' || (c == '\t' && separator_ != '\t'); }
  // Takes c into the number field; false when it cannot belong to one.
  bool TakeNumberByte(char c);
  // Ends the field; for a number field, converts it or marks the record bad.
  void EndField();
  void EndRecord();
  void Take(char c);

  char separator_;
  Ends ends_;
  bool decimalComma_;
  Verdict verdict_;
  Phase phase_;
  int field_;      // 0 and 1 are numbers; 2 stands for every later one
  bool anything_;  // a byte other than spaces and carriage returns
  bool started_;   // the number field has a byte of its own
  bool trailing_;  // and blanks after it, inside quotes
  bool unclosed_;
  int64_t innerLineEnds_;
  float values_[2];
  FloatItem item_;
};

}  // namespace corvan
