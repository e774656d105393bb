// DgnFile: the open file, owner of its elements. It holds the id index, the next element id, the
// model headers and the unit values elements convert their coordinates with, and builds elements
// from records through the element factory.
#pragma once

#include <cstdint>
#include <map>

#include "core/dgn_element.h"
#include "core/dgn_id_index.h"

namespace dgn {

class DgnModelHeader;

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

  // Level entries are not indexed by this file object: every level answers null.
  DgnElement* GetLevel(uint32_t) const { return nullptr; }
  DgnModelHeader* GetModelHeader(int32_t model) const;
  void SetModelHeader(int32_t model, DgnModelHeader* header);
  const uint8_t* GetModelFields(int32_t model) const;
  bool IsModel3D(int32_t model) const;
  double GetStorageScale(int32_t model) const;
  // Internal units per master unit.
  double GetModelValue(int32_t model) const;
  DgnPoint3 GetGlobalOrigin(int32_t model) const;
  void SetUnitValues(int32_t a, int32_t b, int32_t c) { unit_a_ = a, unit_b_ = b, unit_c_ = c; }

 private:

  DgnIdIndex id_index_;
  uint64_t next_element_id_ = 100;
  uint32_t elements_read_ = 0;
  int32_t current_model_ = 0;
  bool v8_ = true;
  bool is_3d_ = false;
  int32_t unit_a_ = 10000, unit_b_ = 10000, unit_c_ = 1;
  DgnPoint3 default_origin_{0, 0, 0};
  std::map<int32_t, DgnModelHeader*> model_headers_;
};

// The factory's class table: one key per class choice, the type plus 1000 for 3D.
struct DgnClassKey {
  uint16_t key;
  const char* kind;
};
const DgnClassKey* dgn_class_keys(size_t* count);

}  // namespace dgn
