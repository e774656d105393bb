#include "control/content/content_page.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/code_pages.h"
#include "kernel/little_endian.h"

namespace lumen::control {
namespace {

using little_endian::F64;
using little_endian::I32;

CContentPage::IntRect RectAt(const uint8_t* p) {
  return {I32(p), I32(p + 4), I32(p + 8), I32(p + 12)};
}

// Reads a stored text of `length` bytes, keeping at most `keep` of them up to the first zero byte,
// as UTF-8. False when the stream ends first or the length cannot be right.
bool ReadName(BoundedRecordSource& source, int32_t length, int32_t keep, std::string* out) {
  if (length < 0 || length > CContentPage::kMaxNameLength || !source.MayHold(length, 1)) return false;
  char kept[CContentPage::kMaxPageNameBytes + 1] = {};
  int32_t taken = std::min({length, keep, CContentPage::kMaxPageNameBytes});
  if (!source.ReadBytes(kept, static_cast<size_t>(taken))) return false;
  if (length > taken && !source.SkipBytes(static_cast<uint64_t>(length - taken))) return false;
  *out = MultiByteToUtf8(CP_ACP, std::string_view(kept, strnlen(kept, static_cast<size_t>(taken))));
  return true;
}

bool ReadDoubles(ContentRecordSource& source, double* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!source.ReadDouble(values[i])) return false;
  return true;
}

}  // namespace

HRESULT CContentPage::ReadHeader(ContentRecordSource& source) {
  uint8_t raw[kHeaderSize];
  if (!source.ReadBytes(raw, sizeof raw)) return E_FAIL;
  Header.PageType = I32(raw);
  Header.FirstRect = RectAt(raw + 4);
  Header.PageRect = RectAt(raw + 20);
  Header.HorzResolution = I32(raw + 36);
  Header.VertResolution = I32(raw + 40);
  Header.UnitScale = F64(raw + 44);
  Header.OriginX = F64(raw + 52);
  Header.OriginY = F64(raw + 60);
  Header.DirectionY = I32(raw + 68);
  Header.NameLength = I32(raw + 72);
  Header.LayerCount = I32(raw + 76);
  Header.PenCount = I32(raw + 80);
  Header.LinkCount = I32(raw + 84);
  return S_OK;
}

void CContentPage::MakeEmptyDefault() {
  Header.FirstRect = Header.PageRect = IntRect{0, 0, 4800, 6600};
  Header.HorzResolution = Header.VertResolution = 600;
  Header.UnitScale = 1.0;
  Header.NameLength = Header.LayerCount = Header.PenCount = Header.LinkCount = 0;
  SetLoaded();
}

// The extension with the model box, the name, the crop area and the second rectangle.
bool CContentPage::ReadExtras(BoundedRecordSource& source, bool has_extension, bool has_model_box) {
  int32_t extension_flags = 0;
  if (has_extension) {
    uint8_t raw[kExtensionSize];
    if (!source.ReadBytes(raw, sizeof raw)) return false;
    InitialRotation = F64(raw);
    extension_flags = I32(raw + 8);
    if (has_model_box) {
      double box[6];  // x min, y min, z min, x max, y max, z max
      if (!ReadDoubles(source, box, 6)) return false;
      ModelBox = {box[0], box[3], box[1], box[4], box[2], box[5]};
      HasModelBox = 1;
    }
  }
  if (!ReadName(source, Header.NameLength, kMaxPageNameBytes, &Name)) return false;
  if (extension_flags & kHasCropArea) {
    double area[4];  // x1, y1, x2, y2
    if (!ReadDoubles(source, area, 4)) return false;
    CropArea = {area[0], area[2], area[1], area[3]};
    HasCropArea = 1;
  }
  if (extension_flags & kHasSecondRect) {
    if (!ReadDoubles(source, SecondRect.data(), 4)) return false;
    HasSecondRect = 1;
  }
  return true;
}

bool CContentPage::ReadLayerTable(BoundedRecordSource& source, int32_t count) {
  Layers.reserve(static_cast<size_t>(count));
  int32_t highest_layer = -1;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t raw[16];
    if (!source.ReadBytes(raw, sizeof raw)) return false;
    LayerRecord layer;
    layer.Number = I32(raw);
    layer.InitialState = I32(raw + 4) != 0 ? 1 : 0;
    layer.Color = static_cast<COLORREF>(I32(raw + 8));
    if (!ReadName(source, I32(raw + 12), kMaxLayerNameBytes, &layer.Name)) return false;
    // The number indexes the state table: one outside it would write beside the table.
    if (layer.Number < 0 || layer.Number > kMaxNumber) continue;
    highest_layer = std::max(highest_layer, layer.Number);
    Layers.push_back(std::move(layer));
  }
  // Numbers no layer names are shown.
  LayerStates.assign(static_cast<size_t>(highest_layer + 1), 1);
  for (const LayerRecord& layer : Layers) LayerStates[static_cast<size_t>(layer.Number)] = layer.InitialState;
  return true;
}

bool CContentPage::ReadPenTable(BoundedRecordSource& source, int32_t count) {
  Pens.reserve(static_cast<size_t>(count));
  int32_t highest_pen = -1;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t raw[kPenRecordSize];
    if (!source.ReadBytes(raw, sizeof raw)) return false;
    PenRecord pen;
    pen.Number = I32(raw);
    pen.Color = static_cast<COLORREF>(I32(raw + 4));
    pen.Style = I32(raw + 8);
    pen.Width = F64(raw + 12);
    if (pen.Number < 0 || pen.Number > kMaxNumber) continue;
    highest_pen = std::max(highest_pen, pen.Number);
    Pens.push_back(pen);
  }
  PenIndex.assign(static_cast<size_t>(highest_pen + 1), -1);
  for (size_t i = 0; i < Pens.size(); ++i) PenIndex[static_cast<size_t>(Pens[i].Number)] = static_cast<int32_t>(i);
  DefaultPens = Pens;
  return true;
}

bool CContentPage::ReadLinkTable(BoundedRecordSource& source, int32_t count) {
  Links.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    uint8_t raw[kLinkRecordSize];
    if (!source.ReadBytes(raw, sizeof raw)) return false;
    LinkRecord link;
    link.Kind = I32(raw);
    const char* text = reinterpret_cast<const char*>(raw + 4);
    link.Target = MultiByteToUtf8(CP_ACP, std::string_view(text, strnlen(text, 256)));
    link.DestinationPage = I32(raw + 4);
    link.Destination = RectAt(raw + 8);
    link.HotArea = RectAt(raw + 260);
    Links.push_back(std::move(link));
  }
  return true;
}

HRESULT CContentPage::ReadTables(BoundedRecordSource& source, bool has_extension, bool has_model_box) {
  try {
    if (!ReadExtras(source, has_extension, has_model_box)) return E_FAIL;
    // Every table is weighed against the bytes its records take before anything is allocated.
    const int32_t layer_count = Header.LayerCount, pen_count = Header.PenCount, link_count = Header.LinkCount;
    if (layer_count < 0 || layer_count > kMaxTableEntries || !source.MayHold(layer_count, 16)) return E_FAIL;
    if (pen_count < 0 || pen_count > kMaxTableEntries || !source.MayHold(pen_count, kPenRecordSize)) return E_FAIL;
    if (link_count < 0 || link_count > kMaxTableEntries || !source.MayHold(link_count, kLinkRecordSize)) return E_FAIL;
    const bool whole = ReadLayerTable(source, layer_count) && ReadPenTable(source, pen_count) &&
                       ReadLinkTable(source, link_count);
    return whole ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void CContentPage::AddBlock(int32_t type, std::unique_ptr<CContentBlock> block) {
  Blocks.emplace_back(type, std::move(block));
}

CContentBlock* CContentPage::LastBlock(int32_t* type) const {
  if (Blocks.empty()) return nullptr;
  if (type) *type = Blocks.back().first;
  return Blocks.back().second.get();
}

double CContentPage::GetWidth() const {
  if (HasModelBox) return ModelBox[1] - ModelBox[0];
  return static_cast<double>(Header.PageRect.Right) - Header.PageRect.Left + 1;
}

double CContentPage::GetHeight() const {
  if (HasModelBox) return ModelBox[3] - ModelBox[2];
  return static_cast<double>(Header.PageRect.Bottom) - Header.PageRect.Top + 1;
}

double CContentPage::GetDepth() const { return HasModelBox ? ModelBox[5] - ModelBox[4] : 1.0; }

void CContentPage::GetBox(double* x1, double* y1, double* z1, double* x2, double* y2, double* z2) const {
  if (HasModelBox) {
    *x1 = ModelBox[0], *x2 = ModelBox[1], *y1 = ModelBox[2], *y2 = ModelBox[3];
  } else {
    *x1 = Header.PageRect.Left, *y1 = Header.PageRect.Top, *x2 = Header.PageRect.Right, *y2 = Header.PageRect.Bottom;
  }
  *z1 = ModelBox[4], *z2 = ModelBox[5];
}

bool CContentPage::IsAsRead() const {
  for (const auto& [type, block] : Blocks)
    if (!block->Enabled) return false;
  if (Pens.size() != DefaultPens.size()) return false;
  for (size_t i = 0; i < Pens.size(); ++i) {
    const PenRecord &pen = Pens[i], &read = DefaultPens[i];
    if (pen.Number != read.Number || pen.Color != read.Color || pen.Style != read.Style ||
        std::memcmp(&pen.Width, &read.Width, sizeof pen.Width) != 0)
      return false;
  }
  // The states as ReadTables set them: shown, unless a layer record of the number says otherwise.
  std::vector<int32_t> initial(LayerStates.size(), 1);
  for (const LayerRecord& layer : Layers)
    if (static_cast<size_t>(layer.Number) < initial.size()) initial[static_cast<size_t>(layer.Number)] = layer.InitialState;
  return initial == LayerStates;
}

int32_t CContentPage::PenPosition(int32_t number) const {
  if (number < 0 || static_cast<size_t>(number) >= PenIndex.size()) return -1;
  return PenIndex[static_cast<size_t>(number)];
}

}  // namespace lumen::control
