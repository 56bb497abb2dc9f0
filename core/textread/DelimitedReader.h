// The delimited text reader: CSV and TSV files as instruments and
// spreadsheets export them.  The lines before the first data line are
// headers (names, units, comments, in any encoding) and are skipped; the
// first data line is the first whose first two fields, apart by a comma, a
// semicolon or a tab (tried in that order), are numbers, and its separator
// is the file's.  From there on every record that is not empty must begin
// with two numbers; fields after them are not looked at.  Records, fields
// and numbers are as DelimitedRecord.h has them; a UTF-8 byte-order mark is
// skipped.  Every number becomes the single the text reader (TextReader.h)
// makes of the same characters.
#pragma once

#include <cstddef>
#include <string>

#include "DelimitedPart.h"
#include "TextStretch.h"
#include "UiHost.h"
#include "WindowState.h"

namespace corvan {

// Reads the delimited text file at path into a new data set of state, with
// the promises of ReadTextData (TextReader.h) for an unreadable file, a
// short one, memory and the data set left behind.  A record that does not
// begin with two numbers, or a quote never closed, throws DataLineError
// (Errors.h), naming the line (counted from 1) where that record begins.
// A file with no data line holds no pairs: too few.
//
// A large file is read on two threads that end before the call returns,
// in pieces cut at line ends (PiecedRead.h), each taken as if it began a
// record; when a piece turns out to end inside a quoted field (a line end
// in a field beyond the first two), or holds a bad record, the data are
// read again from their start on one thread, which knows for sure.  With a
// data set loaded a counting pass over two parts comes first, as in
// ReadTextData.  Memory beyond the data set stays below 16 MiB however
// large the file or its lines.
bool ReadDelimitedData(WindowState& state, UiHost& host, const std::string& path);

// How ReadDelimitedData cuts its work, for tests that put records across
// every seam: chunkSize bytes a read (at least 1), and parts parts (0: as
// ReadDelimitedData chooses); which build of the walk reads them
// (TextStretch.h); and what reads each part, for tests that hold the
// reader to the road it replaced (null: ReadDelimitedPart).
struct DelimitedReadLayout {
  size_t chunkSize = size_t{1} << 18;
  int parts = 0;
  WalkRoute route = WalkRoute::kFastest;
  DelimitedPartReader partReader = nullptr;
};
bool ReadDelimitedData(WindowState& state, UiHost& host, const std::string& path,
                       const DelimitedReadLayout& layout);

}  // namespace corvan
