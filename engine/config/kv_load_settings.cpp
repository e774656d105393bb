// KvConfigCom: the load settings the engine hands its filters, kept by number as the control sets
// them.
#include <map>
#include <string>

#include "component_module.h"
#include "interfaces/load_settings.h"
#include "oleauto/bstr.h"
#include "oleauto/dispatch_table.h"

namespace lumen::engine {
namespace {

// Settings beyond this count are refused, so that a runaway caller cannot grow the store without end.
constexpr size_t kMaxSettings = 4096;

class KvLoadSettings final : public ComObject<NoDispatchMembers<IKvLoadSettings>> {
 public:
  HRESULT SetLongValue(LONG setting, LONG value) override {
    if (!longs_.count(setting) && longs_.size() >= kMaxSettings) return E_OUTOFMEMORY;
    longs_[setting] = value;
    return S_OK;
  }
  HRESULT SetStringValue(LONG setting, BSTR value) override {
    if (!strings_.count(setting) && strings_.size() >= kMaxSettings) return E_OUTOFMEMORY;
    strings_[setting] = Utf8FromBstr(value);
    return S_OK;
  }

 private:
  std::map<LONG, LONG> longs_;
  std::map<LONG, std::string> strings_;
};

HRESULT CreateLoadSettings(REFIID riid, void** object) { return CreateComInstance<KvLoadSettings>(riid, object); }

}  // namespace
}  // namespace lumen::engine

LUMEN_ENGINE_COMPONENT_MODULE(::lumen::engine::CreateLoadSettings,
                              ::lumen::MakeGuid("{7C2E4A96-3D1B-4E58-9F72-8A5C1B6D4E03}"), "KvConfigCom.KvLoadSettings.1", kKvLoadSettingsProgId,
                              "KvLoadSettings Class")
