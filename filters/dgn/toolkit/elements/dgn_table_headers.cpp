#include "elements/dgn_table_headers.h"

#include <algorithm>
#include <cinttypes>
#include <new>

#include "core/dgn_file.h"

namespace dgn {

const char* TableKindName(uint32_t kind) {
  static const char* const kNames[] = {"?",
                                       "Level",
                                       "Font",
                                       "Text Style",
                                       "Level Display Filter",
                                       "Dimension Style",
                                       "Multiline Style",
                                       "Line Style",
                                       "Line Style Definition",
                                       "Dictionary",
                                       "Registered Application"};
  return kind <= 10 ? kNames[kind] : "?";
}

DgnTableHeader::DgnTableHeader(DgnFile* file, uint32_t kind, uint32_t fields)
    : DgnBodyElement(file, kTypeTableHeader, 4 + fields) {
  level_ = kind;
  flags_ = kFlagComplexHeader | kFlagNonModel;
}

void DgnTableHeader::AfterRead() {
  // The component count is the header's nelems, which the grouping pass reads.
  SetChildCount(static_cast<int32_t>(std::min<uint32_t>(GetComponentCount(), 0x7FFFFFFF)));
}

DgnTableHeader* DgnTableHeader::NewOfKind(DgnFile* file) const { return new DgnTableHeader(file, level_); }

DgnElement* DgnTableHeader::Clone(DgnFile* target, uint32_t flags) {
  DgnTableHeader* copy = NewOfKind(target ? target : file_);
  CopyBodyInto(copy, target, flags);
  return copy;
}

void DgnTableHeader::DumpFirstLine(const DgnLineWriter& write) {
  WriteLine(write, "Table Header - level %i %s", static_cast<int>(level_), TableKindName(level_));
}

void DgnTableHeader::Dump(const DgnLineWriter& write) {
  DumpFirstLine(write);
  DumpCommon(write);
  write(nullptr);
}

void DgnLevelTableHeader::DumpFirstLine(const DgnLineWriter& write) {
  WriteLine(write,
            "Level Table Header - attachment id: %" PRId64 ", version: 0x%04x, flags: 0x%04x, "
            "attachmentLastModified: %d",
            static_cast<int64_t>(GetAttachmentId()), GetVersion(), GetTableFlags(),
            static_cast<int>(static_cast<uint32_t>(GetAttachmentLastModified())));
}

void DgnFontTableHeader::DumpFirstLine(const DgnLineWriter& write) { write("Font Table Header"); }

void DgnLineStyleTableHeader::DumpFirstLine(const DgnLineWriter& write) {
  write(level_ == kTableLineStyles ? "Line Style Definition Table Header" : "Line Style Name Table Header");
}

}  // namespace dgn

namespace {
dgn::DgnTableHeader* Identified(dgn::DgnFile* file, dgn::DgnTableHeader* header) {
  if (header && file) header->SetId(file->NewElementId());
  return header;
}
}  // namespace

dgn::DgnTableHeader* dgn_new_level_table_header(dgn::DgnFile* file) {
  return Identified(file, new (std::nothrow) dgn::DgnLevelTableHeader(file));
}
dgn::DgnTableHeader* dgn_new_font_table_header(dgn::DgnFile* file) {
  return Identified(file, new (std::nothrow) dgn::DgnFontTableHeader(file));
}
dgn::DgnTableHeader* dgn_new_line_style_name_table_header(dgn::DgnFile* file) {
  return Identified(file, new (std::nothrow) dgn::DgnLineStyleTableHeader(file, dgn::kTableLineStyleNames));
}
dgn::DgnTableHeader* dgn_new_line_style_table_header(dgn::DgnFile* file) {
  return Identified(file, new (std::nothrow) dgn::DgnLineStyleTableHeader(file, dgn::kTableLineStyles));
}
