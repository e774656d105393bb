// DgnFile: the open file, owner of its elements. It holds the id index, the next element id, the
// model headers and the unit values elements convert their coordinates with, and builds elements
// from records through the element factory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/dgn_element.h"
#include "core/dgn_id_index.h"
#include "core/dgn_kept_entries.h"
#include "core/dgn_type_index.h"

class CfbStorageStack;

namespace dgn {

// Where a model's header record starts in its model stream.
inline constexpr uint32_t kModelRecordOffset = 4096;

class DgnByteBuffer;
class DgnDesignFileHeader;
class DgnFont;
class DgnFontTable;
class DgnGroupData;
class DgnLevelEntry;
class DgnLineStyleNameEntry;
class DgnModelHeader;
struct DgnRangeBlock;
class DgnTableHeader;
class DgnView;
class DgnString;
class DgnZStream;

class DgnFile : public DgnElement {
 public:
  DgnFile();
  ~DgnFile() override;

  int GetNodeKind() const override { return kFileNode; }
  // Elements join the file's list without becoming components.
  bool AddChild(DgnNode* node) override { return DgnNode::AddChild(node); }

  // The element factory: builds the element of the record's class (`is_3d` decides the dimension of
  // records without the GRAPHICS flag) and reads it. Null for a deleted record, and for a record
  // refused as damaged: shorter than its header, longer than `available`, or with its linkages
  // outside it.
  DgnElement* NewElement(const uint8_t* record, uint32_t available, bool is_3d, DgnElement** out = nullptr);
  // The same for a V7 record.
  DgnElement* NewElementV7(const uint8_t* record, uint32_t available, DgnElement** out = nullptr);

  // Enters an element read in the id index and advances the next element id past it.
  void RegisterElement(DgnElement* element);
  DgnElement* FindElement(uint64_t id) const;
  // Drops an element being destroyed from the index and the model headers.
  void ForgetElement(const DgnElement* element);
  uint64_t NewElementId() { return next_element_id_++; }
  uint64_t GetNextElementId() const { return next_element_id_; }
  DgnIdIndex& GetIdIndex() { return id_index_; }
  uint32_t GetElementsRead() const { return elements_read_; }

  bool IsV8() const { return v8_; }
  void SetV8(bool v8) { v8_ = v8; }
  bool Is3D() const { return is_3d_; }
  void Set3D(bool is_3d) { is_3d_ = is_3d; }
  int32_t GetCurrentModel() const { return current_model_; }
  void SetCurrentModel(int32_t model) { current_model_ = model; }

  using DgnElement::GetLevel;
  using DgnElement::GetModelFields;
  using DgnElement::GetStorageScale;
  // Levels: the level index holds the level entries by level number (below 0x100000).
  DgnLevelEntry* GetLevel(uint32_t number) const;
  // Stores an entry under its number; numbers that are negative or 0x100000 and above are refused.
  bool SetLevelEntry(int64_t number, DgnLevelEntry* entry);
  // Empties the slot of a number when it holds the entry.
  void ForgetLevelEntry(int64_t number, const DgnLevelEntry* entry);
  // The first number from 1 without an entry.
  int32_t FindFreeLevelNumber();
  // The next entry at or after *position; the position moves past it.
  DgnLevelEntry* NextLevel(int32_t* position) const;
  // Fills the level index from the level table's entries, and the levels of every reference
  // attachment from the level table that names the attachment.
  void BuildLevelIndex();
  // The entry of a level in the table of the reference attachment of element id `attachment`.
  DgnLevelEntry* GetAttachmentLevel(uint64_t attachment, uint32_t number) const;
  // While a reference attachment of `master` draws this file's elements, their levels are those of
  // the master's table of that attachment where it has them, the file's own elsewhere. Scopes nest.
  void PushLevelScope(const DgnFile* master, uint64_t attachment);
  void PopLevelScope();

  // Tables: the first table header of a kind, and the headers of levels, fonts, line style names and
  // line style definitions, created when missing (null for another kind without a header).
  DgnTableHeader* FindTableHeader(uint32_t kind) const;
  DgnTableHeader* GetTableHeader(uint32_t kind);
  DgnTableHeader* GetLevelTable() { return GetTableHeader(1); }
  DgnTableHeader* GetFontTableHeader() { return GetTableHeader(2); }
  DgnTableHeader* GetLineStyleNameTable() { return GetTableHeader(7); }
  DgnTableHeader* GetLineStyleDefinitionTable() { return GetTableHeader(8); }
  DgnLineStyleNameEntry* FindLineStyle(int32_t number);
  // The standard names of styles 0 to 7 and of BYCELL and BYLEVEL, else the entry's name.
  std::u16string GetLineStyleName(int32_t number);

  // Fonts: numbers and names from the font table entries, then the font resource; the font of a
  // number from the file's font table, with one use the caller releases (fonts/dgn_font_table.cpp).
  int32_t FindFontNumber(const char* name);
  bool GetFontName(int32_t number, DgnString* out);
  DgnFont* GetFont(int32_t number);
  DgnFont* GetSubstituteFont(int32_t number);
  DgnFontTable* GetFontTable();

  // The design file header and colour table registered by the first of each read.
  DgnDesignFileHeader* GetDesignFileHeader() const { return design_file_header_; }
  void RegisterDesignFileHeader(DgnDesignFileHeader* header) { design_file_header_ = header; }
  int32_t GetActiveModel() const;
  // 256 entries of red, green and blue, or null.
  const uint8_t* GetColorTable() const;
  void RegisterColorTable(DgnGroupData* table) { color_table_ = table; }

  // Views: the first valid view of a model with a view number, and the first view with a number met
  // descending into components.
  DgnView* GetView(int32_t model, int32_t view_number) const;
  DgnView* FindView(int32_t view_number) const;
  DgnModelHeader* GetModelHeader(int32_t model) const;
  void SetModelHeader(int32_t model, DgnModelHeader* header);
  const uint8_t* GetModelFields(int32_t model) const;
  bool IsModel3D(int32_t model) const;
  double GetStorageScale(int32_t model) const;
  // Internal units per master unit.
  double GetModelValue(int32_t model) const;
  DgnPoint3 GetGlobalOrigin(int32_t model) const;
  void SetUnitValues(int32_t a, int32_t b, int32_t c) { unit_a_ = a, unit_b_ = b, unit_c_ = c; }
  int32_t GetUnitA() const { return unit_a_; }
  // Two characters each.
  void SetUnitLabels(const char* master, const char* sub);
  const char* GetMasterUnitLabel() const { return master_label_; }
  // A model's master unit label: string linkage 19 of its header, at most 3 characters; without a
  // header, the file's label in a file that is not V8; else empty. `out` holds 4 bytes.
  void GetMasterUnitLabel(int32_t model, char out[4]) const;
  // The range of what a model draws: every element not hidden, outside the non-model list, of the
  // model; the block's valid flag is 0 when nothing was drawn.
  void GetModelRange(int32_t model, DgnRangeBlock* out);
  const char* GetSubUnitLabel() const { return sub_label_; }
  void SetDefaultOrigin(DgnPoint3 origin) { default_origin_ = origin; }

  static constexpr int32_t kMaxModels = 1024;
  int32_t GetModelCount() const;
  // The first model header at or after *position; the position moves past it.
  DgnModelHeader* NextModel(int32_t* position) const;
  // String linkage 1 (2) of the model's header, at most 256 characters; empty without a header.
  void GetModelName(int32_t model, DgnString* out) const;
  void GetModelDescription(int32_t model, DgnString* out) const;
  int32_t FindModelByName(const char* name) const;

  // Reads a V8 design file's storages and streams from an open storage stack; false when its
  // header stream is missing, does not inflate or is too short to hold its fields.
  bool ReadV8Storage(CfbStorageStack* stack);
  // Reads a V7 design file (a flat run of element records) whole; false when it cannot be read or
  // does not begin with a design file header. A file cut inside a record keeps the records before
  // the cut and counts one damaged stream.
  bool ReadV7File(const char16_t* path);
  bool ReadV7Data(const uint8_t* data, size_t size);
  // The bytes a V7 read walks: [at, at + count) of the data, or null past its end. Asked for in
  // order, never before the bytes asked for last.
  using V7Bytes = std::function<const uint8_t*(uint64_t at, uint32_t count)>;
  bool IsLoaded() const { return loaded_; }
  bool IsFailed() const { return failed_; }
  // Element streams that ended early or were damaged: their last records are lost.
  uint32_t GetDamagedStreams() const { return damaged_streams_; }
  // The storages and streams the toolkit does not read, kept to be written back unchanged; false when
  // some could not be kept (too large or unreadable), which a save refuses rather than drop them.
  bool KeptEveryEntry() const { return kept_every_entry_; }
  const std::vector<DgnKeptEntry>& GetKeptEntries() const { return kept_; }
  const DgnByteBuffer* GetHeaderBuffer() const { return header_.get(); }
  const DgnByteBuffer* GetModelBuffer(int32_t model) const;
  uint32_t GetHeaderValue312() const { return value_312_; }
  uint32_t GetHeaderValue332() const { return value_332_; }
  void SetHeaderValue332(uint32_t value) { value_332_ = value; }

  // Writes the file as a V8 design file; false when the file was not read whole or any step of the
  // write fails.
  bool SaveAs(const char16_t* path);
  uint32_t GetElementsWritten() const { return elements_written_; }

  // Where the factory places the elements it reads; null when it could not be made (the heap serves).
  DgnElementArena* GetArena() const { return arena_; }

  void AddRef() { ++use_count_; }
  // Drops one user; the last one destroys the file. Answers the users left.
  int32_t Close();

 private:
  void ReadElementStreams(CfbStorageStack* stack, const char* storage, int32_t list, bool is_3d);
  void ReadModels(CfbStorageStack* stack);
  template <size_t N>
  void KeepUnknownEntries(CfbStorageStack* stack, const char* const (&known)[N], std::vector<DgnKeptEntry>* out);
  void ReadModel(CfbStorageStack* stack, const std::string& name, int32_t model);
  bool WriteV8Storage(CfbStorageStack* stack);
  // The V8 header, "Dgn~S" and "Dgn~Mf" buffers and model 0 of a file read from V7.
  void SeedV7(bool is_3d);
  // SummaryInformation of a file read from V7, made by the property-set writer.
  bool WriteV7Summary(CfbStorageStack* stack);
  bool ReadV7Records(const V7Bytes& bytes);
  void FinishV7Read();
  bool WriteElementList(CfbStorageStack* stack, DgnZStream& zstream, int32_t list, int32_t model);
  bool WriteModel(CfbStorageStack* stack, DgnZStream& zstream, int32_t model, DgnModelHeader* header);


  DgnIdIndex id_index_;
  // Whether a record read announced components: without one the grouping pass has nothing to do.
  bool components_announced_ = false;
  // Views and table headers in list order, for the look-ups above.
  mutable DgnTypeIndex type_index_;
  uint64_t next_element_id_ = 100;
  uint32_t elements_read_ = 0;
  int32_t current_model_ = 0;
  bool v8_ = true;
  bool is_3d_ = false;
  int32_t unit_a_ = 10000, unit_b_ = 10000, unit_c_ = 1;
  DgnPoint3 default_origin_{0, 0, 0};
  char master_label_[3] = {0, 0, 0}, sub_label_[3] = {0, 0, 0};
  DgnTableHeader* FindOwnLevelTable() const;
  void IndexAttachmentLevels(const DgnTableHeader* own);
  std::vector<DgnLevelEntry*> levels_;
  std::map<std::pair<uint64_t, uint32_t>, DgnLevelEntry*> attachment_levels_;
  std::map<const DgnLevelEntry*, std::pair<uint64_t, uint32_t>> attachment_level_keys_;
  std::vector<std::pair<const DgnFile*, uint64_t>> level_scopes_;
  std::map<uint32_t, DgnTableHeader*> table_headers_;
  DgnDesignFileHeader* design_file_header_ = nullptr;
  DgnGroupData* color_table_ = nullptr;
  std::map<int32_t, DgnModelHeader*> model_headers_;
  std::map<int32_t, std::unique_ptr<DgnByteBuffer>> model_buffers_;
  std::unique_ptr<DgnByteBuffer> header_, s_, mf_, summary_, document_summary_, index_;
  std::unique_ptr<DgnZStream> zstream_;
  uint32_t value_312_ = 0, value_332_ = 0;
  uint32_t damaged_streams_ = 0;
  std::vector<DgnKeptEntry> kept_;
  std::map<int32_t, std::vector<DgnKeptEntry>> model_kept_;
  // Entries of the element storages beside their "$n" streams, by model (-1: non-model) and list.
  std::map<std::pair<int32_t, int32_t>, std::vector<DgnKeptEntry>> storage_kept_;
  std::vector<DgnKeptEntry> index_kept_;
  DgnKeepBudget keep_budget_;
  bool kept_every_entry_ = true;
  uint32_t elements_written_ = 0;
  int32_t use_count_ = 1;
  DgnElementArena* arena_ = nullptr;
  DgnFontTable* font_table_ = nullptr;
  bool failed_ = true;
  bool loaded_ = false;
};

}  // namespace dgn

namespace dgn {
// The grouping pass: each header's announced components become its child list, closed by an end
// marker; the order of the elements stays.
void dgn_group_complex_elements(DgnFile* file);
}  // namespace dgn

// Opens a V8 design file (a compound file); null when it cannot be read. The caller releases it with
// DgnFile::Close.
dgn::DgnFile* dgn_open_file_wide(const char16_t* path);
dgn::DgnFile* dgn_open_file(const char* ansi_path);

namespace dgn {

// The factory's class table: one key per class choice, the type plus 1000 for 3D.
struct DgnClassKey {
  uint16_t key;
  const char* kind;
};
const DgnClassKey* dgn_class_keys(size_t* count);
void dgn_delete_font_table(DgnFontTable* table);

}  // namespace dgn
