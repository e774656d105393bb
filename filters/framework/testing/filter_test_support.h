// For the tests of filters: a filter's OpenDocument over a file with a fresh engine document and data
// object (the engine module and the filter registered in the test's registry), and attributes read
// back with their flags.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "com/activation.h"
#include "interfaces/kv_document_tree.h"
#include "interfaces/kv_filter.h"
#include "oleauto/bstr.h"
#include "oleauto/variant.h"

namespace lumen::testing {

// Makes *document and *filter (closing a document that was there) and opens `path` through them.
inline HRESULT OpenWithFilter(const char* progId, const std::string& path, ComPtr<IKvDocument>* document,
                              ComPtr<IKvFilter>* filter) {
  if (*document) (*document)->Close();
  EXPECT_EQ(CreateInstanceByProgID(kv::kDocumentProgId, CLSCTX_INPROC_SERVER, document), S_OK);
  EXPECT_EQ(CreateInstanceByProgID(progId, CLSCTX_INPROC_SERVER, filter), S_OK);
  ComPtr<IKvDataObject> data;
  EXPECT_EQ(CreateInstanceByProgID(kv::kDataObjectProgId, CLSCTX_ALL, &data), S_OK);
  Bstr name(path);
  EXPECT_EQ(data->BindToStorage(name.get(), VARIANT_FALSE), S_OK);
  return (*filter)->OpenDocument(data.get(), document->get(), nullptr);
}

// The attribute's value (VT_EMPTY when it is not there) and, through `flags`, the flags it was put
// with (-1 when not told).
inline Variant NodeAttribute(IUnknown* object, const char* name, LONG* flags = nullptr) {
  ComPtr<IKvAttributes> attributes;
  if (object) object->QueryInterface(IKvAttributes::kIid, attributes.put_void());
  Variant value, type;
  Bstr key(name);
  if (attributes) attributes->GetAttribute(key.get(), &type, &value);
  if (flags) *flags = type.vt == VT_I4 ? type.lVal : -1;
  return value;
}

}  // namespace lumen::testing
