// The stream form of a DisplayStyle and of the maps it attaches. The reader takes exactly the bytes the
// writer writes, so the records after a style in a cache stream are read where they begin.
//
// Every count and size read is bounded before use: names to 259 units, pixel data and palettes by a
// cap and by the bytes that actually arrive (storage grows only as they do), lights to 16, tagged
// blocks to 0xFFFF bytes.
#pragma once

#include "display_style.h"
#include "storage/storage.h"

namespace prism {

// Both sections. E_FAIL for a tagged block over 0xFFFF bytes or a flag word other than 0 or 1,
// E_UNEXPECTED for an unknown slot kind, more than 16 lights or a failed environment-slot or light read.
HRESULT ReadStyle(DisplayStyle* style, IStream* stream);
HRESULT ReadMaterial(DisplayStyle* style, IStream* stream);
// Both sections; the first failed write is the answer. A style with 4 or more environment slots or
// more than 16 lights cannot be written so that it reads back: E_INVALIDARG, nothing written.
HRESULT WriteStyle(const DisplayStyle& style, IStream* stream);
HRESULT WriteMaterial(const DisplayStyle& style, IStream* stream);

HRESULT ReadSlot(StyleMapSlot* slot, IStream* stream);
HRESULT WriteSlot(const StyleMapSlot& slot, IStream* stream);
// `embedded` receives the image the stream carries, if any.
HRESULT ReadImageMap(ImageMap* map, std::unique_ptr<EmbeddedImage>* embedded, IStream* stream);
HRESULT WriteImageMap(const ImageMap& map, const EmbeddedImage* embedded, IStream* stream);
// `face_images` (six, or null) receive and give the images the faces carry in the stream.
HRESULT ReadSkybox(SkyboxMap* skybox, std::unique_ptr<EmbeddedImage>* face_images, IStream* stream);
HRESULT WriteSkybox(const SkyboxMap& skybox, const std::unique_ptr<EmbeddedImage>* face_images, IStream* stream);

// The number "%d" finds at the start of key 1's text; 0 when there is none.
uint32_t StoredVersion(const ExtendedDataMap& map);

}  // namespace prism
