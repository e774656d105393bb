#include "kv_engine.h"

#include <array>
#include <mutex>

#include "com/activation.h"
#include "com/class_factory.h"
#include "filter_registry.h"
#include "filter_setup_dlg.h"
#include "interfaces/engine.h"
#include "interfaces/load_settings.h"
#include "oleauto/bstr.h"
#include "oleauto/dispatch_table.h"

namespace lumen::engine {
namespace {

struct EngineSettings {
  std::string filterKey = kDefaultFilterSettingsKey;
  ComPtr<IDispatch> loadSettings;
};

EngineSettings& Settings() {
  static EngineSettings settings;
  return settings;
}

// The formats the converter writes: raster saves of pages drawn by the control, with the colour
// depths each takes (bit values 1, 4, 8 and 256 for 1, 4, 8 and 24 bits) and whether one file holds
// several pages; and vector exports of a page with its markups, and of markups alone.
struct SaveFormat {
  const char* identifier;
  const char* pattern;
  const char* name;
  const char* extension;
  LONG depths = 0;
  LONG multiPage = 0;
};
constexpr LONG kAllDepths = 1 | 4 | 8 | 256;
constexpr std::array<SaveFormat, 4> kSaveFormats = {{
    {"PNG", "*.png", "Portable Network Graphics (*.png)", "png", kAllDepths},
    {"BMP", "*.bmp", "Windows Bitmap (*.bmp)", "bmp", kAllDepths},
    {"TIFF", "*.tif", "Tagged Image File Format (*.tif)", "tif", kAllDepths, 1},
    {"JPEG", "*.jpg", "JPEG Image (*.jpg)", "jpg", 8 | 256},
}};
constexpr std::array<SaveFormat, 2> kExportFormats = {{
    {"PDF", "*.pdf", "Portable Document Format (*.pdf)", "pdf"},
    {"EMF", "*.emf", "Enhanced Metafile (*.emf)", "emf"},
}};

class KvEngine final : public ComObject<NoDispatchMembers<IKvEngine>> {
 public:
  HRESULT SetFilterKey(LONG, BSTR key) override {
    std::string text = Utf8FromBstr(key);
    if (text.empty()) return E_INVALIDARG;
    Settings().filterKey = text;
    return S_OK;
  }
  HRESULT Shutdown() override {
    Settings().loadSettings = nullptr;
    return S_OK;
  }
  HRESULT GetFilterCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(ListRegisteredFilters(Settings().filterKey).size());
    return S_OK;
  }
  HRESULT GetSaveFormatCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(kSaveFormats.size());
    return S_OK;
  }
  HRESULT GetExportFormatCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(kExportFormats.size());
    return S_OK;
  }
  HRESULT GetFilterInfo(LONG index, BSTR* name, BSTR* prog_id, BSTR* format, BSTR* extensions, BSTR* version,
                        LONG* setup) override {
    std::vector<RegisteredFilter> filters = ListRegisteredFilters(Settings().filterKey);
    if (index < 0 || static_cast<size_t>(index) >= filters.size()) return E_INVALIDARG;
    const RegisteredFilter& f = filters[static_cast<size_t>(index)];
    SetBstrOut(name, f.key);
    SetBstrOut(prog_id, f.progId);
    SetBstrOut(format, f.format);
    SetBstrOut(extensions, f.extensions);
    SetBstrOut(version, f.version);
    if (setup) *setup = f.setup;
    return S_OK;
  }
  HRESULT SetFilterExtension(BSTR filter, BSTR patterns) override {
    RegisteredFilter f;
    if (!FindRegisteredFilter(Utf8FromBstr(filter), &f, Settings().filterKey)) return E_INVALIDARG;
    return SaveFilterExtension(Settings().filterKey, f.key, Utf8FromBstr(patterns)) ? S_OK : E_FAIL;
  }
  HRESULT SetFilterPriority(BSTR filter, LONG priority) override {
    RegisteredFilter f;
    if (!FindRegisteredFilter(Utf8FromBstr(filter), &f, Settings().filterKey)) return E_INVALIDARG;
    return SaveFilterPriority(Settings().filterKey, f.key, priority) ? S_OK : E_FAIL;
  }
  HRESULT GetExportFormat(LONG index, BSTR* identifier, BSTR* pattern, BSTR* name, BSTR* extension,
                          BSTR* description, LONG* has_options) override {
    if (index < 0 || static_cast<size_t>(index) >= kExportFormats.size()) return E_INVALIDARG;
    Describe(kExportFormats[static_cast<size_t>(index)], identifier, pattern, name, extension, description);
    if (has_options) *has_options = 0;
    return S_OK;
  }
  // The parent window's handle does not fit the long it comes in on this platform, so the dialog
  // has no owner rather than a guessed one.
  HRESULT ShowFilterSetup(LONG, LONG, LONG, BSTR caption, BSTR filter) override {
    std::vector<RegisteredFilter> chosen;
    const std::string wanted = Utf8FromBstr(filter);
    if (!wanted.empty()) {
      RegisteredFilter f;
      if (!FindRegisteredFilter(wanted, &f, Settings().filterKey)) return E_INVALIDARG;
      chosen.push_back(f);
    } else {
      for (RegisteredFilter& f : ListRegisteredFilters(Settings().filterKey))
        if (f.setup) chosen.push_back(std::move(f));
    }
    HRESULT result = S_FALSE;
    for (const RegisteredFilter& f : chosen)
      if (ShowFilterSetupOf(f, Utf8FromBstr(caption), Settings().filterKey) == S_OK) result = S_OK;
    return result;
  }
  HRESULT SetFilterEnable(BSTR filter, VARIANT_BOOL enable) override {
    RegisteredFilter f;
    if (!FindRegisteredFilter(Utf8FromBstr(filter), &f, Settings().filterKey)) return E_INVALIDARG;
    return SaveFilterEnabled(Settings().filterKey, f.key, enable != VARIANT_FALSE) ? S_OK : E_FAIL;
  }
  HRESULT GetFilterEnable(BSTR filter, LONG* enabled) override {
    if (!enabled) return E_POINTER;
    RegisteredFilter f;
    if (!FindRegisteredFilter(Utf8FromBstr(filter), &f, Settings().filterKey)) return E_INVALIDARG;
    *enabled = f.enabled ? 1 : 0;
    return S_OK;
  }
  HRESULT GetFilterExtension(BSTR filter, BSTR* patterns) override {
    if (!patterns) return E_POINTER;
    RegisteredFilter f;
    if (!FindRegisteredFilter(Utf8FromBstr(filter), &f, Settings().filterKey)) return E_INVALIDARG;
    SetBstrOut(patterns, f.extensions);
    return S_OK;
  }
  HRESULT SetLoadSettings(IDispatch* load_settings) override {
    if (!load_settings) return E_POINTER;
    ComPtr<IKvLoadSettings> check;
    if (FAILED(load_settings->QueryInterface(IKvLoadSettings::kIid, check.put_void())) || !check) return E_NOINTERFACE;
    Settings().loadSettings = ComPtr<IDispatch>(load_settings);
    return S_OK;
  }
  HRESULT GetSaveFormat(LONG index, BSTR* identifier, BSTR* pattern, BSTR* name, BSTR* extension,
                        BSTR* description, LONG* depths, LONG* has_options, LONG* multi_page) override {
    if (index < 0 || static_cast<size_t>(index) >= kSaveFormats.size()) return E_INVALIDARG;
    const SaveFormat& f = kSaveFormats[static_cast<size_t>(index)];
    Describe(f, identifier, pattern, name, extension, description);
    if (depths) *depths = f.depths;
    if (has_options) *has_options = 0;
    if (multi_page) *multi_page = f.multiPage;
    return S_OK;
  }

 private:
  static void Describe(const SaveFormat& f, BSTR* identifier, BSTR* pattern, BSTR* name, BSTR* extension,
                       BSTR* description) {
    SetBstrOut(identifier, f.identifier);
    SetBstrOut(pattern, f.pattern);
    SetBstrOut(name, f.name);
    SetBstrOut(extension, f.extension);
    SetBstrOut(description, f.name);
  }
};

}  // namespace

std::string CurrentFilterSettingsKey() { return Settings().filterKey; }

HRESULT CreateEngine(REFIID riid, void** object) { return CreateComInstance<KvEngine>(riid, object); }

}  // namespace lumen::engine
