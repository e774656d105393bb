// The assembly reader of the SolidWorks filter: the display-list header, then one placed 3D block per
// component that has a part tessellation, named from its component data and listed in BlockRefs.
#include <string>

#include "com/activation.h"
#include "display_list_header.h"
#include "kv_filter_solidworks.h"
#include "strip_output.h"
#include "tessellation_data.h"

namespace lumen {

using namespace solidworks;

std::string ComponentBlockName(const moViewerComponentData_c& component, size_t index) {
  if (!component.name_.empty()) {
    std::string name = component.name_;
    if (const size_t at = name.rfind('@'); at != std::string::npos) name.resize(at);
    const size_t slash = name.rfind('/');
    return slash != std::string::npos && slash >= 1 ? name.substr(slash + 1) : name;
  }
  if (!component.thirdName_.empty()) return component.thirdName_;
  return "Part" + std::to_string(index);
}

bool CKvFilterSolidWorks::DrawComponent(const uoTempAssemblySHDData_c& record, size_t index, IKvBlockRefs* list) {
  ComPtr<IKvBlock3D> block = CreateBlock(Variant(static_cast<int32_t>(index)));
  if (!block) return false;
  Put(block.get(), kv::kBlockDefState, Variant(true));
  Put(block.get(), kv::kBlockName, Variant(ComponentBlockName(record.component_, index)));
  list->AddBlock(block.get());
  const moVisualProperties_c* colour = record.component_.visual_ ? record.component_.visual_ : record.part_->visual_;
  for (ArchiveObject* element : record.part_->elements_) {
    if (colour) SetBlockColour(block.get(), colour);
    if (!element || !element->IsKindOf(&uoTempBodyTessData_c::kClass)) continue;
    for (ArchiveObject* face : static_cast<uoTempBodyTessData_c*>(element)->elements_)
      if (face) SendFace(block.get(), *static_cast<uoTempFaceTessData_c*>(face), &record.component_.placement_);
  }
  block->End();
  return true;
}

void CKvFilterSolidWorks::ReadAssembly(ArchiveReader& ar, void* context) {
  auto* filter = static_cast<CKvFilterSolidWorks*>(context);
  ComPtr<IKvBlockRefs> list;
  if (FAILED(CreateInstanceByProgID(kv::kBlockRefsProgId, CLSCTX_ALL, &list)) || !list) return;
  const DisplayListHeader header = ReadDisplayListHeader(ar);
  if (!header.displayed || !header.tessellated) return;
  uoTempAssemblySHDDataArray_c records;
  records.Serialize(ar);
  filter->ReportProgress(50);
  const size_t count = records.elements_.size();
  for (size_t s = 0; s < count; ++s) {
    if (filter->ReportProgress(static_cast<LONG>(s * 50 / count + 50))) return;
    ArchiveObject* element = records.elements_[s];
    if (!element || !element->IsKindOf(&uoTempAssemblySHDData_c::kClass)) continue;
    const auto& record = *static_cast<uoTempAssemblySHDData_c*>(element);
    if (!record.part_) continue;
    if (!filter->DrawComponent(record, s, list.get())) return;
  }
  Put(filter->node_.get(), kv::kBlockRefs, Variant(static_cast<IDispatch*>(list.get())));
}

}  // namespace lumen
