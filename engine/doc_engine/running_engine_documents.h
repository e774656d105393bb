// Open engine documents in the process's running object table. The control hands the markup
// component only a document's 32-bit handle; the component finds the document's drawing by that
// handle here, to take the page geometry and the drawing's transform for its markup.
#pragma once

#include <string>

#include "engine_content.h"
#include "storage/moniker.h"

namespace lumen::engine {

// "!KvEngineDocument <handle>", the item an open engine document is registered under.
inline HRESULT RunningEngineDocumentName(LONG handle, IMoniker** name) {
  const std::string item = "KvEngineDocument " + std::to_string(handle);
  return CreateItemMoniker(u"!", std::u16string(item.begin(), item.end()).c_str(), name);
}

// The loaded document of the open engine document with the handle, or null.
inline CDocumentFile* RunningEngineDrawing(LONG handle) {
  if (handle == 0) return nullptr;
  ComPtr<IRunningObjectTable> table;
  ComPtr<IMoniker> name;
  ComPtr<IUnknown> object;
  if (FAILED(GetRunningObjectTable(0, table.put())) || FAILED(RunningEngineDocumentName(handle, name.put())) ||
      table->GetObject(name.get(), object.put()) != S_OK)
    return nullptr;
  ComPtr<IKvEngineContent> internal;
  if (FAILED(object->QueryInterface(IKvEngineContent::kIid, internal.put_void())) || !internal) return nullptr;
  EngineContent* content = internal->Content();
  return content && content->IsOpen() ? &content->Document() : nullptr;
}

}  // namespace lumen::engine
