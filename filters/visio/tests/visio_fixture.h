// The Visio filter as the engine drives it: a fresh engine document and filter object over a file,
// its nodes and their attributes and blocks; and hand-written XML drawings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/document_tree/testing/server_registration.h"
#include "filters/framework/testing/filter_test_support.h"
#include "interfaces/kv_block_content.h"
#include "interfaces/kv_blocks.h"
#include "interfaces/kv_child_walk.h"
#include "interfaces/kv_filter.h"
#include "oleauto/bstr.h"
#include "oleauto/variant.h"
#include "testing/test_support.h"

namespace lumen::visio::testing {

class VisioFilterTest : public ::testing::Test {
 public:
  void TearDown() override {
    filter_ = nullptr;
    if (document_) document_->Close();
  }

  HRESULT Open(const std::string& path) {
    return lumen::testing::OpenWithFilter("Dunlin.KvFilterVisio", path, &document_, &filter_);
  }

  HRESULT GetNode(const Variant& spec, bool load, ComPtr<IDispatch>* node = nullptr) {
    ComPtr<IDispatch> object;
    HRESULT hr = filter_->GetNode(spec, load ? VARIANT_TRUE : VARIANT_FALSE, object.put());
    if (node) *node = object;
    return hr;
  }

  static Variant Attribute(IUnknown* object, const char* name, LONG* flags = nullptr) {
    return lumen::testing::NodeAttribute(object, name, flags);
  }

  ComPtr<IDispatch> Contents() {
    ComPtr<IDispatch> contents;
    document_->GetChild(Variant(kv::kContentsName), nullptr, nullptr, contents.put());
    return contents;
  }

  // The metafile of a loaded page node, or null.
  static const kv::ContentMetafile* Metafile(IDispatch* node) {
    const kv::ContentMetafile* found = nullptr;
    kv::ForEachChild(node, [&](IKvChildren*, LONG, const VARIANT&, LONG type, IDispatch* child) {
      ComPtr<IKvBlockData> data;
      if (type == kv::kChildMetafileBlock && SUCCEEDED(child->QueryInterface(IID_IKvBlockData, data.put_void())))
        found = data->GetMetafile();
      return found == nullptr;
    });
    return found;
  }

  ComPtr<IKvDocument> document_;
  ComPtr<IKvFilter> filter_;
  lumen::testing::TempDir dir_;
};

// An XML drawing of pages of the given sizes in inches, with a labelled box on the first page.
inline std::string XmlDrawing(const std::vector<std::pair<double, double>>& pages, const std::string& prolog = "") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + prolog +
                    "<VisioDocument xmlns=\"http://schemas.microsoft.com/visio/2003/core\"><Pages>";
  for (size_t i = 0; i < pages.size(); ++i) {
    xml += "<Page ID=\"" + std::to_string(i) + "\" NameU=\"Page-" + std::to_string(i + 1) +
           "\"><PageSheet><PageProps><PageWidth>" + std::to_string(pages[i].first) + "</PageWidth><PageHeight>" +
           std::to_string(pages[i].second) + "</PageHeight></PageProps></PageSheet>";
    if (i == 0)
      xml +=
          "<Shapes><Shape ID=\"1\" Type=\"Shape\"><XForm><PinX>2</PinX><PinY>2</PinY><Width>2</Width>"
          "<Height>1</Height><LocPinX>1</LocPinX><LocPinY>0.5</LocPinY></XForm><Geom IX=\"0\">"
          "<MoveTo IX=\"1\"><X>0</X><Y>0</Y></MoveTo><LineTo IX=\"2\"><X>2</X><Y>0</Y></LineTo>"
          "<LineTo IX=\"3\"><X>2</X><Y>1</Y></LineTo><LineTo IX=\"4\"><X>0</X><Y>1</Y></LineTo>"
          "<LineTo IX=\"5\"><X>0</X><Y>0</Y></LineTo></Geom><Text>Box</Text></Shape></Shapes>";
    xml += "</Page>";
  }
  return xml + "</Pages></VisioDocument>\n";
}

}  // namespace lumen::visio::testing
