// The raster references of a model (element type 90), met in the load's first walk: the image is
// opened as a nested engine document by the registered filters and its raster node is attached to
// the drawing's node, placed on the reference's rectangle.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "com/activation.h"
#include "dgn_raster_placement.h"
#include "dgn_reference_search.h"
#include "kv_filter_microstation_v8.h"

namespace lumen {
namespace {

// Raster documents open inside one another at most this deep; a path already being opened (the
// drawing itself, or a cycle) is not opened again.
constexpr size_t kMaxRasterNesting = 4;
thread_local std::set<std::string> t_opening;

// Closes a nested engine document when the scope ends.
struct NestedRasterDocument {
  ComPtr<IKvDocument> document;
  ~NestedRasterDocument() {
    if (document) document->Close();
  }
};

double NumberAttribute(IDispatch* object, const char* name, bool* present) {
  Variant value;
  *present = SUCCEEDED(GetNodeAttribute(object, name, &value)) && value.vt == VT_R8;
  return *present ? value.dblVal : 0.0;
}

// The default node of the nested document's contents.
ComPtr<IKvNode> DefaultNodeOf(IKvDocument* document) {
  ComPtr<IDispatch> contentsObject, nodeObject;
  ComPtr<IKvContents> contents;
  ComPtr<IKvNode> node;
  if (FAILED(document->GetChild(Variant(kv::kContentsName), nullptr, nullptr, contentsObject.put())) || !contentsObject ||
      FAILED(contentsObject->QueryInterface(IKvContents::kIid, contents.put_void())) || !contents ||
      FAILED(contents->GetNode(Variant(false), VARIANT_TRUE, nodeObject.put())) || !nodeObject)
    return node;
  nodeObject->QueryInterface(IKvNode::kIid, node.put_void());
  return node;
}

}  // namespace

bool KvFilterMicrostationV8::RasterOpenAllowed(const std::string& path) {
  return t_opening.size() < kMaxRasterNesting && !t_opening.count(path);
}

void KvFilterMicrostationV8::AttachRaster(dgn::DgnElement* element, IKvNode* node, IKvBlockRefs* refs) {
  auto* raster = dynamic_cast<dgn::DgnRasterReference*>(element);
  if (!raster) return;
  char text[260] = {};
  raster->GetText(dgn::kRasterPathNameKey, sizeof text, text);
  if (!*text) raster->GetText(dgn::kRasterFileNameKey, sizeof text, text);
  if (!*text) return;
  const ReferenceDecision& decision = DecideReference(text);
  if (decision.skip || !RasterOpenAllowed(decision.path)) return;
  const std::string path = decision.path;
  NestedRasterDocument nested;
  if (FAILED(CreateInstanceByProgID(kv::kDocumentProgId, CLSCTX_ALL, &nested.document)) || !nested.document) return;
  t_opening.insert(path);
  Variant source(path);
  const bool opened = SUCCEEDED(nested.document->Open(&source, filters_.get()));
  ComPtr<IKvNode> picture = opened ? DefaultNodeOf(nested.document.get()) : ComPtr<IKvNode>();
  t_opening.erase(path);
  if (!picture) return;
  bool present = false;
  const double rotation = NumberAttribute(picture.get(), kv::kInitialRotation, &present);
  ComPtr<IDispatch> blockObject;
  if (FAILED(picture->GetChild(Variant(int32_t{0}), nullptr, nullptr, blockObject.put())) || !blockObject) return;
  PlaceRasterNode(raster->GetPlacement(), picture.get(), blockObject.get(), rotation, path, node, refs);
}

void KvFilterMicrostationV8::PlaceRasterNode(const dgn::DgnRasterPlacement& at, IKvNode* picture, IDispatch* block,
                                             double rotation, const std::string& path, IKvNode* node,
                                             IKvBlockRefs* refs) {
  const RasterRect rect{std::trunc(at.origin.x * scale_), std::trunc(at.origin.y * scale_),
                        std::trunc((at.origin.x + at.width) * scale_), std::trunc((at.origin.y + at.height) * scale_)};
  PutNodeAttribute(block, kv::kBlockDefState, Variant(true), kv::kAttributeEngine);
  PutNodeAttribute(block, kv::kBlockSource, Variant(path), kv::kAttributeEngine);
  PutNodeAttribute(block, kv::kBlockName, Variant(FileTitle(path)), kv::kAttributeEngine);
  bool has_x = false, has_y = false;
  const double crop_x = NumberAttribute(block, kv::kCropMaxX, &has_x), crop_y = NumberAttribute(block, kv::kCropMaxY, &has_y);
  const double crop_w = has_x ? std::trunc(crop_x) + 1 : 0, crop_h = has_y ? std::trunc(crop_y) + 1 : 0;
  if (crop_w == 0 || crop_h == 0) return;
  Variant descriptor;
  if (FAILED(node->AddChild(Variant(rasterIndex_++), picture, VARIANT_FALSE, &descriptor)) || descriptor.vt != VT_DISPATCH ||
      !descriptor.pdispVal)
    return;
  node->TakeNode(picture);
  ComPtr<IKvBlockPlacement> placement;
  if (FAILED(descriptor.pdispVal->QueryInterface(IKvBlockPlacement::kIid, placement.put_void())) || !placement) return;
  PlaceRaster(placement.get(), rect, rotation, crop_w, crop_h);
  ComPtr<IKvRasterBlock> image;
  if (SUCCEEDED(block->QueryInterface(IKvRasterBlock::kIid, image.put_void())) && image) image->End();
  refs->AddBlock(block);
}

}  // namespace lumen
