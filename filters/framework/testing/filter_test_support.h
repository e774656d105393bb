// For the tests of filters: a filter's OpenDocument over a file with a fresh engine document and data
// object (the engine module and the filter registered in the test's registry), and attributes read
// back with their flags.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/activation.h"
#include "com/connection_point.h"
#include "interfaces/kv_block_content.h"
#include "interfaces/kv_child_walk.h"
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

// The filter's GetNode, the node through `node` when given.
inline HRESULT GetFilterNode(IKvFilter* filter, const Variant& spec, bool load, ComPtr<IDispatch>* node = nullptr) {
  ComPtr<IDispatch> object;
  HRESULT hr = filter->GetNode(spec, load ? VARIANT_TRUE : VARIANT_FALSE, object.put());
  if (node) *node = object;
  return hr;
}

// The document's "Contents" child, or null.
inline ComPtr<IDispatch> ContentsOf(IKvDocument* document) {
  ComPtr<IDispatch> contents;
  if (document) document->GetChild(Variant(kv::kContentsName), nullptr, nullptr, contents.put());
  return contents;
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

// The children of a node, in order; none when it has no IKvChildren.
inline std::vector<ComPtr<IDispatch>> NodeChildren(IUnknown* node) {
  std::vector<ComPtr<IDispatch>> list;
  ComPtr<IKvChildren> children;
  node->QueryInterface(IKvChildren::kIid, children.put_void());
  LONG count = 0;
  if (children) children->ChildCount(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IDispatch> child;
    children->GetChildAt(i, nullptr, nullptr, child.put());
    list.push_back(child);
  }
  return list;
}

// The 3D blocks of a node, in order, with their child objects when asked.
inline std::vector<const kv::Content3D*> Blocks3D(IDispatch* node, std::vector<ComPtr<IDispatch>>* objects = nullptr) {
  std::vector<const kv::Content3D*> blocks;
  kv::ForEachChild(node, [&](IKvChildren*, LONG, const VARIANT&, LONG type, IDispatch* child) {
    ComPtr<IKvBlockData> data;
    if (type == kv::kChild3DBlock && SUCCEEDED(child->QueryInterface(IID_IKvBlockData, data.put_void()))) {
      blocks.push_back(data->Get3D());
      if (objects) objects->emplace_back(child);
    }
    return true;
  });
  return blocks;
}

// Answers XrefPath with a fixed action and path (empty: the path as offered), and lists what it saw.
class XrefSink final : public ComObject<_IKvFilterEvents> {
 public:
  HRESULT Progress(LONG, VARIANT_BOOL*) override { return S_OK; }
  HRESULT FontPath(BSTR*, LONG*) override { return S_OK; }
  HRESULT XrefPath(BSTR* path, LONG* action) override {
    offered.push_back(Utf8FromBstr(*path));
    EXPECT_EQ(*action, 3);
    *action = answer;
    if (!replacement.empty()) {
      SysFreeString(*path);
      *path = BstrFromUtf8(replacement);
    }
    return S_OK;
  }
  LONG answer = 3;
  std::string replacement;
  std::vector<std::string> offered;
};

// A sink advised on a filter's events for as long as it lives.
class AdvisedSink {
 public:
  AdvisedSink(IKvFilter* filter, _IKvFilterEvents* sink) {
    ComPtr<IConnectionPointContainer> container;
    filter->QueryInterface(IConnectionPointContainer::kIid, container.put_void());
    if (container) container->FindConnectionPoint(DIID__IKvFilterEvents, point_.put());
    if (point_) point_->Advise(sink, &cookie_);
  }
  ~AdvisedSink() {
    if (point_) point_->Unadvise(cookie_);
  }
  AdvisedSink(const AdvisedSink&) = delete;
  AdvisedSink& operator=(const AdvisedSink&) = delete;

 private:
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

}  // namespace lumen::testing
