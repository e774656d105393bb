#include "filter_locator.h"

#include "com/activation.h"
#include "com/registry_value.h"
#include "kernel/paths.h"
#include "oleauto/bstr.h"
#include "storage/storage.h"
#include "tree_node.h"

namespace lumen::engine {

std::vector<RegisteredFilter> ListRegisteredFilters() {
  std::vector<RegisteredFilter> list;
  for (const std::string& key : RegSubKeyNames(HKEY_LOCAL_MACHINE, kFiltersKey)) {
    const std::string path = std::string(kFiltersKey) + "\\" + key;
    RegisteredFilter f;
    f.key = key;
    f.progId = RegReadString(HKEY_LOCAL_MACHINE, path, "ProgID").value_or("");
    if (f.progId.empty()) continue;
    f.group = RegReadString(HKEY_LOCAL_MACHINE, path, "Group").value_or("");
    f.format = RegReadString(HKEY_LOCAL_MACHINE, path, "Format").value_or("");
    f.extensions = RegReadString(HKEY_LOCAL_MACHINE, path, "Extension").value_or("");
    f.version = RegReadString(HKEY_LOCAL_MACHINE, path, "Version").value_or("");
    list.push_back(std::move(f));
  }
  return list;
}

bool MatchesExtensions(std::string_view patterns, std::string_view fileName) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t comma = patterns.find(',', start);
    std::string_view one = patterns.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    if (!one.empty() && WildcardMatch(one, fileName)) return true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

std::vector<RegisteredFilter> CandidateFilters(std::string_view name) {
  std::string_view file = FileNamePart(name);
  // A URL's query does not belong to the file name.
  if (size_t query = file.find('?'); query != std::string_view::npos) file = file.substr(0, query);
  std::vector<RegisteredFilter> matching, others;
  for (RegisteredFilter& f : ListRegisteredFilters())
    (MatchesExtensions(f.extensions, file) ? matching : others).push_back(std::move(f));
  matching.insert(matching.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  return matching;
}

HRESULT LocateFilter(IKvDataObject* data, IKvDocument* document, IKvFilters* filters, ComPtr<IUnknown>* filter,
                     std::string* progId) {
  if (!data || !document || !filter) return E_POINTER;
  *filter = nullptr;
  Bstr name;
  data->get_StorageName(name.put());
  TreeNode* tree = TreeNodeOf(document);
  for (const RegisteredFilter& candidate : CandidateFilters(name.Utf8())) {
    ComPtr<IKvFilter> made;
    if (FAILED(CreateInstanceByProgID(candidate.progId, CLSCTX_ALL, &made)) || !made) continue;
    // Every filter reads its source from the start; an earlier candidate may have moved the stream.
    ComPtr<IUnknown> storage;
    if (SUCCEEDED(data->get_Storage(storage.put())) && storage) {
      ComPtr<IStream> stream;
      if (SUCCEEDED(storage->QueryInterface(IStream::kIid, stream.put_void())) && stream)
        stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    }
    if (SUCCEEDED(made->OpenDocument(data, document, filters))) {
      filter->Attach(made.Detach());
      if (progId) *progId = candidate.progId;
      return S_OK;
    }
    // A filter that refuses leaves nothing behind, even one that wrote before it refused.
    if (tree) {
      tree->DropAllChildren();
      tree->attributes().Clear();
    }
  }
  return E_FAIL;
}

}  // namespace lumen::engine
