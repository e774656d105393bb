// A metafile block of a content page (type 260): one picture, an enhanced metafile or a Windows
// metafile, placed and scaled on the page and played into its device rectangle, turned with the view
// through a world transform and mirrored with the document's flips.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/hresult.h"
#include "control/content/block_draw_params.h"
#include "control/content/content_block.h"
#include "control/content/content_chunks.h"
#include "gdi/gdi.h"

namespace lumen::control {

// Turns an integer point about a centre by `angle` radians (x' = cx + dx cos - dy sin,
// y' = cy + dx sin + dy cos, each truncated toward zero); an angle of exactly 0 leaves it as it is.
void RotatePointAbout(double angle, POINT centre, POINT* point);

class CMetafileBlock : public CContentBlock {
 public:
  // The metafile record after the block code, and the value that follows it with kHasExtraValue.
  static constexpr int32_t kRecordSize = 56;
  // The code of the page's data records for this block type.
  static constexpr int32_t kDataRecordCode = 19;
  // Record flags.
  static constexpr int32_t kEnhanced = 0x1;
  static constexpr int32_t kHasExtraValue = 0x2;

  // The 56-byte record, as read.
  struct MetafileRecord {
    // The picture's frame in its own units.
    int32_t FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0;
    int32_t MapMode = 0;  // set on the DC before playing
    // The picture's corner on the page, page units.
    int32_t X = 0, Y = 0;
    uint8_t Reserved[8] = {};
    double XScale = 0.0, YScale = 0.0;
    int32_t Flags = 0;

    int64_t FrameWidth() const { return int64_t(FrameRight) - FrameLeft + 1; }
    int64_t FrameHeight() const { return int64_t(FrameBottom) - FrameTop + 1; }
  };

  CMetafileBlock();
  ~CMetafileBlock() override;

  // Reads the metafile record that follows the block code in a page, and its extra value when the
  // flags announce one. E_FAIL when it is cut short.
  HRESULT ReadHeader(ContentRecordSource& source);
  // Hands over one data record as the page reads it: its code (19) and `bytes`, the record after the
  // code (stored size, uncompressed size, the bits; zlib data when the sizes differ). E_INVALIDARG
  // for another code; a failure of ReadContentData; else SetBits's result.
  HRESULT AddDataRecord(int32_t code, const uint8_t* bytes, size_t length);
  // Makes the picture from one chunk of bits, which is dropped afterwards. 0, or E_POINTER.
  int AddData(ContentChunk chunk);
  // Makes the picture from the bits (an enhanced metafile with kEnhanced, else a Windows metafile),
  // replacing one made before. 0, or E_POINTER for no data; bits that are not a metafile of that kind
  // leave the block without a picture.
  HRESULT SetBits(const uint8_t* data, size_t size);

  // Plays the picture into its rectangle on the parameters' DC: S_OK, also when there is nothing to
  // draw (not enabled, no picture, no DC); E_FAIL when the DC's state cannot be saved. With
  // monochrome drawing the pens and brushes of an enhanced metafile take the monochrome colour.
  HRESULT Draw(const BlockDrawParams& params) const;

  MetafileRecord Record;
  int32_t ExtraValue = 0;  // read when the flags announce it, not used

  bool HasPicture() const { return enhanced_ != nullptr || windows_ != nullptr; }
  HENHMETAFILE EnhancedMetafile() const { return enhanced_; }
  HMETAFILE WindowsMetafile() const { return windows_; }

 private:
  void Release();
  void PlayEnhanced(const BlockDrawParams& params, const RECT& rect) const;
  void DrawUnrotated(const BlockDrawParams& params) const;
  void DrawRotated(const BlockDrawParams& params) const;
  void DrawWindowsMetafile(const BlockDrawParams& params) const;

  HENHMETAFILE enhanced_ = nullptr;
  HMETAFILE windows_ = nullptr;
  // Whether the platform turns pictures through world transforms; rotated views need it.
  bool worldTransforms_ = false;
};

}  // namespace lumen::control
