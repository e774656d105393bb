// CKvFilterSolidWorks, the filter of the module Kestrel: SolidWorks parts, assemblies and drawings,
// compound files whose header stream names "moHeader_c". OpenDocument describes the document (its
// kind by the file name, its release by the file version) and attaches the file's preview; GetNode
// loads a node from the file's display lists and copies the summary properties into the document.
#pragma once

#include <string>

#include "kv_filter_object.h"
#include "oleauto/error_info.h"

namespace lumen {

inline constexpr CLSID CLSID_KvFilterSolidWorks = MakeGuid("{8D3CA7CF-F4EF-11D3-BFAF-00A0C9442C18}");
inline constexpr GUID LIBID_KESTRELLib = MakeGuid("{8D3CA7C2-F4EF-11D3-BFAF-00A0C9442C18}");

class CKvFilterSolidWorks final
    : public KvFilterObject<CKvFilterSolidWorks, SupportErrorInfoImpl<IKvFilter>> {
 public:
  HRESULT OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters* filters) override;
  HRESULT GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) override;

  // The shape the framework's filter object asks for; the source of this filter is a storage, which
  // OpenDocument tests itself.
  HRESULT RecogniseFormat(IStream*, LONG*, std::string*) { return E_FAIL; }
  // NodeID "Default", Loaded FALSE, Default and DirectionY TRUE.
  void PutCreationDefaults(IKvNode* node);
  // Reads the display lists into the current node; the summary information and the node attributes
  // follow unless the load was aborted.
  HRESULT LoadNode(IKvNode* node);

  // Raised by the drawing reader.
  bool searchable_ = false;
  LONG nodeTotal_ = 0;

 private:
  HRESULT CheckHeader() const;
  std::string StoragePath() const;
  void PutSummaryInformation();
  HRESULT Fail(const std::string& why);

  ComPtr<IStorage> root_;
  ComPtr<IKvNode> node_;
  int kind_ = -1;
  uint32_t fileVersion_ = 0;
};

}  // namespace lumen
