/*
 * Turns requests for pens, brushes, fonts, colours, fill modes and clips into records, writing
 * only what changes the player's state. current_ mirrors what the player has selected at this
 * point of the stream; saved_ mirrors the state it pushed, and is set exactly while a clip is in
 * force. Select, Save and Restore must keep both in step with the records they append.
 */
#include "WmfDeviceContext.h"

#include "WmfRecordStream.h"

#include <cstdlib>

extern "C" {
#include <uwmf.h>
}

WmfDeviceContext::WmfDeviceContext(WmfRecordStream& out) : out_(out) {}

void WmfDeviceContext::Select(Slot slot, char* createRecord) {
  if (createRecord == nullptr) {
    out_.Append(nullptr);  // marks the picture as failed
    return;
  }
  // Copied before CreateObject takes the record over; the bytes are what a later request is
  // compared with.
  const QByteArray bytes(createRecord,
                         qsizetype(U_wmr_size(reinterpret_cast<U_METARECORD*>(createRecord))));
  Selected& selected = current_.objects[std::size_t(slot)];
  if (selected.handle >= 0 && selected.createRecord == bytes) {
    std::free(createRecord);
    return;
  }
  const int handle = out_.CreateObject(createRecord);
  if (handle < 0) return;
  out_.Append(U_WMRSELECTOBJECT_set(std::uint16_t(handle)));
  const int replaced = selected.handle;
  selected = {handle, bytes};
  // Deleted only after the new object is selected, so no selected object is deleted. A pinned one
  // waits for Restore().
  if (replaced >= 0 && !Pinned(slot, replaced)) out_.DeleteObject(replaced);
}

void WmfDeviceContext::SetTextColour(std::uint32_t rgb) {
  if (current_.textColour == rgb) return;
  current_.textColour = rgb;
  out_.Append(U_WMRSETTEXTCOLOR_set(U_RGB(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF)));
}

void WmfDeviceContext::SetPolyFillMode(std::uint16_t mode) {
  if (current_.polyFillMode == mode) return;
  current_.polyFillMode = mode;
  out_.Append(U_WMRSETPOLYFILLMODE_set(mode));
}

void WmfDeviceContext::SetClip(const std::optional<QRect>& rect) {
  // Intersecting can only shrink a clip, so the old one is undone first.
  if (saved_) Restore();
  if (!rect) return;
  Save();
  U_RECT16 clip{std::int16_t(rect->left()), std::int16_t(rect->top()),
                std::int16_t(rect->left() + rect->width()),
                std::int16_t(rect->top() + rect->height())};
  out_.Append(U_WMRINTERSECTCLIPRECT_set(clip));
}

void WmfDeviceContext::Finish() {
  if (saved_) Restore();
  for (Selected& selected : current_.objects) {
    out_.DeleteObject(selected.handle);
    selected = {};
  }
}

void WmfDeviceContext::Save() {
  out_.Append(U_WMRSAVEDC_set());
  saved_ = current_;
}

void WmfDeviceContext::Restore() {
  out_.Append(U_WMRRESTOREDC_set(-1));
  // The player has selected the saved objects again; the ones selected
  // since are now free to go.
  for (std::size_t i = 0; i < current_.objects.size(); ++i) {
    const int handle = current_.objects[i].handle;
    if (handle >= 0 && handle != saved_->objects[i].handle) out_.DeleteObject(handle);
  }
  // Colour and fill mode fall back too, so a later setter compares with what the player really
  // holds.
  current_ = *saved_;
  saved_.reset();
}

bool WmfDeviceContext::Pinned(Slot slot, int handle) const {
  return saved_ && saved_->objects[std::size_t(slot)].handle == handle;
}
