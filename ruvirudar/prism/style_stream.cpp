/*
 * Moves a display style between memory and a flat byte stream, as a material section followed by a
 * scene section. Each section is a run of fixed fields, flagged or counted parts and then tagged
 * blocks closed by a zero size, after which the next section begins. Both directions descend the
 * same way, from section to map slot to image map or skybox to embedded image, so a change of
 * field order or width has to be made in reader and writer alike. Calls share nothing but the
 * stream's position, and a read that fails leaves the fields it had already filled changed.
 */
#include "style_stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "image_locator.h"
#include "path_resolution.h"
#include "kernel/unicode.h"
#include "stream_io.h"

namespace prism {

namespace {

constexpr uint32_t kMaxBlockBytes = 0xFFFF;
constexpr uint32_t kMaxLights = 16;
constexpr uint32_t kMaxEnvironmentSlots = 3;
// Far beyond any style; a count past them is damage, refused before anything is made for it.
constexpr uint32_t kMaxMapSlots = 1024;
constexpr uint32_t kMaxPixelBytes = 256u << 20;
constexpr uint32_t kMaxPaletteEntries = 1u << 20;
constexpr size_t kReadPiece = 1 << 16;
// A block of key, length and bytes is at least this long.
constexpr uint32_t kMinDataBlock = 13;

using stream_io::Put;
using stream_io::PutValue;
using stream_io::ReadExact;
using stream_io::ReadUpTo;
using stream_io::ReadValue;

// n bytes into `out`, which grows only as the bytes arrive.
template <class T>
HRESULT ReadGrowing(IStream* stream, std::vector<T>* out, uint64_t count) {
  out->clear();
  uint64_t left = count * sizeof(T);
  while (left > 0) {
    // A piece has to hold whole elements, since the resize below divides by the element size;
    // 65536 does so for sizes that are powers of two. 100000 single bytes arrive as 65536 and then
    // 34464, so a false count costs at most one piece of storage beyond the data present.
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, kReadPiece));
    const size_t at = out->size() * sizeof(T);
    out->resize(out->size() + piece / sizeof(T));
    if (HRESULT hr = ReadExact(stream, reinterpret_cast<uint8_t*>(out->data()) + at, piece); FAILED(hr)) return hr;
    left -= piece;
  }
  return S_OK;
}

// A 0 or 1 word; anything else is E_FAIL.
HRESULT GetFlag(IStream* stream, bool* flag) {
  uint32_t word = 0;
  if (HRESULT hr = ReadValue(stream, &word); FAILED(hr)) return hr;
  // The caller's flag keeps its old value on failure.
  if (word > 1) return E_FAIL;
  *flag = word == 1;
  return S_OK;
}

// Reads the leading number and ignores the text after it. Text without a number gives 0, which the
// callers take as no version known.
uint32_t ScanVersion(const std::string& text) {
  int value = 0;
  return std::sscanf(text.c_str(), "%d", &value) == 1 ? static_cast<uint32_t>(value) : 0;
}

// The closing zero byte is part of the value and counts in its stored length, so a four-character
// text makes five bytes, the shortest value the reader accepts.
std::string VersionEntry() { return ProgramVersionText() + '\0'; }

// The tagged blocks after a section, up to the size 0 that ends them. With `effects`, the first four
// blocks of 24 bytes are effect records. A data block of key 1 gives the stored version instead of an
// entry. The answer is the last size read's result, or E_FAIL for a block over 0xFFFF bytes.
HRESULT ReadTaggedBlocks(IStream* stream, EffectRecord* effects, ExtendedDataMap* map, uint32_t* version) {
  int effects_read = 0;
  std::vector<uint8_t> block;
  for (;;) {
    uint32_t size = 0;
    size_t got = 0;
    HRESULT hr = ReadUpTo(stream, &size, sizeof size, &got);
    if (FAILED(hr)) return hr;
    // A stream that ends exactly where a size should begin counts as finished, even without the
    // closing zero; one to three bytes of a size are a read fault.
    if (got < sizeof size) return got == 0 ? S_OK : STG_E_READFAULT;
    if (size == 0) return S_OK;
    if (size > kMaxBlockBytes) return E_FAIL;
    block.resize(size);
    hr = ReadUpTo(stream, block.data(), size, &got);
    if (FAILED(hr)) return hr;
    if (got < size) continue;  // the end of the stream: the next size read says so
    // This test comes before the data block test because both kinds share one form: a data block
    // with a 16-byte value is also 24 bytes long. Once four effects are taken, later blocks of
    // that size are read as data.
    if (size == sizeof(EffectRecord) && effects && effects_read < 4) {
      std::memcpy(&effects[effects_read++], block.data(), size);
      continue;
    }
    if (size < kMinDataBlock) continue;
    int32_t key = 0;
    uint32_t length = 0;
    std::memcpy(&key, block.data(), 4);
    std::memcpy(&length, block.data() + 4, 4);
    // A data block is a key, a length and the bytes, so the length must be the block size less 8.
    // A block that disagrees is skipped, and reading goes on at the next size because the whole
    // block has already been consumed.
    if (length != size - 8) continue;
    std::string value(reinterpret_cast<const char*>(block.data()) + 8, length);
    if (key == kVersionKey) {
      // Text that gives no number leaves the caller's version as it was; with several version
      // blocks the last usable one wins.
      if (uint32_t v = ScanVersion(value)) *version = v;
    } else {
      (*map)[key] = std::move(value);
    }
  }
}

HRESULT WriteDataBlocks(IStream* stream, const ExtendedDataMap& map) {
  // The first word counts the key, the length and the value, but not itself: a 5-byte value is
  // written as 13, key, 5 and then the bytes. ReadTaggedBlocks checks the first and third words
  // against each other.
  auto write = [stream](int32_t key, const std::string& value) {
    const uint32_t head[3] = {static_cast<uint32_t>(8 + value.size()), static_cast<uint32_t>(key),
                              static_cast<uint32_t>(value.size())};
    HRESULT hr = Put(stream, head, sizeof head);
    return SUCCEEDED(hr) ? Put(stream, value.data(), value.size()) : hr;
  };
  // A style held here is current: without a version of its own it is stamped with the program's, so
  // that reading it back does not take it for an old style.
  HRESULT hr = map.count(kVersionKey) ? S_OK : write(kVersionKey, VersionEntry());
  for (const auto& [key, value] : map)
    if (SUCCEEDED(hr)) hr = write(key, value);
  // The zero size ends the blocks; without it the reader would take the first word of the
  // following section for another block size.
  return SUCCEEDED(hr) ? PutValue(stream, uint32_t(0)) : hr;
}

// Entries the reader would skip (shorter than 5 bytes, or a block over 0xFFFF) cannot be written.
bool Writable(const ExtendedDataMap& map) {
  // With the 8 bytes of key and length added, values from 5 to 65527 bytes pass.
  return std::all_of(map.begin(), map.end(), [](const auto& entry) {
    return entry.second.size() + 8 >= kMinDataBlock && entry.second.size() + 8 <= kMaxBlockBytes;
  });
}

// Brings a material just read up to the current form. A version of 0 means that the blocks carried
// none, so one already held in the style's map is tried; if that fails too, the style is treated
// as old.
void FixMaterialVersion(DisplayStyle* style, uint32_t version) {
  if (version == 0) {
    auto stored = style->edo.find(kVersionKey);
    version = stored == style->edo.end() ? 0 : ScanVersion(stored->second);
  }
  // Only opaque styles with shininess below 1 are changed. The specular colour moves toward the
  // diffuse one by 1 - shininess: at shininess 0.25, a specular 0.2 and a diffuse 0.6 give 0.2 +
  // 0.4 * 0.75 = 0.5. At shininess 0 the diffuse colour replaces it entirely.
  if (version < 16 && style->transparency < 1.1920929e-7f && style->shininess < 1.0f) {
    const float toward = 1.0f - style->shininess;
    auto move = [toward](float s, float d) { return std::clamp(s + (d - s) * toward, 0.0f, 1.0f); };
    style->specular = {move(style->specular.r, style->diffuse.r), move(style->specular.g, style->diffuse.g),
                       move(style->specular.b, style->diffuse.b), 1.0f};
  }
  // Stamped after the adjustment, so that a style written and read again is not adjusted a second
  // time on account of its old version.
  style->edo[kVersionKey] = VersionEntry();
}

// The file the name gives can be read; names from a document are only looked at, never opened.
bool ImageFileExists(std::u16string_view name) {
  struct stat info{};
  return stat(lumen::Utf16ToUtf8(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

HRESULT ReadName(ImageMap* map, IStream* stream) {
  uint32_t count = 0;
  if (HRESULT hr = ReadValue(stream, &count); FAILED(hr)) return hr;
  // The limit leaves room for a terminating zero in a buffer of kNameUnits, and is tested before
  // the string is allocated.
  if (count >= ImageMap::kNameUnits) return E_FAIL;
  std::u16string name(count, u'\0');
  if (HRESULT hr = ReadExact(stream, name.data(), 2 * size_t(count)); FAILED(hr)) return hr;
  // A gradient name stands for no file, so it is neither looked up nor marked missing. For other
  // names the locator is asked only when the stored path leads to no regular file; when its answer
  // is empty or too long, the stored name is kept and the map is flagged.
  if (!IsGradientName(name) && !ImageFileExists(name)) {
    std::u16string found = FindImageFileW(name);
    if (!found.empty() && found.size() < ImageMap::kNameUnits) name = found;
    else map->flags |= image_map_flags::kImageMissing;
  }
  map->SetName(name);
  return S_OK;
}

// The name a map is written with: an existing file's in its absolute path form, a missing one's as the
// image locator finds it (when it fits the name buffer), anything else as it is.
std::u16string WrittenName(std::u16string_view stored) {
  std::u16string name(stored);
  if (name.empty() || IsGradientName(name)) return name;
  if (ImageFileExists(name)) {
    std::u16string absolute = AbsolutePath(&name);
    // ReadName refuses names of kNameUnits or more, so a longer absolute form is dropped in favour
    // of the stored name.
    return absolute.empty() || absolute.size() >= ImageMap::kNameUnits ? name : absolute;
  }
  std::u16string found = FindImageFileW(name);
  return found.empty() || found.size() >= ImageMap::kNameUnits ? name : found;
}

HRESULT ReadEmbeddedImage(EmbeddedImage* image, IStream* stream) {
  if (HRESULT hr = ReadExact(stream, image->header, sizeof image->header); FAILED(hr)) return hr;
  // The last header word is the pixel byte count, and it is bounded before it sizes anything.
  if (image->header[6] > kMaxPixelBytes) return E_FAIL;
  if (HRESULT hr = ReadGrowing(stream, &image->pixels, image->header[6]); FAILED(hr)) return hr;
  // An image without a palette ends at this flag; the count, the palette word and the arrays
  // follow only when it is 1.
  if (HRESULT hr = GetFlag(stream, &image->hasPalette); FAILED(hr) || !image->hasPalette) return hr;
  uint32_t count = 0;
  if (HRESULT hr = ReadValue(stream, &count); FAILED(hr)) return hr;
  if (count > kMaxPaletteEntries) return E_FAIL;
  if (HRESULT hr = ReadValue(stream, &image->paletteWord); FAILED(hr)) return hr;
  // One count serves all the palette arrays, which is why the writer insists on equal lengths.
  for (auto& array : image->palette)
    if (HRESULT hr = ReadGrowing(stream, &array, count); FAILED(hr)) return hr;
  return S_OK;
}

HRESULT WriteEmbeddedImage(const EmbeddedImage& image, IStream* stream) {
  uint32_t header[7];
  std::memcpy(header, image.header, sizeof header);
  // The size word is taken from the pixels actually held, not from the stored header, because the
  // reader uses it to find where the pixels end.
  header[6] = static_cast<uint32_t>(image.pixels.size());
  const uint32_t count = static_cast<uint32_t>(image.palette[0].size());
  // Checked before the first write of the image, so a refused image adds no bytes of its own,
  // though the map fields in front of it may already be in the stream.
  if (image.pixels.size() > kMaxPixelBytes || count > kMaxPaletteEntries ||
      (image.hasPalette && (image.palette[1].size() != count || image.palette[2].size() != count)))
    return E_INVALIDARG;
  HRESULT hr = Put(stream, header, sizeof header);
  if (SUCCEEDED(hr)) hr = Put(stream, image.pixels.data(), image.pixels.size());
  if (SUCCEEDED(hr)) hr = PutValue(stream, uint32_t(image.hasPalette ? 1 : 0));
  if (FAILED(hr) || !image.hasPalette) return hr;
  hr = PutValue(stream, count);
  if (SUCCEEDED(hr)) hr = PutValue(stream, image.paletteWord);
  for (const auto& array : image.palette)
    if (SUCCEEDED(hr)) hr = Put(stream, array.data(), 4 * size_t(count));
  return hr;
}

// The fixed head of an image map, read and written as a single piece, so member order is stream
// order.
struct ImageMapWords {
  uint32_t flags, transient;
  float scaleX, scaleY, offsetX, offsetY, rotation, weight;
  MapColour colour;
  int32_t words[2], limits[2];
};
// Eight leading words and the two integer pairs take 48 bytes, which leaves 16 for the colour. A
// change of size would shift everything that follows in the stream.
static_assert(sizeof(ImageMapWords) == 64);

HRESULT ReadFixed(IStream* stream, WireAttributes* wire) { return ReadExact(stream, wire, sizeof *wire); }

// Appends to the list without clearing it, and slots read before a failure stay there. A `failure`
// of S_OK means that the slot's own error is passed on; another value replaces it.
HRESULT ReadSlots(IStream* stream, uint32_t count, std::vector<StyleMapSlot>* to, HRESULT failure) {
  for (uint32_t i = 0; i < count; ++i) {
    StyleMapSlot slot;
    if (HRESULT hr = ReadSlot(&slot, stream); FAILED(hr)) return failure == S_OK ? hr : failure;
    to->push_back(std::move(slot));
  }
  return S_OK;
}

HRESULT WriteSlots(IStream* stream, const std::vector<StyleMapSlot>& slots) {
  HRESULT hr = PutValue(stream, static_cast<int32_t>(slots.size()));
  for (const StyleMapSlot& slot : slots)
    if (SUCCEEDED(hr)) hr = WriteSlot(slot, stream);
  return hr;
}

// A size of 0 means no light block and leaves the present lights alone. Otherwise the size is only
// checked against the block limit; the count word that follows decides how many bytes are read.
HRESULT ReadLights(IStream* stream, uint32_t size, std::vector<StyleLight>* lights) {
  if (size == 0) return S_OK;
  if (size > kMaxBlockBytes) return E_FAIL;
  lights->clear();
  uint32_t count = 0;
  if (FAILED(ReadValue(stream, &count)) || count > kMaxLights) return E_UNEXPECTED;
  lights->resize(count);
  if (FAILED(ReadExact(stream, lights->data(), count * sizeof(StyleLight)))) {
    // Drops the records again, so that a short read does not leave partly filled lights behind.
    lights->clear();
    return E_UNEXPECTED;
  }
  return S_OK;
}

HRESULT ReadScene(DisplayStyle* style, IStream* stream) {
  HRESULT hr = ReadValue(stream, &style->globalFlags);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &style->wireOverride);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &style->antialias);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &style->opacity);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &style->wireframeScale);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &style->background);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &style->globalReflectivity);
  bool present = false;
  if (SUCCEEDED(hr)) hr = GetFlag(stream, &present);
  if (FAILED(hr)) return hr;
  if (present) {
    auto slot = std::make_unique<StyleMapSlot>();
    if (hr = ReadSlot(slot.get(), stream); FAILED(hr)) return hr;
    // The slot is handed over only after it has been read whole, so a failed read keeps the old
    // background. The environment is cleared because ReadSlots below appends to it.
    style->backgroundImage = std::move(slot);
    style->environment.clear();
  }
  if (hr = GetFlag(stream, &present); FAILED(hr)) return hr;
  if (present) {
    if (!style->fog) style->fog = std::make_unique<FogRecord>();
    if (hr = ReadValue(stream, style->fog.get()); FAILED(hr)) return hr;
  }
  // A count of environment slots, or (4 and above) already the size of the light block.
  uint32_t count_or_size = 0, light_size = 0;
  if (hr = ReadValue(stream, &count_or_size); FAILED(hr)) return hr;
  // The two meanings cannot collide: a slot count is at most 3, while a light block holds at least
  // its 4-byte count. A word of 2 is followed by two slots and then the light size; a word of 4 is
  // itself the size of a block with no lights.
  if (count_or_size <= kMaxEnvironmentSlots) {
    if (hr = ReadSlots(stream, count_or_size, &style->environment, E_UNEXPECTED); FAILED(hr)) return hr;
    if (hr = ReadValue(stream, &light_size); FAILED(hr)) return hr;
  } else {
    light_size = count_or_size;
  }
  if (hr = ReadLights(stream, light_size, &style->lights); FAILED(hr)) return hr;
  // The version found is not used further: no field of this section is adjusted by age, and the
  // map is stamped as current below.
  uint32_t version = 0;
  hr = ReadTaggedBlocks(stream, nullptr, &style->globalEdo, &version);
  if (hr == E_FAIL) return hr;
  style->globalEdo[kVersionKey] = VersionEntry();
  return hr;
}

HRESULT WriteScene(const DisplayStyle& style, IStream* stream) {
  HRESULT hr = PutValue(stream, style.globalFlags);
  if (SUCCEEDED(hr)) hr = PutValue(stream, style.wireOverride);
  if (SUCCEEDED(hr)) hr = PutValue(stream, style.antialias);
  if (SUCCEEDED(hr)) hr = PutValue(stream, style.opacity);
  if (SUCCEEDED(hr)) hr = PutValue(stream, style.wireframeScale);
  if (SUCCEEDED(hr)) hr = PutValue(stream, style.background);
  if (SUCCEEDED(hr)) hr = PutValue(stream, style.globalReflectivity);
  if (SUCCEEDED(hr)) hr = PutValue(stream, uint32_t(style.backgroundImage ? 1 : 0));
  if (SUCCEEDED(hr) && style.backgroundImage) hr = WriteSlot(*style.backgroundImage, stream);
  if (SUCCEEDED(hr)) hr = PutValue(stream, uint32_t(style.fog ? 1 : 0));
  if (SUCCEEDED(hr) && style.fog) hr = PutValue(stream, *style.fog);
  if (SUCCEEDED(hr)) hr = WriteSlots(stream, style.environment);
  const uint32_t lights = static_cast<uint32_t>(style.lights.size());
  // The size covers the count word as well, so a style without lights writes 4 and then 0. The
  // reader therefore enters the block and empties its list instead of keeping old lights.
  if (SUCCEEDED(hr)) hr = PutValue(stream, uint32_t(4 + sizeof(StyleLight) * lights));
  if (SUCCEEDED(hr)) hr = PutValue(stream, lights);
  if (SUCCEEDED(hr)) hr = Put(stream, style.lights.data(), sizeof(StyleLight) * lights);
  return SUCCEEDED(hr) ? WriteDataBlocks(stream, style.globalEdo) : hr;
}

}  // namespace

uint32_t StoredVersion(const ExtendedDataMap& map) {
  auto stored = map.find(kVersionKey);
  return stored == map.end() ? 0 : ScanVersion(stored->second);
}

HRESULT ReadImageMap(ImageMap* map, std::unique_ptr<EmbeddedImage>* embedded, IStream* stream) {
  ImageMapWords w{};
  if (HRESULT hr = ReadValue(stream, &w); FAILED(hr)) return hr;
  map->flags = w.flags;
  // Transient bits do not travel: the writer puts 0 in their place, and whatever a stream holds
  // there is ignored.
  map->transient = 0;
  map->scaleX = w.scaleX, map->scaleY = w.scaleY, map->offsetX = w.offsetX, map->offsetY = w.offsetY;
  map->rotation = w.rotation, map->weight = w.weight;
  map->colour = w.colour;
  std::memcpy(map->words, w.words, sizeof w.words);
  std::memcpy(map->limits, w.limits, sizeof w.limits);
  bool present = false;
  if (HRESULT hr = GetFlag(stream, &present); FAILED(hr)) return hr;
  if (present)
    if (HRESULT hr = ReadName(map, stream); FAILED(hr)) return hr;
  if (HRESULT hr = GetFlag(stream, &present); FAILED(hr) || !present) return hr;
  auto image = std::make_unique<EmbeddedImage>();
  if (HRESULT hr = ReadEmbeddedImage(image.get(), stream); FAILED(hr)) return hr;
  // The image is read even when the caller does not want it, since the stream must stand behind it
  // for the next record.
  if (embedded) *embedded = std::move(image);
  return S_OK;
}

HRESULT WriteImageMap(const ImageMap& map, const EmbeddedImage* embedded, IStream* stream) {
  ImageMapWords w{map.flags, 0, map.scaleX, map.scaleY, map.offsetX, map.offsetY, map.rotation, map.weight,
                  map.colour, {map.words[0], map.words[1]}, {map.limits[0], map.limits[1]}};
  HRESULT hr = PutValue(stream, w);
  const std::u16string name = WrittenName(map.name());
  // An empty name is written as the flag 0 alone, with no length after it.
  if (SUCCEEDED(hr)) hr = PutValue(stream, uint32_t(name.empty() ? 0 : 1));
  if (SUCCEEDED(hr) && !name.empty()) hr = PutValue(stream, static_cast<uint32_t>(name.size()));
  if (SUCCEEDED(hr) && !name.empty()) hr = Put(stream, name.data(), 2 * name.size());
  if (SUCCEEDED(hr)) hr = PutValue(stream, uint32_t(embedded ? 1 : 0));
  if (SUCCEEDED(hr) && embedded) hr = WriteEmbeddedImage(*embedded, stream);
  return hr;
}

HRESULT ReadSkybox(SkyboxMap* skybox, std::unique_ptr<EmbeddedImage>* face_images, IStream* stream) {
  HRESULT hr = ReadValue(stream, &skybox->type);
  // Type 0 has six faces and other types have one; the writer uses the same rule, so the type has
  // to come first in the stream. If reading the type fails, the loop is not entered.
  const int faces = skybox->type == 0 ? 6 : 1;
  for (int i = 0; i < faces && SUCCEEDED(hr); ++i)
    hr = ReadImageMap(&skybox->faces[i], face_images ? &face_images[i] : nullptr, stream);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &skybox->direction);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &skybox->up);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &skybox->fieldOfView);
  return hr;
}

HRESULT WriteSkybox(const SkyboxMap& skybox, const std::unique_ptr<EmbeddedImage>* face_images, IStream* stream) {
  HRESULT hr = PutValue(stream, skybox.type);
  const int faces = skybox.type == 0 ? 6 : 1;
  for (int i = 0; i < faces && SUCCEEDED(hr); ++i)
    hr = WriteImageMap(skybox.faces[i], face_images ? face_images[i].get() : nullptr, stream);
  if (SUCCEEDED(hr)) hr = PutValue(stream, skybox.direction);
  if (SUCCEEDED(hr)) hr = PutValue(stream, skybox.up);
  if (SUCCEEDED(hr)) hr = PutValue(stream, skybox.fieldOfView);
  return hr;
}

HRESULT ReadSlot(StyleMapSlot* slot, IStream* stream) {
  HRESULT hr = ReadValue(stream, &slot->usage);
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &slot->kind);
  if (FAILED(hr)) return hr;
  if (slot->kind == slot_kind::kImage) {
    slot->image = std::make_unique<ImageMap>();
    return ReadImageMap(slot->image.get(), &slot->embedded, stream);
  }
  if (slot->kind == slot_kind::kSkybox) {
    slot->skybox = std::make_unique<SkyboxMap>();
    return ReadSkybox(slot->skybox.get(), slot->faceImages, stream);
  }
  // The length of an unknown kind cannot be told, so it cannot be skipped and reading has to stop.
  return E_UNEXPECTED;
}

HRESULT WriteSlot(const StyleMapSlot& slot, IStream* stream) {
  const bool image = slot.kind == slot_kind::kImage && slot.image;
  const bool skybox = slot.kind == slot_kind::kSkybox && slot.skybox;
  // A kind whose map is absent is refused before usage and kind are written, as the reader would
  // expect a map after them.
  if (!image && !skybox) return E_UNEXPECTED;
  HRESULT hr = PutValue(stream, slot.usage);
  if (SUCCEEDED(hr)) hr = PutValue(stream, slot.kind);
  if (FAILED(hr)) return hr;
  return image ? WriteImageMap(*slot.image, slot.embedded.get(), stream)
               : WriteSkybox(*slot.skybox, slot.faceImages, stream);
}

HRESULT ReadMaterial(DisplayStyle* style, IStream* stream) {
  if (!style || !stream) return E_INVALIDARG;
  HRESULT hr = ReadValue(stream, &style->modeAndFlags);
  if (SUCCEEDED(hr)) hr = ReadFixed(stream, &style->visibleWire);
  for (Colour* c : {&style->diffuse, &style->specular, &style->ambient, &style->emission})
    if (SUCCEEDED(hr)) hr = ReadValue(stream, c);
  for (float* f : {&style->shininess, &style->transparency, &style->reflectivity, &style->refraction})
    if (SUCCEEDED(hr)) hr = ReadValue(stream, f);
  int32_t count = 0;
  if (SUCCEEDED(hr)) hr = ReadValue(stream, &count);
  if (FAILED(hr)) return hr;
  // The count is signed in the stream; negative values are refused before the cast, which would
  // turn -1 into 4294967295.
  if (count < 0 || static_cast<uint32_t>(count) > kMaxMapSlots) return E_FAIL;
  if (hr = ReadSlots(stream, static_cast<uint32_t>(count), &style->slots, S_OK); FAILED(hr)) return hr;
  uint32_t version = 0;
  hr = ReadTaggedBlocks(stream, style->effects, &style->edo, &version);
  // E_FAIL returns with the style unadjusted and unstamped. Other results, read faults among them,
  // still go through the version step and are then returned.
  if (hr == E_FAIL) return hr;
  FixMaterialVersion(style, version);
  return hr;
}

HRESULT ReadStyle(DisplayStyle* style, IStream* stream) {
  HRESULT hr = ReadMaterial(style, stream);
  // The material's closing zero size has been consumed by now, so the scene fields are next in the
  // stream.
  return FAILED(hr) ? hr : ReadScene(style, stream);
}

HRESULT WriteMaterial(const DisplayStyle& style, IStream* stream) {
  if (!stream) return E_INVALIDARG;
  if (!Writable(style.edo)) return E_INVALIDARG;
  HRESULT hr = PutValue(stream, style.modeAndFlags);
  if (SUCCEEDED(hr)) hr = PutValue(stream, style.visibleWire);
  for (const Colour* c : {&style.diffuse, &style.specular, &style.ambient, &style.emission})
    if (SUCCEEDED(hr)) hr = PutValue(stream, *c);
  for (float f : {style.shininess, style.transparency, style.reflectivity, style.refraction})
    if (SUCCEEDED(hr)) hr = PutValue(stream, f);
  if (SUCCEEDED(hr)) hr = WriteSlots(stream, style.slots);
  // Effects go out before the data blocks because the reader takes the first blocks of 24 bytes
  // for effects; a data block of that size placed ahead of them would be mistaken for one.
  for (const EffectRecord& effect : style.effects) {
    if (SUCCEEDED(hr)) hr = PutValue(stream, uint32_t(sizeof effect));
    if (SUCCEEDED(hr)) hr = PutValue(stream, effect);
  }
  return SUCCEEDED(hr) ? WriteDataBlocks(stream, style.edo) : hr;
}

HRESULT WriteStyle(const DisplayStyle& style, IStream* stream) {
  if (!stream) return E_INVALIDARG;
  // Both maps are checked here, although WriteMaterial checks the first again, because a fault in
  // the scene's map would otherwise show only after the material had been written.
  if (style.environment.size() > kMaxEnvironmentSlots || style.lights.size() > kMaxLights ||
      !Writable(style.edo) || !Writable(style.globalEdo))
    return E_INVALIDARG;
  HRESULT hr = WriteMaterial(style, stream);
  return SUCCEEDED(hr) ? WriteScene(style, stream) : hr;
}

}  // namespace prism
