// A 2D block of the engine itself (VemEngine registered in the test's registry) for the sink to draw
// into, and what it kept, read back.
#pragma once

#include <gtest/gtest.h>

#include "com/activation.h"
#include "engine/document_tree/testing/server_registration.h"
#include "interfaces/kv_block_content.h"
#include "interfaces/kv_document_tree.h"
#include "interfaces/kv_filter.h"
#include "oleauto/variant.h"

namespace lumen::testing {

class EngineBlock2D {
 public:
  EngineBlock2D() {
    RegisterServers({LUMEN_VEM_ENGINE_PATH});
    EXPECT_EQ(CreateInstanceByProgID(kv::kDocumentProgId, CLSCTX_INPROC_SERVER, &document_), S_OK);
    ComPtr<IDispatch> contents, node, block;
    document_->CreateChild(Variant("Contents"), Variant(static_cast<int16_t>(kv::kChildContents)), VARIANT_TRUE, nullptr,
                           contents.put());
    ComPtr<IKvContents> c;
    contents->QueryInterface(IKvContents::kIid, c.put_void());
    c->CreateChild(Variant("Default"), Variant(static_cast<int16_t>(kv::kChildNode)), VARIANT_TRUE, nullptr, node.put());
    ComPtr<IKvNode> n;
    node->QueryInterface(IKvNode::kIid, n.put_void());
    n->CreateChild(Variant(int32_t{10000}), Variant(static_cast<int16_t>(kv::kChild2DBlock)), VARIANT_FALSE, nullptr,
                   block.put());
    block->QueryInterface(IKvBlock2D::kIid, block_.put_void());
    block->QueryInterface(IID_IKvBlockData, data_.put_void());
  }
  ~EngineBlock2D() {
    if (document_) document_->Close();
  }
  IKvBlock2D* block() const { return block_.get(); }
  const kv::Content2D& content() const { return *data_->Get2D(); }
  // The points of record `i` as x, y pairs.
  std::vector<double> Points(size_t i) const {
    const kv::Record2D& r = content().records.at(i);
    return {content().points.begin() + r.first * 2, content().points.begin() + (r.first + r.count) * 2};
  }
  const kv::Pen2D& PenOf(size_t i) const { return content().pens.at(content().records.at(i).pen); }

 private:
  ComPtr<IKvDocument> document_;
  ComPtr<IKvBlock2D> block_;
  ComPtr<IKvBlockData> data_;
};

}  // namespace lumen::testing
