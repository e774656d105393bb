// Objects loaded from streams (OleLoadFromStream), as a stored link or a property set hands them in:
// the class identifier and what follows, loaded, then asked for its name, its parts, its hash and its
// stored form, which is loaded again.
#include <string>

#include "fuzz/fuzz_support.h"
#include "storage/moniker.h"
#include "storage/storage.h"

using lumen::ComPtr;

namespace {

void Exercise(IMoniker* moniker, int depth) {
  ComPtr<IBindCtx> context;
  CreateBindCtx(0, context.put());
  LPOLESTR name = nullptr;
  if (SUCCEEDED(moniker->GetDisplayName(context.get(), nullptr, &name)) && name) CoTaskMemFree(name);
  DWORD hash = 0, kind = 0;
  moniker->Hash(&hash);
  moniker->IsSystemMoniker(&kind);
  ComPtr<IEnumMoniker> parts;
  if (depth < 2 && SUCCEEDED(moniker->Enum(TRUE, parts.put())) && parts) {
    ComPtr<IMoniker> part;
    for (int i = 0; i < 8 && parts->Next(1, part.put(), nullptr) == S_OK; ++i) Exercise(part.get(), depth + 1);
  }
  ComPtr<IMoniker> inverse;
  moniker->Inverse(inverse.put());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<IStream> stream = lumen::fuzz::OnGlobalMemory(data, size, CreateStreamOnHGlobal);
  if (!stream) return 0;
  ComPtr<IMoniker> moniker;
  if (FAILED(OleLoadFromStream(stream.get(), IID_IMoniker, moniker.put_void())) || !moniker) return 0;
  Exercise(moniker.get(), 0);
  // What it stores loads again.
  ComPtr<IStream> stored;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stored.put()))) return 0;
  if (SUCCEEDED(OleSaveToStream(moniker.get(), stored.get()))) {
    LARGE_INTEGER start{};
    stored->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IMoniker> again;
    if (FAILED(OleLoadFromStream(stored.get(), IID_IMoniker, again.put_void()))) {
      std::fprintf(stderr, "a loaded moniker's stored form does not load\n");
      std::abort();
    }
  }
  return 0;
}
