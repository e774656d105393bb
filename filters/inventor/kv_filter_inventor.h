// KvFilterInventor, the filter of the module Tern: Inventor parts, assemblies and drawings (compound
// files holding an "RSeStorage" storage), read through the Inventor reader server by DISPID. A part
// becomes one 3D block of its first body's triangles, an assembly one 3D block per component occurrence
// in a block list, a drawing sheet the page of a nested DWF document the server writes.
//
// No Inventor reader exists on this system, so in the product the server cannot be created: loads fail
// with the server's HRESULT and leave an error object saying that Inventor files cannot be read here.
#pragma once

#include <string>
#include <vector>

#include "interfaces/kv_blocks.h"
#include "inventor_reader.h"
#include "kv_filter_object.h"

namespace lumen {

inline constexpr CLSID CLSID_KvFilterInventor = MakeGuid("{B68B8A2A-E473-4FAC-848C-81E9E8661438}");
inline constexpr GUID LIBID_TERNLib = MakeGuid("{5463F574-7830-4963-9C42-BED2642E040A}");

// What a load says when no reader server can be made.
inline constexpr char kInventorUnreadable[] =
    "Inventor files cannot be read here: no Inventor reader is installed on this system";

class KvFilterInventor final : public KvFilterObject<KvFilterInventor, IKvFilterEx> {
 public:
  enum class Kind { Unknown = -1, Drawing = 0, Part = 1, Assembly = 2 };
  static constexpr int kBatchTriangles = 199;
  static constexpr float kScale = 1000.0f;

  HRESULT OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters* filters) override;
  HRESULT GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) override;
  HRESULT GetNodeOf(IDispatch* contents, VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) override;

  // A plain stream is never an Inventor file.
  HRESULT RecogniseFormat(IStream*, LONG*, std::string*) { return E_FAIL; }
  // NodeID, Loaded, Default (for the default node only) and DirectionY of a node just made.
  void PutCreationDefaults(IKvNode* node);
  // The load of the kind of this document into the current node.
  HRESULT LoadNode(IKvNode* node);

  // "AutoDesk Inventor <version> <kind>", the version the major version below 12, the year from it on.
  std::string FormatText() const;

 private:
  HRESULT LoadPart();
  HRESULT BuildAssemblyBlocks();
  HRESULT LoadDrawingSheet(const std::u16string& path, const std::string& nodeName);
  void TessellateBody(IDispatch* body);
  HRESULT AddFacetTriangle(const float* vertices, const float* normals);

  // The reader server; when none can be made, its HRESULT with an error object that says so.
  HRESULT CreateServer(ComPtr<IDispatch>* server);
  // The server's document of the file at `path`.
  HRESULT OpenInServer(IDispatch* server, const std::u16string& path, ComPtr<IDispatch>* opened);
  void ReadVersion(IDispatch* document);
  HRESULT MakeOccurrenceBlock(IDispatch* occurrence, const std::string& name, IDispatch* colourSource,
                              IKvBlockRefs* list);
  HRESULT CreateSheetNodes(IDispatch* sheets);
  void PutSheetLimits(IDispatch* sheet);
  HRESULT AttachSheetPage(IDispatch* sheet);
  std::u16string SourcePath() const;

  ComPtr<IStorage> storage_;
  ComPtr<IKvFilters> filters_;
  ComPtr<IKvNode> node_;
  ComPtr<IKvBlock3D> block_;
  Kind kind_ = Kind::Unknown;
  std::string kindName_;
  LONG mode_ = 0;
  std::string nodeName_;
  LONG sheetCount_ = 0;
  bool firstSheetLoad_ = true;
  LONG blockCounter_ = 0;
  LONG majorVersion_ = 0;
  LONG minorVersion_ = 0;
  int pending_ = 0;
  std::vector<float> vertices_;  // kBatchTriangles x 9
  std::vector<float> normals_;
};

}  // namespace lumen
