// KvFilterHTML, the filter of the module Linnet: it only recognises HTML documents. OpenDocument marks
// the document as HTML and gives it a contents node; GetNode yields no node, so the engine shows such
// documents by its own means.
#pragma once

#include "kv_filter_object.h"

namespace lumen {

inline constexpr CLSID CLSID_KvFilterHTML = MakeGuid("{1228A7F1-7589-11D3-BFAB-00A0C9442C18}");
inline constexpr GUID LIBID_LINNETLib = MakeGuid("{1228A7E4-7589-11D3-BFAB-00A0C9442C18}");

class KvFilterHTML final : public KvFilterObject<KvFilterHTML> {
 public:
  static constexpr bool kPutsTotalNodes = false;

  HRESULT RecogniseFormat(IStream* stream, LONG* docType, std::string* format);
  void PutCreationDefaults(IKvNode*) {}
  HRESULT LoadNode(IKvNode*) { return E_FAIL; }

  HRESULT GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) override;
};

}  // namespace lumen
