// GetNode of the SolidWorks filter: the node found or made under the contents, its display lists read
// by the reader of the document kind, then the summary information and the node attributes.
#include <cstdio>

#include "com/activation.h"
#include "display_lists.h"
#include "kernel/debug_output.h"
#include "kv_filter_solidworks.h"
#include "summary_properties.h"

namespace lumen {

using namespace solidworks;

namespace {

constexpr char kProgId[] = "Kestrel.KvFilterSolidWorks";

}  // namespace

void CKvFilterSolidWorks::PutCreationDefaults(IKvNode* node) {
  Put(node, kv::kNodeID, Variant(kv::kDefaultNodeName));
  Put(node, kv::kLoaded, Variant(false), kv::kAttributeDefault);
  Put(node, kv::kDefault, Variant(true), kv::kAttributeDefault);
  Put(node, kv::kDirectionY, Variant(true), kv::kAttributeDefault);
}

HRESULT CKvFilterSolidWorks::Fail(const std::string& why) {
  const std::string line = "Kestrel: " + StoragePath() + ": " + why + "\n";
  OutputDebugStringA(line.c_str());
  return ReportError(E_FAIL, CLSID_KvFilterSolidWorks, kProgId, why);
}

HRESULT CKvFilterSolidWorks::GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) {
  // A load that fires no progress event must not answer the abort of an earlier one.
  abort_ = VARIANT_FALSE;
  return KvFilterObject::GetNode(spec, load, nodeObject);
}

HRESULT CKvFilterSolidWorks::LoadNode(IKvNode* node) {
  node_ = ComPtr<IKvNode>(node);
  // The readers of the document kinds, each given the filter object.
  DisplayListReaders readers;
  readers.part = &CKvFilterSolidWorks::ReadPart;
  readers.assembly = &CKvFilterSolidWorks::ReadAssembly;
  readers.drawing = &CKvFilterSolidWorks::ReadDrawing;
  readers.context = this;
  DisplayListLoad result;
  const bool read = LoadDisplayLists(StoragePath(), readers, &result);
  if (result.opened) fileVersion_ = result.fileVersion;
  if (abort_) return E_ABORT;
  // The document's properties come from their own property sets, which a damaged display-list stream
  // does not touch: they are written also when the stream failed.
  PutSummaryInformation();
  if (!read) return Fail(result.failure);
  if (searchable_) Put(node_.get(), kv::kSearchAble, Variant(true), kv::kAttributeDefault);
  if (kind_ == 3) Put(node_.get(), kv::kOriginalScaling, Variant(1000.0));
  if (nodeTotal_ != 0) Put(contents_.get(), kv::kTotalNodes, Variant(static_cast<int32_t>(nodeTotal_)), kv::kAttributeDefault);
  Put(node_.get(), kv::kLoaded, Variant(true));
  return S_OK;
}

void CKvFilterSolidWorks::PutSummaryInformation() {
  ComPtr<IKvAttributes> set;
  if (FAILED(CreateInstanceByProgID(kv::kAttributeProgId, CLSCTX_ALL, &set)) || !set) return;
  if (CopySummaryProperties(root_.get(), set.get()) > 0)
    Put(document_.get(), kv::kSummaryInformation, Variant(static_cast<IDispatch*>(set.get())));
}

}  // namespace lumen
