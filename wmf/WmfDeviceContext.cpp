#include "WmfDeviceContext.h"

#include "WmfRecordStream.h"

#include <cstdlib>

extern "C" {
#include <uwmf.h>
}

WmfDeviceContext::WmfDeviceContext(WmfRecordStream& out) : out_(out) {}

void WmfDeviceContext::select(Slot slot, char* createRecord) {
  if (createRecord == nullptr) {
    out_.append(nullptr);  // marks the picture as failed
    return;
  }
  const QByteArray bytes(createRecord, qsizetype(U_wmr_size(reinterpret_cast<U_METARECORD*>(createRecord))));
  Selected& selected = current_.objects[std::size_t(slot)];
  if (selected.handle >= 0 && selected.createRecord == bytes) {
    std::free(createRecord);
    return;
  }
  const int handle = out_.createObject(createRecord);
  if (handle < 0) return;
  out_.append(U_WMRSELECTOBJECT_set(std::uint16_t(handle)));
  const int replaced = selected.handle;
  selected = {handle, bytes};
  if (replaced >= 0 && !pinned(slot, replaced)) out_.deleteObject(replaced);
}

void WmfDeviceContext::setTextColor(std::uint32_t rgb) {
  if (current_.textColor == rgb) return;
  current_.textColor = rgb;
  out_.append(U_WMRSETTEXTCOLOR_set(U_RGB(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF)));
}

void WmfDeviceContext::setPolyFillMode(std::uint16_t mode) {
  if (current_.polyFillMode == mode) return;
  current_.polyFillMode = mode;
  out_.append(U_WMRSETPOLYFILLMODE_set(mode));
}

void WmfDeviceContext::setClip(const std::optional<QRect>& rect) {
  if (saved_) restore();
  if (!rect) return;
  save();
  U_RECT16 clip{std::int16_t(rect->left()), std::int16_t(rect->top()),
                std::int16_t(rect->left() + rect->width()), std::int16_t(rect->top() + rect->height())};
  out_.append(U_WMRINTERSECTCLIPRECT_set(clip));
}

void WmfDeviceContext::finish() {
  if (saved_) restore();
  for (Selected& selected : current_.objects) {
    out_.deleteObject(selected.handle);
    selected = {};
  }
}

void WmfDeviceContext::save() {
  out_.append(U_WMRSAVEDC_set());
  saved_ = current_;
}

void WmfDeviceContext::restore() {
  out_.append(U_WMRRESTOREDC_set(-1));
  // The player has selected the saved objects again; the ones selected
  // since are now free to go.
  for (std::size_t i = 0; i < current_.objects.size(); ++i) {
    const int handle = current_.objects[i].handle;
    if (handle >= 0 && handle != saved_->objects[i].handle) out_.deleteObject(handle);
  }
  current_ = *saved_;
  saved_.reset();
}

bool WmfDeviceContext::pinned(Slot slot, int handle) const {
  return saved_ && saved_->objects[std::size_t(slot)].handle == handle;
}
