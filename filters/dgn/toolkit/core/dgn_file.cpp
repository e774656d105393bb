#include "core/dgn_file.h"

#include "elements/dgn_model_header.h"

namespace dgn {

DgnFile::DgnFile() : DgnElement(nullptr) { list_ = kListFile; }

DgnFile::~DgnFile() {
  // The elements go while the index and the model headers they are forgotten from still exist.
  DestroyChildren();
}

void DgnFile::RegisterElement(DgnElement* element) {
  uint64_t id = 0;
  element->GetId(&id);
  id_index_.Set(static_cast<uint32_t>(id & DgnIdIndex::kKeyMask), element);
  if ((next_element_id_ >> 32) == 0 && (id & 0xFFFFFFFF) >= next_element_id_) next_element_id_ = id + 1;
}

DgnElement* DgnFile::FindElement(uint64_t id) const {
  DgnElement* entry = id_index_.Get(static_cast<uint32_t>(id & DgnIdIndex::kKeyMask));
  uint64_t found = 0;
  if (entry && *entry->GetId(&found) == id) return entry;
  for (DgnNode* node = GetNext(); node && node != GetEndMarker(); node = node->GetNext()) {
    auto* element = node->GetNodeKind() == kElementNode ? static_cast<DgnElement*>(node) : nullptr;
    if (element && *element->GetId(&found) == id) return element;
  }
  return nullptr;
}

void DgnFile::ForgetElement(const DgnElement* element) {
  uint64_t id = 0;
  element->GetId(&id);
  id_index_.Forget(static_cast<uint32_t>(id & DgnIdIndex::kKeyMask), element);
  for (auto it = model_headers_.begin(); it != model_headers_.end(); ++it) {
    if (it->second == element) {
      model_headers_.erase(it);
      break;
    }
  }
}

DgnModelHeader* DgnFile::GetModelHeader(int32_t model) const {
  auto it = model_headers_.find(model);
  return it == model_headers_.end() ? nullptr : it->second;
}

void DgnFile::SetModelHeader(int32_t model, DgnModelHeader* header) { model_headers_[model] = header; }

const uint8_t* DgnFile::GetModelFields(int32_t model) const {
  DgnModelHeader* header = GetModelHeader(model);
  return header ? header->GetBody() : nullptr;
}

bool DgnFile::IsModel3D(int32_t model) const {
  DgnModelHeader* header = GetModelHeader(model);
  return header ? header->Is3D() : is_3d_;
}

double DgnFile::GetStorageScale(int32_t model) const {
  DgnModelHeader* h = GetModelHeader(model);
  if (!h || h->GetStorageDivisor() == 0) return double(unit_c_) * unit_b_;
  return h->GetStorageNumerator() * h->GetUorScale() / h->GetStorageDivisor();
}

double DgnFile::GetModelValue(int32_t model) const {
  DgnModelHeader* h = GetModelHeader(model);
  if (!h || h->GetStorageDivisor() == 0 || h->GetMasterNumerator() == 0) return double(unit_c_) * unit_b_;
  return h->GetStorageNumerator() * h->GetUorScale() * h->GetMasterDivisor() / h->GetStorageDivisor() /
         h->GetMasterNumerator();
}

DgnPoint3 DgnFile::GetGlobalOrigin(int32_t model) const {
  DgnModelHeader* header = GetModelHeader(model);
  return header ? header->GetOrigin() : default_origin_;
}

}  // namespace dgn
