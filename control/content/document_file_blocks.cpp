// The blocks of the current page: their names, files and kinds, whether they are shown, and the named
// attributes of vector blocks; and the scrambled texts of block headers.
#include <cstring>
#include <vector>

#include "control/content/content_page.h"
#include "control/content/document_file.h"
#include "control/content/triangle_block.h"
#include "control/content/vector_block.h"
#include "control/core/crc32.h"
#include "interfaces/engine_types.h"
#include "kernel/code_pages.h"
#include "oleauto/bstr.h"

using lumen::Bstr;
using lumen::control::CContentBlock;
using lumen::control::CContentPage;
using lumen::control::CVectorBlock;

namespace {

// A stored count beyond this cannot be a text of a block header.
constexpr int32_t kMaxStreamText = 1 << 16;

CContentBlock* BlockAt(const CContentPage* page, int index, int32_t* type = nullptr) {
  if (!page || index < 0 || static_cast<size_t>(index) >= page->Blocks.size()) return nullptr;
  if (type) *type = page->Blocks[static_cast<size_t>(index)].first;
  return page->Blocks[static_cast<size_t>(index)].second.get();
}

const CVectorBlock* VectorWithAttributes(const CContentPage* page, int index) {
  int32_t type = 0;
  CContentBlock* block = BlockAt(page, index, &type);
  if (!block || (type != lumen::control::kVectorBlockType && type != lumen::control::kPreciseVectorBlockType)) return nullptr;
  const auto* vector = static_cast<const CVectorBlock*>(block);
  return vector->HasAttributes ? vector : nullptr;
}

}  // namespace

void CDocumentFile::UnscrambleText(uint8_t* text, size_t length) { lumen::control::ScrambleBytes(text, length); }

bool CDocumentFile::ReadStreamText(lumen::control::ContentRecordSource& stream, std::string* destination,
                                   size_t capacity) {
  destination->clear();
  int32_t count = 0;
  if (!stream.ReadInt32(count) || count < 0 || count > kMaxStreamText) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  if (!stream.ReadBytes(bytes.data(), bytes.size())) return false;
  UnscrambleText(bytes.data(), bytes.size());
  size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0 && length + 1 < capacity) ++length;
  destination->assign(reinterpret_cast<const char*>(bytes.data()), length);
  return true;
}

int CDocumentFile::GetBlockCount() { return CountOnPage(&IKvEngineDocument::GetBlockCount, &CContentPage::Blocks); }

int CDocumentFile::GetBlockInfo(int index, std::string* name, std::string* file, std::string* kind) {
  if (OverlayWindow || !name || !file || !kind) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    Bstr block_name, block_kind, block_file;
    LONG unused1 = 0, unused4 = 0;
    double unused2 = 0, unused3 = 0;
    if (FAILED(engine->GetBlock(index, block_name.put(), block_kind.put(), block_file.put(), &unused1, &unused2,
                                &unused3, &unused4))) {
      return 0;
    }
    *name = block_name.Utf8();
    *file = block_file.Utf8();
    *kind = block_kind.Utf8();
    return 1;
  }
  int32_t type = 0;
  const CContentBlock* block = BlockAt(CurrentContentPage(), index, &type);
  if (!block) return 0;
  switch (type) {
    case lumen::control::kVectorBlockType:
    case lumen::control::kPreciseVectorBlockType: {
      const auto* vector = static_cast<const CVectorBlock*>(block);
      *name = vector->Name;
      *file = vector->FileText;
      *kind = vector->KindText;
      return 1;
    }
    case lumen::control::kTriangleBlockType:
      // A triangle block's header names it and gives no file or kind.
      *name = static_cast<const lumen::control::CTriangleBlock*>(block)->Name;
      file->clear();
      kind->clear();
      return 1;
    case lumen::control::kRasterBlockType:
      *name = "Raster Image";
      *file = "unknown";
      return 1;
    case lumen::control::kMetafileBlockType:
      *name = "Metafile Image";
      *file = "Embedded";
      return 1;
    default: return 0;
  }
}

int CDocumentFile::GetBlockVisible(int index, int* shown) {
  if (OverlayWindow || !shown) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    BOOL state = 1;
    if (FAILED(engine->GetBlockState(index, &state))) return 0;
    *shown = state != 0 ? 1 : 0;
    return 1;
  }
  const CContentBlock* block = BlockAt(CurrentContentPage(), index);
  if (!block) return 0;
  *shown = block->Enabled;
  return 1;
}

int CDocumentFile::SetBlockVisible(int index, int shown) {
  if (OverlayWindow) return 0;
  if (IKvEngineDocument* engine = Engine()) return SUCCEEDED(engine->SetBlockState(index, shown ? 1 : 0)) ? 1 : 0;
  CContentBlock* block = BlockAt(CurrentContentPage(), index);
  if (!block) return 0;
  block->Enabled = shown ? 1 : 0;
  return 1;
}

int CDocumentFile::GetBlockAttributeCount(int index, int* count) {
  if (!count) return 0;
  *count = 0;
  if (OverlayWindow) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    LONG value = 0;
    if (FAILED(engine->GetBlockAttributeCount(index, &value))) return 0;
    *count = value;
    return 1;
  }
  const CVectorBlock* vector = VectorWithAttributes(CurrentContentPage(), index);
  if (!vector) return 0;
  *count = static_cast<int>(vector->Attributes.size());
  return 1;
}

int CDocumentFile::GetBlockAttribute(int index, int attribute, std::string* name, std::string* value) {
  if (OverlayWindow || !name || !value) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    Bstr attribute_name, attribute_value;
    if (FAILED(engine->GetBlockAttribute(index, attribute, attribute_name.put(), attribute_value.put()))) return 0;
    *name = attribute_name.Utf8();
    *value = attribute_value.Utf8();
    return 1;
  }
  const CVectorBlock* vector = VectorWithAttributes(CurrentContentPage(), index);
  if (!vector || attribute < 0 || static_cast<size_t>(attribute) >= vector->Attributes.size()) return 0;
  auto it = vector->Attributes.begin();
  std::advance(it, attribute);
  *name = lumen::MultiByteToUtf8(CP_ACP, it->first);
  *value = lumen::MultiByteToUtf8(CP_ACP, it->second);
  return 1;
}

int CDocumentFile::HasBlockAttributes() {
  if (OverlayWindow || DocType != lumen::kv::Vector_2D) return 0;
  const int count = GetBlockCount();
  IKvEngineDocument* engine = Engine();
  for (int i = 0; i < count; ++i) {
    if (engine) {
      double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
      LONG attributes = 0;
      if (SUCCEEDED(engine->GetBlockExtent(i, 0, 0, 0, 0, &x1, &y1, &z1, &x2, &y2, &z2, &attributes)) && attributes != 0)
        return 1;
    } else {
      int attributes = 0;
      if (GetBlockAttributeCount(i, &attributes) && attributes != 0) return 1;
    }
  }
  return 0;
}
