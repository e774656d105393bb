// A filter built only for the engine's tests: it takes sources that begin with "LUMENTEXT" and loads
// each further line as a named text area of one 2D block, 100 units apart down the page. Registered
// into each test's own registry under the filters key as KvFilterLumenText ("*.ltx").
#include <string>
#include <vector>

#include "com/activation.h"
#include "com/registry_value.h"
#include "com/server_module.h"
#include "interfaces/kv_blocks.h"
#include "kv_filter_object.h"

namespace lumen {
namespace {

constexpr CLSID kTextFilterClsid = MakeGuid("{A51E7C3B-2D94-4E6F-8B01-9C4D7E2A5F16}");
constexpr char kFilterKey[] = "Software\\Kelvanto\\KvFilters\\KvFilterLumenText";

class KvFilterLumenText final : public KvFilterObject<KvFilterLumenText> {
 public:
  HRESULT RecogniseFormat(IStream* stream, LONG* docType, std::string* format) {
    lines_.clear();
    std::string all;
    char buffer[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0 && all.size() < (1 << 20))
      all.append(buffer, got);
    if (all.rfind("LUMENTEXT", 0) != 0) return E_FAIL;
    size_t start = all.find('\n');
    while (start != std::string::npos && start + 1 < all.size()) {
      size_t end = all.find('\n', start + 1);
      std::string line = all.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines_.push_back(line);
      start = end;
    }
    *docType = kv::Vector_2D;
    *format = "Lumen Text";
    return S_OK;
  }
  void PutCreationDefaults(IKvNode* node) {
    Put(node, kv::kNodeID, Variant("Sheet 1"));
    Put(node, kv::kLoaded, Variant(false), kv::kAttributeDefault);
  }
  HRESULT LoadNode(IKvNode* node) {
    ComPtr<IKvBlockRefs> list;
    if (FAILED(CreateInstanceByProgID(kv::kBlockRefsProgId, CLSCTX_INPROC_SERVER, &list)) || !list) return E_FAIL;
    ComPtr<IDispatch> child;
    Variant index("");
    Variant type(static_cast<int16_t>(kv::kChild2DBlock));
    node->CreateChild(index, type, VARIANT_FALSE, nullptr, child.put());
    ComPtr<IKvBlock2D> block;
    if (!child || FAILED(child->QueryInterface(IKvBlock2D::kIid, block.put_void())) || !block) return E_FAIL;
    list->AddBlock(child.get());
    for (size_t i = 0; i < lines_.size(); ++i) {
      Bstr name(lines_[i]);
      const double top = 100.0 * static_cast<double>(i);
      block->AddNamedArea(0, top, 1000, top + 80, 0, 0, 0, 0, 0, name.get());
    }
    block->End();
    Put(node, kv::kBlockRefs, Variant(static_cast<IDispatch*>(list.get())));
    Put(node, kv::kLoaded, Variant(true));
    return S_OK;
  }

 private:
  std::vector<std::string> lines_;
};

const ServerClass kClasses[] = {{.clsid = kTextFilterClsid,
                                 .progId = "LumenTest.KvFilterLumenText.1",
                                 .versionIndependentProgId = "LumenTest.KvFilterLumenText",
                                 .description = "KvFilterLumenText Class",
                                 .getClassObject = &ClassFactory<KvFilterLumenText>::GetClassObject}};
const ServerModule kModule(kClasses);

}  // namespace
}  // namespace lumen

LUMEN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return lumen::kModule.GetClassObject(clsid, riid, object);
}
LUMEN_EXPORT HRESULT DllCanUnloadNow() { return lumen::ServerModule::CanUnloadNow(); }
LUMEN_EXPORT HRESULT DllRegisterServer() {
  if (HRESULT hr = lumen::kModule.RegisterClasses(); FAILED(hr)) return hr;
  const std::pair<const char*, const char*> values[] = {{"ProgID", "LumenTest.KvFilterLumenText"},
                                                        {"Group", "Text"},
                                                        {"Format", "Lumen Text Format"},
                                                        {"Extension", "*.ltx"},
                                                        {"Version", "1.0.0.0"}};
  for (const auto& [name, value] : values)
    if (!lumen::RegWriteString(HKEY_LOCAL_MACHINE, lumen::kFilterKey, name, value)) return SELFREG_E_CLASS;
  return S_OK;
}
LUMEN_EXPORT HRESULT DllUnregisterServer() {
  lumen::RegRemoveTree(HKEY_LOCAL_MACHINE, lumen::kFilterKey);
  return lumen::kModule.UnregisterClasses();
}
