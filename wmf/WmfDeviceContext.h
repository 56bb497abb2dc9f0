// What a metafile player's device context holds while the records play:
// the selected pen, brush and font, the text colour, the fill mode and one
// saved state for clipping.  Asking for an object that is already selected
// writes nothing; asking for another one creates and selects it and then
// deletes the one it replaced, so the player's object table never holds
// more than the objects in use (three, six while a clip is set, and one
// more for an instant while an object is replaced).
#pragma once

#include <QByteArray>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>

class WmfRecordStream;

class WmfDeviceContext {
 public:
  enum class Slot { Pen, Brush, Font };

  explicit WmfDeviceContext(WmfRecordStream& out);

  // createRecord is a libUEMF create-pen, create-brush or create-font
  // record for slot; it is freed here in every case.
  void Select(Slot slot, char* createRecord);
  // rgb is a COLORREF: 0x00BBGGRR.
  void SetTextColour(std::uint32_t rgb);
  // mode is U_ALTERNATE or U_WINDING.
  void SetPolyFillMode(std::uint16_t mode);

  // Replaces the clip by rect (in logical units), or removes it.
  void SetClip(const std::optional<QRect>& rect);

  // Removes the clip and deletes every object still alive, so that the
  // file ends with an empty object table.
  void Finish();

 private:
  struct Selected {
    int handle = -1;
    QByteArray createRecord;
  };
  struct State {
    std::array<Selected, 3> objects;
    std::optional<std::uint32_t> textColour;
    std::optional<std::uint16_t> polyFillMode;
  };

  void Save();
  void Restore();
  bool Pinned(Slot slot, int handle) const;

  WmfRecordStream& out_;
  State current_;
  // The state the player saved before the clip was set: its objects stay
  // alive until the clip goes, since restoring selects them again.
  std::optional<State> saved_;
};
