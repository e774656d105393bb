#include "display_style.h"

#include <bit>

#include "shared/product_registry.h"

namespace prism {

namespace {

uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

}  // namespace

EffectRecord EffectRecord::Default(uint32_t kind) {
  EffectRecord e{};
  const bool known = kind >= 1 && kind <= 7;
  e.words[0] = known ? kind : 3u | 0x80000000u;
  e.words[1] = 0xC0000000u;  // -2.0
  switch (known ? kind : 3) {
    case 5:
      e.words[2] = FloatBits(0), e.words[3] = FloatBits(0.01f), e.words[4] = FloatBits(0.1f);
      e.words[5] = FloatBits(1.0f);
      break;
    case 6:
      e.words[2] = e.words[3] = FloatBits(0), e.words[4] = FloatBits(0.0174533f), e.words[5] = 0;
      break;
    case 7: {
      e.words[1] = FloatBits(1.0f);
      e.words[2] = 0x00605271u;
      e.words[3] = 0;
      const uint64_t one = std::bit_cast<uint64_t>(1.0);
      e.words[4] = static_cast<uint32_t>(one), e.words[5] = static_cast<uint32_t>(one >> 32);
      break;
    }
    default:
      e.words[2] = FloatBits(-5.0f), e.words[3] = FloatBits(-0.5f);
      e.words[4] = static_cast<uint32_t>(-3), e.words[5] = static_cast<uint32_t>(-4);
      break;
  }
  return e;
}

StyleMapSlot& StyleMapSlot::operator=(const StyleMapSlot& other) {
  if (this == &other) return *this;
  usage = other.usage;
  kind = other.kind;
  image = other.image ? std::make_unique<ImageMap>(*other.image) : nullptr;
  embedded.reset();
  skybox = other.skybox ? std::make_unique<SkyboxMap>(*other.skybox) : nullptr;
  for (auto& face : faceImages) face.reset();
  gradient = other.gradient ? std::make_unique<GradientMap>(*other.gradient) : nullptr;
  external = nullptr;
  return *this;
}

DisplayStyle::DisplayStyle() {
  for (int i = 0; i < 4; ++i) {
    effects[i] = EffectRecord::Default(kEffectKinds[i]);
    effects[i].words[0] |= 0x80000000u;
  }
}

int32_t DisplayStyle::Release() {
  if (references_ > 0) --references_;
  if (references_ > 0) return references_;
  delete this;
  return 0;
}

const StyleMapSlot* DisplayStyle::FindSlot(const std::vector<StyleMapSlot>& in, uint32_t kind, uint32_t usage) {
  if (in.empty() || in.size() > 7) return nullptr;
  for (const StyleMapSlot& slot : in)
    if (slot.kind == kind && (usage == 0 || slot.usage == usage)) return &slot;
  return nullptr;
}

const std::string& ProgramVersionText() {
  static const std::string text = [] {
    std::string t;
    JGetRuvirUdarCurrentVersion(nullptr, &t, false);
    return t;
  }();
  return text;
}

}  // namespace prism
