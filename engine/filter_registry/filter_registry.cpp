/*
 * Builds the list of format filters from the machine's registry rows, lays the user's own values
 * over them and uses the result to choose and run a filter for a source. ListRegisteredFilters is
 * the single reader; the lookup, the dialog formats and the candidate order all start from a fresh
 * call to it, so a saved change shows at the next call and nothing is cached. The Save functions
 * write, as text under HKEY_CURRENT_USER, the same values that the reader lays over the rows. A
 * source is opened by passing the result of CandidateFilters to OpenWithFilters, which stops at
 * the first filter that accepts it.
 */
#include "filter_registry.h"

#include "filter_settings_store.h"

#include <algorithm>
#include <charconv>

#include "com/activation.h"
#include "com/registry_value.h"
#include "kernel/ascii_text.h"
#include "kernel/paths.h"
#include "oleauto/bstr.h"
#include "storage/storage.h"

namespace lumen::engine {
namespace {

// Both the reader and the Save functions build the path here, so a value is read back from where
// it was written.
std::string SettingsPath(std::string_view settingsKey, std::string_view filterKey) {
  std::string path(settingsKey);
  path += '\\';
  path += filterKey;
  return path;
}

// A whole decimal number, or nothing for text that is not one.
std::optional<int32_t> ReadNumber(HKEY root, const std::string& path, const char* value) {
  std::optional<std::string> text = RegReadString(root, path, value);
  if (!text) return std::nullopt;
  int32_t number = 0;
  // from_chars takes no leading space or plus sign and reports overflow, and the end test refuses
  // trailing text: "-3" reads as -3, while "12x", " 5", "" and "99999999999" give nothing, so the
  // caller keeps its default.
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return number;
}

// "*.HTML, *.HTM" -> "*.HTML;*.HTM", leaving out what a dialog's filter string cannot hold.
std::string DialogPatterns(std::string_view registered) {
  std::string patterns;
  size_t start = 0;
  // The bound is <= because the last pass sets start to size + 1. For "*.A,*.B" (7 characters)
  // start goes 0, 4, 8; after a trailing comma one more pass sees an empty pattern and drops it.
  while (start <= registered.size()) {
    size_t comma = registered.find(',', start);
    if (comma == std::string_view::npos) comma = registered.size();
    std::string_view pattern = registered.substr(start, comma - start);
    while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
    if (!pattern.empty() && pattern.find_first_of("|;()") == std::string_view::npos) {
      if (!patterns.empty()) patterns += ';';
      patterns += pattern;
    }
    start = comma + 1;
  }
  return patterns;
}

}  // namespace

std::vector<OpenableFormat> OpenableFormats(std::string_view settingsKey) {
  std::vector<OpenableFormat> formats;
  for (const RegisteredFilter& filter : ListRegisteredFilters(settingsKey)) {
    // The name is shown in the dialog's filter string, where these characters would break up the
    // entry, so such a filter is left out whole rather than renamed.
    if (!filter.enabled || filter.format.empty() || filter.format.find_first_of("|()") != std::string::npos) continue;
    OpenableFormat format{filter.format, DialogPatterns(filter.extensions)};
    if (format.patterns.empty()) continue;
    // Only an entry equal in both name and patterns counts as a repeat; two filters with one
    // format name but different patterns both stay.
    const bool listed = std::any_of(formats.begin(), formats.end(), [&](const OpenableFormat& f) {
      return f.name == format.name && f.patterns == format.patterns;
    });
    if (!listed) formats.push_back(std::move(format));
  }
  // The stable sort keeps names that differ only in case in registry order.
  std::stable_sort(formats.begin(), formats.end(), [](const OpenableFormat& a, const OpenableFormat& b) {
    return AsciiLowered(a.name) < AsciiLowered(b.name);
  });
  return formats;
}

std::vector<RegisteredFilter> ListRegisteredFilters(std::string_view settingsKey) {
  std::vector<RegisteredFilter> list;
  for (const std::string& key : RegSubKeyNames(HKEY_LOCAL_MACHINE, kFiltersKey)) {
    const std::string path = std::string(kFiltersKey) + "\\" + key;
    RegisteredFilter f;
    f.key = key;
    f.progId = RegReadString(HKEY_LOCAL_MACHINE, path, "ProgID").value_or("");
    // Without a ProgID no object could be created from the row, so it is dropped before anything
    // else is read.
    if (f.progId.empty()) continue;
    f.group = RegReadString(HKEY_LOCAL_MACHINE, path, "Group").value_or("");
    f.format = RegReadString(HKEY_LOCAL_MACHINE, path, "Format").value_or("");
    f.extensions = RegReadString(HKEY_LOCAL_MACHINE, path, "Extension").value_or("");
    f.version = RegReadString(HKEY_LOCAL_MACHINE, path, "Version").value_or("");
    // size goes in as the buffer's size and comes back as the value's. Only a four-byte REG_DWORD
    // is accepted, and any nonzero number becomes 1; otherwise setup keeps its 0.
    DWORD setup = 0, type = 0, size = sizeof setup;
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &handle) == ERROR_SUCCESS) {
      if (RegQueryValueEx(handle, "Setup", nullptr, &type, reinterpret_cast<BYTE*>(&setup), &size) == ERROR_SUCCESS &&
          type == REG_DWORD && size == sizeof setup)
        f.setup = setup ? 1 : 0;
      RegCloseKey(handle);
    }
    // An empty settings key gives the bare machine rows, all enabled and with priority 0.
    // Otherwise each user value replaces its field on its own, and one that is missing or not a
    // number leaves the field alone.
    if (!settingsKey.empty()) {
      const std::string own = SettingsPath(settingsKey, key);
      if (auto enabled = ReadNumber(HKEY_CURRENT_USER, own, "Enabled")) f.enabled = *enabled != 0;
      if (auto priority = ReadNumber(HKEY_CURRENT_USER, own, "Priority")) f.priority = *priority;
      if (auto patterns = RegReadString(HKEY_CURRENT_USER, own, "Extension")) f.extensions = *patterns;
    }
    list.push_back(std::move(f));
  }
  return list;
}

bool FindRegisteredFilter(std::string_view name, RegisteredFilter* filter, std::string_view settingsKey) {
  // A row without a Format holds an empty string there, so an empty name has to be turned away
  // before the comparison.
  if (name.empty()) return false;
  for (RegisteredFilter& f : ListRegisteredFilters(settingsKey)) {
    // The first row in registry order wins, disabled ones included. The list is a temporary of
    // this call, so the row can be moved out; a null filter makes this a plain test for existence.
    if (EqualsAsciiNoCase(f.key, name) || EqualsAsciiNoCase(f.progId, name) || EqualsAsciiNoCase(f.format, name)) {
      if (filter) *filter = std::move(f);
      return true;
    }
  }
  return false;
}

bool SaveFilterEnabled(std::string_view settingsKey, std::string_view filterKey, bool enabled) {
  // Written as text because ListRegisteredFilters reads it back through ReadNumber, for which "0"
  // means disabled.
  return RegWriteString(HKEY_CURRENT_USER, SettingsPath(settingsKey, filterKey), "Enabled", enabled ? "1" : "0");
}

bool SaveFilterExtension(std::string_view settingsKey, std::string_view filterKey, std::string_view patterns) {
  return RegWriteString(HKEY_CURRENT_USER, SettingsPath(settingsKey, filterKey), "Extension", patterns);
}

bool SaveFilterPriority(std::string_view settingsKey, std::string_view filterKey, int32_t priority) {
  return RegWriteString(HKEY_CURRENT_USER, SettingsPath(settingsKey, filterKey), "Priority", std::to_string(priority));
}

bool MatchesExtensions(std::string_view patterns, std::string_view fileName) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t comma = patterns.find(',', start);
    std::string_view one = patterns.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    if (!one.empty() && WildcardMatch(one, fileName)) return true;
    // Leaving here matters: npos + 1 wraps to 0 and would start the list over without end.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

const RegisteredFilter& EnginePictureReader() {
  // Built once and returned by reference for the life of the program; CandidateFilters adds a copy
  // of it.
  static const RegisteredFilter reader{.key = "KvPictureReader",
                                       .progId = "KvPictureCom.KvPictureReader",
                                       .group = "Raster",
                                       .format = "Raster and metafile pictures",
                                       .extensions = "*.tif,*.tiff,*.png,*.jpg,*.jpeg,*.bmp,*.emf,*.wmf"};
  return reader;
}

std::vector<RegisteredFilter> CandidateFilters(std::string_view name, std::string_view settingsKey) {
  // This is a view into name, not a copy. With the query cut, "plan.rtf?rev=2" is matched as
  // "plan.rtf".
  std::string_view file = FileNamePart(name);
  // A URL's query does not belong to the file name.
  if (size_t query = file.find('?'); query != std::string_view::npos) file = file.substr(0, query);
  std::vector<RegisteredFilter> matching, others;
  for (RegisteredFilter& f : ListRegisteredFilters(settingsKey)) {
    if (!f.enabled) continue;
    (MatchesExtensions(f.extensions, file) ? matching : others).push_back(std::move(f));
  }
  // The strict comparison together with the stable sort keeps registry order among equals:
  // priorities 0, 5, 0 come out as 5, then the two zeros as they stood.
  auto by_priority = [](const RegisteredFilter& a, const RegisteredFilter& b) { return a.priority > b.priority; };
  std::stable_sort(matching.begin(), matching.end(), by_priority);
  std::stable_sort(others.begin(), others.end(), by_priority);
  matching.insert(matching.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  // Added after the sorting, so its priority plays no part and it stays behind even the filters
  // that did not match.
  matching.push_back(EnginePictureReader());
  return matching;
}

HRESULT OpenWithFilters(const std::vector<RegisteredFilter>& candidates, IKvDataObject* data, IKvDocument* document,
                        IKvFilters* filters, ComPtr<IUnknown>* filter, std::string* progId,
                        std::string_view settingsKey) {
  if (!data || !document || !filter) return E_POINTER;
  *filter = nullptr;
  // A candidate that cannot be created is passed over without touching the document. Saved
  // settings go in before OpenDocument, so that they are in place while the filter reads.
  for (const RegisteredFilter& candidate : candidates) {
    ComPtr<IKvFilter> made;
    if (FAILED(CreateInstanceByProgID(candidate.progId, CLSCTX_ALL, &made)) || !made) continue;
    ApplySavedFilterSettings(settingsKey, candidate.key, made.get());
    // Every filter reads its source from the start; an earlier candidate may have moved the stream.
    ComPtr<IUnknown> storage;
    // Rewinding is done only where the source offers a stream; a source without one is still
    // handed to the filter.
    if (SUCCEEDED(data->get_Storage(storage.put())) && storage) {
      ComPtr<IStream> stream;
      if (SUCCEEDED(storage->QueryInterface(IStream::kIid, stream.put_void())) && stream)
        stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    }
    if (SUCCEEDED(made->OpenDocument(data, document, filters))) {
      // Attach and Detach hand over the one reference, so the filter outlives made. progId is
      // written only on this path.
      filter->Attach(made.Detach());
      if (progId) *progId = candidate.progId;
      return S_OK;
    }
    // A filter that refuses leaves nothing behind, even one that wrote before it refused.
    document->Close();
  }
  return E_FAIL;
}

}  // namespace lumen::engine
