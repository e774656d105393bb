/*
 * Turns a recognised stereolithography stream into one 3D block under a node. RecogniseFormat
 * stores the kind and size in format_, and LoadNode later builds a reader from it, so recognition
 * has to come first. While the reader runs it calls back Expect, Triangle and Progress on this
 * same object. Triangles with a normal gather in vertices_ and normals_, counted by pending_, and
 * SendPending passes them to block_ as one primitive.
 */
#include "kv_filter_stl.h"

#include "com/activation.h"
#include "filter_module.h"

extern const unsigned char kGannetRegistryScript[];
extern const size_t kGannetRegistryScript_size;

namespace lumen {

HRESULT KvFilterSTL::RecogniseFormat(IStream* stream, LONG* docType, std::string* format) {
  if (FAILED(stl::RecogniseStl(stream, &format_))) return E_FAIL;
  *docType = kv::Vector_3D;
  *format = format_.kind == stl::StlKind::Ascii ? "Stereolithography ASCII" : "Stereolithography Binary";
  return S_OK;
}

void KvFilterSTL::PutCreationDefaults(IKvNode* node) {
  Put(node, kv::kNodeID, Variant(kv::kDefaultNodeName));
  Put(node, kv::kLoaded, Variant(false), kv::kAttributeDefault);
  Put(node, kv::kDirectionY, Variant(true), kv::kAttributeDefault);
  Put(node, kv::kDefault, Variant(true));
}

HRESULT KvFilterSTL::Triangle(const float vertices[9], const float normal[3]) {
  if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0) {
    // Without a normal a triangle goes alone, ahead of the batch it was read among.
    float scaled[9];
    for (int i = 0; i < 9; ++i) scaled[i] = vertices[i] * kScale;
    return block_->AddPrimitiveF(kv::kModeTriangles, 3, scaled, nullptr);
  }
  // The arrays have room for exactly 199 triangles, so a full batch has to leave before the next
  // triangle is written.
  if (pending_ == kBatchTriangles)
    if (HRESULT hr = SendPending(); FAILED(hr)) return hr;
  float* v = vertices_.data() + pending_ * 9;
  float* n = normals_.data() + pending_ * 9;
  for (int i = 0; i < 9; ++i) v[i] = vertices[i] * kScale;
  // The facet's one normal is written three times, once for each of its vertices.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) n[k * 3 + i] = normal[i] * kScale;
  ++pending_;
  return S_OK;
}

HRESULT KvFilterSTL::SendPending() {
  if (pending_ == 0) return S_OK;
  HRESULT hr = block_->AddPrimitiveF(kv::kModeTriangles, pending_ * 3, vertices_.data(), normals_.data());
  // Cleared on failure too: the error ends the read, and the last SendPending in LoadNode then
  // finds nothing and does not send the batch twice.
  pending_ = 0;
  return hr;
}

bool KvFilterSTL::Progress(LONG percent) {
  events_.Fire_Progress(percent, &abort_);
  return abort_ != VARIANT_FALSE;
}

void KvFilterSTL::Expect(uint32_t triangles) {
  // The count fits the file, so the room asked for is bounded by the file's size.
  ComPtr<IKvBlock3DCapacity> capacity;
  // Reserving is optional: without the capacity interface, or with a count beyond a LONG, the load
  // goes on and no room is asked for.
  if (triangles <= uint32_t(INT32_MAX) && SUCCEEDED(block_->QueryInterface(IKvBlock3DCapacity::kIid, capacity.put_void())) &&
      capacity)
    capacity->ReserveTriangles(static_cast<LONG>(triangles), TRUE);
}

HRESULT KvFilterSTL::LoadNode(IKvNode* node) {
  abort_ = VARIANT_FALSE;
  ComPtr<IKvBlockRefs> list;
  if (FAILED(CreateInstanceByProgID(kv::kBlockRefsProgId,
                                    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                                    &list)) ||
      !list)
    return E_FAIL;
  ComPtr<IDispatch> child;
  if (FAILED(CreateBlockChild(node, Variant(""), kv::kChild3DBlock, &block_, &child))) return E_FAIL;
  Put(block_.get(), kv::kBlockDefState, Variant(true));
  Put(block_.get(), kv::kBlockName, Variant("Part"));
  list->AddBlock(child.get());

  pending_ = 0;
  try {
    vertices_.assign(kBatchTriangles * 9, 0.0f);
    normals_.assign(kBatchTriangles * 9, 0.0f);
  } catch (const std::bad_alloc&) {
    block_ = nullptr;
    return E_OUTOFMEMORY;
  }
  block_->SetColor(255, 0, 0);

  stl::StlReader reader(stream_.get(), format_, *this);
  HRESULT result = reader.Read();
  // What was read reaches the block in every case, also after an abort or a failure.
  HRESULT sent = SendPending();
  if (SUCCEEDED(result) && FAILED(sent)) result = sent;
  vertices_ = {};
  normals_ = {};

  if (SUCCEEDED(result)) {
    // Reached only when the read succeeded, so after an abort the node keeps Loaded false and a
    // later call can load it again.
    Put(node, kv::kBlockRefs, Variant(static_cast<IDispatch*>(list.get())));
    result = block_->End();
    Put(node, kv::kOriginalScaling, Variant(1000.0));
    Put(node, kv::kLoaded, Variant(true));
  }
  block_ = nullptr;
  return result;
}

}  // namespace lumen

LUMEN_FILTER_MODULE(lumen::KvFilterSTL, "Gannet", "KvFilterSTL", lumen::CLSID_KvFilterSTL, lumen::LIBID_GANNETLib, kGannetRegistryScript, kGannetRegistryScript_size)
