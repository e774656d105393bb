/*
 * Fills a vector block from its page: the header's fixed part, the name and the optional sections
 * its flags announce, then the display-list chunks. The sections carry no tags of their own, so
 * they must be read in the order font, file text, kind text, attributes.
 */
#include "control/content/vector_block.h"

#include <cstring>

#include "control/content/document_file.h"
#include "kernel/code_pages.h"

namespace lumen::control {

// A failure part way leaves the members read so far changed.
HRESULT CVectorBlock::ReadHeader(ContentRecordSource& source) {
  int32_t name_length = 0;
  if (!source.ReadInt32(name_length) || !source.ReadBytes(HeaderBytes.data(), HeaderBytes.size()) ||
      !source.ReadInt32(Flags)) {
    return E_FAIL;
  }
  if (name_length < 0 || name_length > kMaxStoredName) return E_FAIL;
  if (!source.ReadName(name_length, kMaxNameBytes, &Name)) return E_FAIL;

  if (Flags & kHasFont) {
    if (!source.ReadBytes(FontRecord.data(), FontRecord.size())) return E_FAIL;
    HasFont = 1;
  }
  std::string text;
  if (Flags & kHasFileText) {
    if (!CDocumentFile::ReadStreamText(source, &text, kFileTextBytes)) return E_FAIL;
    FileText = MultiByteToUtf8(CP_ACP, text);
  }
  if (Flags & kHasKindText) {
    if (!CDocumentFile::ReadStreamText(source, &text, kKindTextBytes)) return E_FAIL;
    KindText = MultiByteToUtf8(CP_ACP, text);
  }
  if (Flags & kHasAttributes) {
    int32_t count = 0;
    if (!source.ReadInt32(count) || count < 0 || count > kMaxAttributes) return E_FAIL;
    for (int32_t i = 0; i < count; ++i) {
      std::string name, value;
      if (!CDocumentFile::ReadStreamText(source, &name, kAttributeNameBytes) ||
          !CDocumentFile::ReadStreamText(source, &value, kAttributeValueBytes)) {
        return E_FAIL;
      }
      Attributes[std::move(name)] = std::move(value);
    }
    // Set even for a count of 0: it tells that the section was present, not that the map has
    // entries.
    HasAttributes = 1;
  }
  return S_OK;
}

int CVectorBlock::AddData(ContentChunk chunk) {
  chunks_.push_back(std::move(chunk));
  // `chunk` has been moved from, so the scan must read the stored one.
  NoteTexts(chunks_.back());
  return 0;
}

int CVectorBlock::AddDrawingData(ContentChunk chunk) {
  chunks_.push_back(std::move(chunk));
  return 0;
}

}  // namespace lumen::control
