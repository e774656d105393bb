// Raster references (type 90, control list) attach an outside raster image to a model; their
// raster components (type 91) follow them as complex components, each a typed block of settings
// (geometry, colours, clipping, rendering). The toolkit never opens the image: a reference draws
// by handing its placement to the output, which decides what to show.
#pragma once

#include <cstdint>
#include <string>

#include "core/dgn_string.h"
#include "elements/dgn_body_element.h"

namespace dgn {

inline constexpr uint16_t kTypeRasterReference = 90, kTypeRasterComponent = 91;
// The string linkages that name the image: its file name and its full path.
inline constexpr uint32_t kRasterFileNameKey = 3, kRasterPathNameKey = 31;

// Component kinds: the first 16-bit value of a component's data.
enum DgnRasterComponentKind : uint16_t {
  kRasterBinary = 1,
  kRasterContinuousTone = 2,
  kRasterRgb = 3,
  kRasterClipPolygon = 4,
  kRasterColorTable = 5,
  kRasterGeometry = 7,
  kRasterRendering = 8,
  kRasterTransparencyScheme = 9,
  kRasterColorScheme = 10,
  kRasterMaskScheme = 11,
};

// Where an image lies: the corner it is placed at, its size in storage units and its rotation.
struct DgnRasterPlacement {
  DgnPoint3 origin;
  double width, height, rotation;
};

class DgnRasterComponent : public DgnBodyElement {
 public:
  explicit DgnRasterComponent(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  // The V7 record after its 28-byte header becomes the component data.
  bool ReadV7(DgnRecordReader& record) override;
  void Dump(const DgnLineWriter& write) override;

  uint16_t GetKind() const { return U16At(kCommonHeaderBytes); }
  // Values by their offset within the component data; bytes the data does not hold read 0.
  uint8_t DataU8(uint32_t at) const;
  uint16_t DataU16(uint32_t at) const { return U16At(kCommonHeaderBytes + at); }
  uint32_t DataU32(uint32_t at) const { return U32At(kCommonHeaderBytes + at); }
  uint32_t DataU24(uint32_t at) const;
  double DataF64(uint32_t at) const { return F64At(kCommonHeaderBytes + at); }
  // The mask scheme's name: the zero-terminated text at 4, ended by the data if it is not terminated.
  std::string GetMaskName() const;

 private:
  void DumpKind(const DgnLineWriter& write) const;
};

class DgnRasterReference : public DgnBodyElement {
 public:
  explicit DgnRasterReference(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV7(DgnRecordReader& record) override;
  // Keeps the linkage offset of the body as read (new references: 68 words) and states the
  // number of components held.
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  bool IsGraphic() const override { return true; }
  bool IsHidden() const override { return false; }
  void Draw(void* context, DgnGeometryOutput* output) override;

  // The first component of the kind, or null.
  const DgnRasterComponent* FindComponent(uint16_t kind) const;
  const DgnRasterComponent* GetGeometryComponent() const { return FindComponent(kRasterGeometry); }
  const DgnRasterComponent* GetRenderingComponent() const { return FindComponent(kRasterRendering); }
  const DgnRasterComponent* GetColorSchemeComponent() const { return FindComponent(kRasterColorScheme); }

  // The reference's own placement fields: origin at 76, width at 100, height at 108, and as the angle
  // the unsigned value at 52.
  DgnRasterPlacement GetOwnPlacement() const;
  // What Draw hands to the output: the geometry component's placement when there is one, else the
  // reference's own.
  DgnRasterPlacement GetPlacement() const;
  uint32_t GetXPixels() const { return U32At(60); }
  uint32_t GetYPixels() const { return U32At(64); }
  uint32_t GetFormat() const { return U32At(68); }
  // The scan resolution: the geometry component's, else 300 by 300 dots for a reference read from
  // a V7 file (which states none), else 0 by 0.
  DgnPoint2 GetScanResolution() const;
  // The text of a naming string linkage (kRasterFileNameKey or kRasterPathNameKey) as narrow text
  // of at most capacity - 1 bytes; empty when the reference has none. Answers `buffer`.
  char* GetText(uint32_t key, size_t capacity, char* buffer) const;
  bool GetText(uint32_t key, DgnString* out) const;
  // The V7 record from byte 30 and from byte 28 to its end, kept as read; empty for V8 references.
  const std::vector<uint8_t>& GetV7Body() const { return v7_body_; }
  const std::vector<uint8_t>& GetV7Record() const { return v7_record_; }

 protected:
  void AfterRead() override;

 private:
  bool ReadV7Fields(const uint8_t* record, uint32_t length);

  std::vector<uint8_t> v7_body_, v7_record_;
  bool v7_resolution_ = false;
};

}  // namespace dgn
