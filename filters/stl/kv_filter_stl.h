// KvFilterSTL, the filter of the module Gannet: stereolithography files, ASCII or binary, become one
// 3D block of triangles ("Part") under the document's single node, with coordinates multiplied by
// 1000 and sent in batches of at most 199 triangles.
#pragma once

#include <vector>

#include "interfaces/kv_blocks.h"
#include "kv_filter_object.h"
#include "stl_reader.h"

namespace lumen {

inline constexpr CLSID CLSID_KvFilterSTL = MakeGuid("{0B5055EF-EDC9-11D3-BFAF-00A0C9442C18}");
inline constexpr GUID LIBID_GANNETLib = MakeGuid("{0B5055E2-EDC9-11D3-BFAF-00A0C9442C18}");

class KvFilterSTL final : public KvFilterObject<KvFilterSTL>, private stl::StlSink {
 public:
  static constexpr int kBatchTriangles = 199;
  static constexpr float kScale = 1000.0f;

  HRESULT RecogniseFormat(IStream* stream, LONG* docType, std::string* format);
  void PutCreationDefaults(IKvNode* node);
  HRESULT LoadNode(IKvNode* node);

  stl::StlKind Kind() const { return format_.kind; }

 private:
  HRESULT Triangle(const float vertices[9], const float normal[3]) override;
  bool Progress(LONG percent) override;
  void Expect(uint32_t triangles) override;
  HRESULT SendPending();

  stl::StlFormat format_;
  ComPtr<IKvBlock3D> block_;
  int pending_ = 0;
  std::vector<float> vertices_;  // kBatchTriangles x 9
  std::vector<float> normals_;
};

}  // namespace lumen
