/*
 * Builds primitives and small compound files for tests. WritePart creates the storages from the
 * root downward, fills them, and commits them from the inside out; each step runs only if those
 * before it succeeded.
 */
#include "part_writer.h"

#include "cache_storage.h"
#include "kernel/unicode.h"
#include "storage/storage.h"

namespace prism::testing {

namespace {

// Elements inside a compound file must be opened exclusively, so one mode serves the file and its
// contents. An existing file at the path is replaced.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

HRESULT WriteStream(IStorage* parent, const std::u16string& name, const void* data, ULONG size) {
  lumen::ComPtr<IStream> stream;
  HRESULT hr = parent->CreateStream(name.c_str(), kCreate, 0, 0, stream.put());
  ULONG written = 0;
  if (SUCCEEDED(hr)) hr = stream->Write(data, size, &written);
  // A write may succeed and still store fewer bytes, which is reported as a fault.
  return SUCCEEDED(hr) && written != size ? STG_E_WRITEFAULT : hr;
}

}  // namespace

GraphicPrimitive* StripPrimitive(const std::vector<std::vector<Vertex>>& strips) {
  GraphicPrimitive* p = NewPrimitive(nullptr);
  for (size_t s = 0; p && s < strips.size(); ++s) {
    // A vertex without data separates strips; it goes only between them, so three strips get two.
    if (s) p->AppendVertex(2, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (const Vertex& v : strips[s]) {
      const float normal[3] = {float(v[3]), float(v[4]), float(v[5])}, uv[2] = {float(v[6]), float(v[7])};
      const uint8_t edge = 3;
      p->AppendVertex(2, v.data(), normal, uv, nullptr, &edge);
    }
  }
  return p;
}

HRESULT WritePart(const std::string& path, uint32_t id, RenderCacheInfo& cache, const uint32_t styles[3]) {
  lumen::ComPtr<IStorage> root, solids, display, styleStorage;
  const std::u16string wide = lumen::Utf8ToUtf16(path);
  HRESULT hr = StgCreateDocfile(wide.c_str(), kCreate, 0, root.put());
  if (SUCCEEDED(hr)) hr = root->CreateStorage(u"PARASOLID", kCreate, 0, 0, solids.put());
  if (SUCCEEDED(hr))
    hr = WriteStream(solids.get(), lumen::Utf8ToUtf16("Body" + std::to_string(id) + "_p_b"), "body", 4);
  if (SUCCEEDED(hr)) hr = root->CreateStorage(u"Display", kCreate, 0, 0, display.put());
  if (SUCCEEDED(hr)) hr = display->CreateStorage(u"Styles", kCreate, 0, 0, styleStorage.put());
  // Three 4-byte style numbers, which is why the caller's array must hold three.
  if (SUCCEEDED(hr)) hr = WriteStream(styleStorage.get(), u"DefaultStyles", styles, 12);
  if (SUCCEEDED(hr)) hr = SaveCacheById(cache, display.get(), id, 127, kCacheFaces | kCacheEdges);
  for (IStorage* s : {styleStorage.get(), display.get(), solids.get(), root.get()})
    if (SUCCEEDED(hr)) hr = s->Commit(STGC_DEFAULT);
  return hr;
}

}  // namespace prism::testing
