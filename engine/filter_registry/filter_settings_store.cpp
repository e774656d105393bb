/*
 * Carries a filter's own settings between its live attribute set and text values in the registry.
 * ReadFilterSettings is the common first step: saving turns each value it returns into text, while
 * applying uses the same list for the names to look up and the type each saved text must be turned
 * back into.
 */
#include "filter_settings_store.h"

#include <string>
#include <utility>
#include <vector>

#include "com/registry_value.h"
#include "interfaces/kv_document_tree.h"
#include "oleauto/bstr.h"
#include "oleauto/enum_variant.h"
#include "oleauto/variant.h"

namespace lumen::engine {
namespace {

// A filter's settings are few; a set that names more is not read past this.
constexpr int kMaxSettings = 256;

// Saving and applying must agree on this path; an absent key tells the latter that nothing was
// saved.
std::string StorePath(std::string_view settingsKey, std::string_view filterKey) {
  return std::string(settingsKey) + "\\" + std::string(filterKey) + "\\Settings";
}

}  // namespace

std::vector<std::pair<std::string, Variant>> ReadFilterSettings(IKvFilterSetup* setup, ComPtr<IKvAttributes>* attributes) {
  std::vector<std::pair<std::string, Variant>> out;
  ComPtr<IDispatch> set;
  // setup must not be null. The set stays in attributes even if the walk below yields nothing.
  if (FAILED(setup->GetSettings(set.put())) || !set ||
      FAILED(set->QueryInterface(IKvAttributes::kIid, attributes->put_void())) || !*attributes)
    return out;
  ComPtr<IUnknown> walk;
  ComPtr<IEnumVARIANT> names;
  if (FAILED((*attributes)->get_NewEnum(walk.put())) || !walk ||
      FAILED(walk->QueryInterface(IEnumVARIANT::kIid, names.put_void())) || !names)
    return out;
  for (int i = 0; i < kMaxSettings; ++i) {
    Variant name;
    ULONG got = 0;
    // The walk ends at the first name that is not a string or when the enumerator runs out; a name
    // whose value cannot be read is only skipped.
    if (names->Next(1, &name, &got) != S_OK || got != 1 || name.vt != VT_BSTR) break;
    Variant value;
    if (SUCCEEDED((*attributes)->GetAttribute(name.bstrVal, nullptr, &value)))
      out.emplace_back(Utf8FromBstr(name.bstrVal), std::move(value));
  }
  return out;
}

bool SaveFilterSettings(std::string_view settingsKey, std::string_view filterKey, IKvFilterSetup* setup) {
  if (!setup) return false;
  ComPtr<IKvAttributes> attributes;
  const auto settings = ReadFilterSettings(setup, &attributes);
  if (settings.empty()) return false;
  const std::string path = StorePath(settingsKey, filterKey);
  bool written = true;
  for (const auto& [name, value] : settings) {
    Variant text;
    // A value with no text form is skipped and does not count as a failed write.
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)) || text.vt != VT_BSTR) continue;
    // The write stands before &&, so one failure does not keep the remaining settings from being
    // written.
    written = RegWriteString(HKEY_CURRENT_USER, path, name.c_str(), Utf8FromBstr(text.bstrVal)) && written;
  }
  return written;
}

void ApplySavedFilterSettings(std::string_view settingsKey, std::string_view filterKey, IUnknown* filter) {
  const std::string path = StorePath(settingsKey, filterKey);
  ComPtr<IKvFilterSetup> setup;
  if (!filter || !RegKeyExists(HKEY_CURRENT_USER, path) ||
      FAILED(filter->QueryInterface(IKvFilterSetup::kIid, setup.put_void())) || !setup)
    return;
  ComPtr<IKvAttributes> attributes;
  bool changed = false;
  // The filter's set leads the loop, so saved names it no longer has are ignored.
  for (const auto& [name, value] : ReadFilterSettings(setup.get(), &attributes)) {
    const std::optional<std::string> saved = RegReadString(HKEY_CURRENT_USER, path, name.c_str());
    if (!saved) continue;
    const Variant text{*saved};
    Variant typed;
    // A setting of type VT_I4 turns the saved "12" back into the number 12; "abc" fails to convert
    // and the filter's value stays.
    if (FAILED(VariantChangeType(&typed, &text, 0, value.vt))) continue;
    const Bstr key(name);
    // The put comes before ||, so it runs for every setting, not just until the first success.
    changed = SUCCEEDED(attributes->PutAttribute(key.get(), typed, kv::kAttributeDefault)) || changed;
  }
  // The puts changed only the set; this hands it back to the filter, and is left out when no put
  // succeeded.
  if (changed) setup->PutSettings(attributes.get());
}

}  // namespace lumen::engine
