// The part reader of the SolidWorks filter: the display-list header, then the part's tessellation as
// one shaded 3D block on the current node, face by face in the part's colours.
#include <string>

#include "display_list_header.h"
#include "kernel/debug_output.h"
#include "kv_filter_solidworks.h"
#include "strip_output.h"
#include "tessellation_data.h"

namespace lumen {

using namespace solidworks;

bool CKvFilterSolidWorks::ReportProgress(LONG percent) {
  abort_ = VARIANT_FALSE;
  events_.Fire_Progress(percent, &abort_);
  return abort_ != VARIANT_FALSE;
}

ComPtr<IKvBlock3D> CKvFilterSolidWorks::CreateBlock(const Variant& index) {
  ComPtr<IKvBlock3D> block;
  CreateBlockChild(node_.get(), index, kv::kChild3DBlock, &block);
  return block;
}

void CKvFilterSolidWorks::SendFace(IKvBlock3D* block, const uoTempFaceTessData_c& face, const mgXform_c* placement) {
  if (face.visual_) SetBlockColour(block, face.visual_);
  if (SendFaceStrips(block, face.tessellation_, placement)) return;
  const std::string line = "Kestrel: " + StoragePath() + ": a face whose strips claim more vertices than it holds is skipped\n";
  OutputDebugStringA(line.c_str());
}

void CKvFilterSolidWorks::ReadPart(ArchiveReader& ar, void* context) {
  auto* filter = static_cast<CKvFilterSolidWorks*>(context);
  const DisplayListHeader header = ReadDisplayListHeader(ar);
  if (!header.displayed || !header.tessellated) return;
  uoTempPartTessData_c part;
  part.Serialize(ar);
  ComPtr<IKvBlock3D> block = filter->CreateBlock(Variant(std::string()));
  if (!block) return;
  filter->ReportProgress(50);
  for (ArchiveObject* element : part.elements_) {
    if (!element || !element->IsKindOf(&uoTempBodyTessData_c::kClass)) continue;
    const auto& body = *static_cast<uoTempBodyTessData_c*>(element);
    const LONG faces = static_cast<LONG>(body.elements_.size());
    for (LONG t = 0; t < faces; ++t) {
      if (filter->ReportProgress(t * 50 / faces + 50)) {
        // An aborted part is ended as far as it was read, so that the engine holds no open block.
        block->End();
        return;
      }
      if (header.visual) SetBlockColour(block.get(), header.visual);
      ArchiveObject* face = body.elements_[static_cast<size_t>(t)];
      if (face) filter->SendFace(block.get(), *static_cast<uoTempFaceTessData_c*>(face), nullptr);
    }
  }
  block->End();
}

}  // namespace lumen
