// Table headers (type 96): one per table kind, the kind in the level field, the table's entries as
// its components. Each keeps its whole body: the component count, then whatever the record holds
// up to its linkages (a level table header's 92 bytes included).
#pragma once

#include "elements/dgn_body_element.h"

namespace dgn {

inline constexpr uint16_t kTypeTableEntry = 95;
inline constexpr uint16_t kTypeTableHeader = 96;
inline constexpr uint32_t kTableLevels = 1, kTableFonts = 2, kTableLineStyleNames = 7, kTableLineStyles = 8;

// The dump name of a table kind; "?" outside 0 to 10.
const char* TableKindName(uint32_t kind);

// A table header of any kind without a class of its own.
class DgnTableHeader : public DgnBodyElement {
 public:
  // `fields`: body bytes after the count that a new header of the kind has.
  DgnTableHeader(DgnFile* file, uint32_t kind, uint32_t fields = 0);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  void Dump(const DgnLineWriter& write) override;
  uint32_t GetComponentCount() const { return U32At(36); }

 protected:
  void AfterRead() override;
  virtual DgnTableHeader* NewOfKind(DgnFile* file) const;
  virtual void DumpFirstLine(const DgnLineWriter& write);
};

class DgnLevelTableHeader : public DgnTableHeader {
 public:
  // A new header has a 96-byte body; one read keeps what its record holds, at least the 32 bytes of
  // its fields.
  explicit DgnLevelTableHeader(DgnFile* file) : DgnTableHeader(file, kTableLevels, 92) { fields_ = 32; }
  uint16_t GetVersion() const { return U16At(40); }
  uint16_t GetTableFlags() const { return U16At(42); }
  uint64_t GetAttachmentId() const { return U64At(44); }
  uint64_t GetAttachmentLastModified() const { return U64At(60); }

 protected:
  DgnTableHeader* NewOfKind(DgnFile* file) const override { return new DgnLevelTableHeader(file); }
  void DumpFirstLine(const DgnLineWriter& write) override;
};

class DgnFontTableHeader : public DgnTableHeader {
 public:
  explicit DgnFontTableHeader(DgnFile* file) : DgnTableHeader(file, kTableFonts) {}

 protected:
  DgnTableHeader* NewOfKind(DgnFile* file) const override { return new DgnFontTableHeader(file); }
  void DumpFirstLine(const DgnLineWriter& write) override;
};

// The line style name (kind 7) and line style definition (kind 8) tables.
class DgnLineStyleTableHeader : public DgnTableHeader {
 public:
  DgnLineStyleTableHeader(DgnFile* file, uint32_t kind) : DgnTableHeader(file, kind, 4) {}
  uint16_t GetFirstValue() const { return U16At(40); }

 protected:
  DgnTableHeader* NewOfKind(DgnFile* file) const override { return new DgnLineStyleTableHeader(file, level_); }
  void DumpFirstLine(const DgnLineWriter& write) override;
};

}  // namespace dgn

// New empty headers of a file, with new element ids; null when memory runs out.
dgn::DgnTableHeader* dgn_new_level_table_header(dgn::DgnFile* file);
dgn::DgnTableHeader* dgn_new_font_table_header(dgn::DgnFile* file);
dgn::DgnTableHeader* dgn_new_line_style_name_table_header(dgn::DgnFile* file);
dgn::DgnTableHeader* dgn_new_line_style_table_header(dgn::DgnFile* file);
