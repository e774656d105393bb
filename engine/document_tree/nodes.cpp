// Contents nodes and page/model nodes, and the one place that maps child types to engine objects.
#include <new>

#include "blocks.h"
#include "tree_node.h"

namespace lumen::engine {
namespace {

class KvContents final : public NodeObject<IKvContents, IKvChildren, IKvAttributes> {
 public:
  explicit KvContents(std::shared_ptr<DocumentLink> link) : NodeObject(kv::kChildContents, std::move(link)) {}

  HRESULT GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** node) override {
    if (node) *node = nullptr;
    if (!link() || !link()->filter) return E_FAIL;
    // Held for the call: a filter may close the document it serves while it loads.
    ComPtr<IUnknown> filter = link()->filter;
    if (!IsMainContents()) {
      ComPtr<IKvFilterEx> ex;
      if (SUCCEEDED(filter->QueryInterface(IKvFilterEx::kIid, ex.put_void())) && ex)
        return ex->GetNodeOf(Dispatch(), spec, load, node);
    }
    ComPtr<IKvFilter> plain;
    if (FAILED(filter->QueryInterface(IKvFilter::kIid, plain.put_void())) || !plain) return E_FAIL;
    return plain->GetNode(spec, load, node);
  }

 private:
  // The document's "Contents" child is the one a filter's own GetNode serves; further contents
  // nodes are loaded through IKvFilterEx::GetNodeOf.
  bool IsMainContents() const {
    ChildKey main;
    main.kind = ChildKey::Kind::Name;
    main.folded = FoldName(u"Contents");
    for (const TreeNode* parent : parents()) {
      if (parent->type() != kv::kChildDocument) continue;
      for (const Child& c : parent->children())
        if (c.node == this && c.key.Matches(main)) return true;
    }
    return false;
  }
};

class KvNode final : public NodeObject<IKvNode, IKvChildren, IKvAttributes> {
 public:
  explicit KvNode(std::shared_ptr<DocumentLink> link) : NodeObject(kv::kChildNode, std::move(link)) {}

  HRESULT TakeNode(IDispatch* node) override { return Take(node); }
};


}  // namespace

HRESULT MakeTreeObject(LONG type, std::shared_ptr<DocumentLink> link, ComPtr<IDispatch>* object) {
  switch (type) {
    case kv::kChildContents:
      return MakeLinkedObject<KvContents>(std::move(link), object);
    case kv::kChildNode:
      return MakeLinkedObject<KvNode>(std::move(link), object);
    default:
      return MakeBlockObject(type, std::move(link), object);
  }
}

}  // namespace lumen::engine
