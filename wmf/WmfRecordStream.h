// The bytes of one placeable 16-bit Windows metafile while it is being
// recorded: the placeable and standard headers, then every record in
// drawing order, then the end-of-file record.  The record layouts come from
// libUEMF; this class only collects them and keeps the figures that the
// header can only state once drawing is over (file size, largest record,
// size of the object table).
#pragma once

#include <QByteArray>
#include <QSize>
#include <cstdint>
#include <memory>

class WmfRecordStream {
 public:
  // extent is the picture's size in logical units, unitsPerInch how many of
  // them make an inch; both must fit the header's 16-bit fields.
  WmfRecordStream(QSize extent, int unitsPerInch);
  ~WmfRecordStream();
  WmfRecordStream(const WmfRecordStream&) = delete;
  WmfRecordStream& operator=(const WmfRecordStream&) = delete;

  // Appends a record made by a libUEMF builder and frees it.  A null
  // record (the builder could not make it) marks the stream as failed, so
  // that a picture with a hole in it is never reported as written.
  void Append(char* record);

  // Appends a record that creates a pen, brush or font and gives back the
  // lowest free slot of the object table, as the format requires.  Returns
  // -1 (and marks the stream failed) when record is null.
  int CreateObject(char* record);
  // Appends the record that frees slot handle of the object table.
  void DeleteObject(int handle);

  // Appends the end-of-file record, fills in the header and returns the
  // whole file; empty when any record failed.
  QByteArray Finish();

 private:
  // libUEMF's table of object slots, which hands out the lowest free one.
  struct Handles;
  std::unique_ptr<Handles> handles_;

  QByteArray bytes_;
  std::uint32_t largestRecordWords_ = 0;
  int tableSize_ = 0;
  bool failed_ = false;
};
