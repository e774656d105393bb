#include "kv_filter_html.h"

#include "filter_module.h"
#include "html_reader.h"

extern const unsigned char kLinnetRegistryScript[];
extern const size_t kLinnetRegistryScript_size;

namespace lumen {

HRESULT KvFilterHTML::RecogniseFormat(IStream* stream, LONG* docType, std::string* format) {
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return E_FAIL;
  if (stat.pwcsName) CoTaskMemFree(stat.pwcsName);
  LARGE_INTEGER start{};
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return E_FAIL;
  if (!html::IsHtml(stream, stat.cbSize.QuadPart)) return E_FAIL;
  *docType = kv::HTML;
  *format = "HTML";
  return S_OK;
}

HRESULT KvFilterHTML::GetNode(VARIANT, VARIANT_BOOL, IDispatch** nodeObject) {
  if (nodeObject) *nodeObject = nullptr;
  return E_FAIL;
}

}  // namespace lumen

LUMEN_FILTER_MODULE(lumen::KvFilterHTML, "Linnet", "KvFilterHTML", lumen::CLSID_KvFilterHTML, lumen::LIBID_LINNETLib, kLinnetRegistryScript, kLinnetRegistryScript_size)
