/*
 * Builds the metafile in one growing byte buffer: the constructor puts the two headers at the
 * front, Append adds records behind them, and Finish closes the file and goes back to fill in the
 * header's totals. An error does not stop recording; it sets failed_, which is never cleared and
 * makes Finish return an empty array. Finish appends an end record whenever it is called, so call
 * it once, last.
 */
#include "WmfRecordStream.h"

#include <QtGlobal>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <uwmf.h>
#include <uwmf_endian.h>
}

namespace {

std::uint32_t RecordBytes(const char* record) {
  return U_wmr_size(reinterpret_cast<const U_METARECORD*>(record));
}

}  // namespace

struct WmfRecordStream::Handles {
  WMFHANDLES* table = nullptr;
  ~Handles() {
    if (table != nullptr) wmf_htable_free(&table);
  }
};

WmfRecordStream::WmfRecordStream(QSize extent, int unitsPerInch)
    : handles_(std::make_unique<Handles>()) {
  if (wmf_htable_create(16, 16, &handles_->table) != 0) {
    handles_->table = nullptr;
    failed_ = true;
  }
  U_PAIRF inches{float(extent.width()) / float(unitsPerInch),
                 float(extent.height()) / float(unitsPerInch)};
  char* header = U_WMRHEADER_set(&inches, unsigned(unitsPerInch));
  if (header == nullptr) {
    failed_ = true;
    return;
  }
  // The builder derives the frame from inches in single precision; state
  // it exactly and sign the placeable header again.
  auto* placeable = reinterpret_cast<U_WMRPLACEABLE*>(header);
  placeable->Dst.right = std::int16_t(extent.width());
  placeable->Dst.bottom = std::int16_t(extent.height());
  // The checksum covers the ten 16-bit words ahead of it, frame included, so it has to follow the
  // changes to Dst.
  placeable->Checksum = std::uint16_t(U_16_checksum(reinterpret_cast<std::int16_t*>(header), 10));
  bytes_.append(header, U_SIZE_WMRPLACEABLE + U_SIZE_WMRHEADER);
  largestRecordWords_ = U_SIZE_WMRHEADER / 2;
  std::free(header);
}

// Defined here because unique_ptr needs the complete Handles type to delete it.
WmfRecordStream::~WmfRecordStream() = default;

void WmfRecordStream::Append(char* record) {
  if (record == nullptr) {
    failed_ = true;
    return;
  }
  const std::uint32_t size = RecordBytes(record);
  bytes_.append(record, qsizetype(size));
  largestRecordWords_ = qMax(largestRecordWords_, size / 2);
  std::free(record);
}

int WmfRecordStream::CreateObject(char* record) {
  std::uint32_t slot = 0;
  // Testing record first keeps a null one from taking a slot. This function owns the record, so it
  // is freed on failure too.
  if (record == nullptr || handles_->table == nullptr ||
      wmf_htable_insert(&slot, handles_->table) != 0) {
    std::free(record);
    failed_ = true;
    return -1;
  }
  Append(record);
  // The table counts from 1, the file from 0.
  tableSize_ = qMax(tableSize_, int(handles_->table->peak));
  return int(slot) - 1;
}

void WmfRecordStream::DeleteObject(int handle) {
  // The -1 of a failed CreateObject can be passed here and adds no record.
  if (handle < 0 || handles_->table == nullptr) return;
  std::uint32_t slot = std::uint32_t(handle);
  Append(wdeleteobject_set(&slot, handles_->table));
}

QByteArray WmfRecordStream::Finish() {
  Append(U_WMREOF_set());
  if (failed_ || bytes_.size() % 2 != 0 || tableSize_ > UINT16_MAX) return {};
  // Taken after the last Append, which may move the buffer.
  char* header = bytes_.data() + U_SIZE_WMRPLACEABLE;
  // Counted in 16-bit words without the 22-byte placeable header: a 122-byte buffer gives 50.
  const std::uint32_t fileWords = std::uint32_t(bytes_.size() - U_SIZE_WMRPLACEABLE) / 2;
  const std::uint16_t objects = std::uint16_t(tableSize_);
  std::memcpy(header + offsetof(U_WMRHEADER, Sizew), &fileWords, 4);
  std::memcpy(header + offsetof(U_WMRHEADER, nObjects), &objects, 2);
  std::memcpy(header + offsetof(U_WMRHEADER, maxSize), &largestRecordWords_, 4);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
  U_wmf_endian(bytes_.data(), size_t(bytes_.size()), 1, 0);
#endif
  return bytes_;
}
