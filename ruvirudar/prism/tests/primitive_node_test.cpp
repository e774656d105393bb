/*
 * Checks how style ids and their mask are set and looked up on a node, and what freeing a list of
 * nodes gives back, with and without the primitives they hold.
 */
#include <gtest/gtest.h>

#include "owned_primitive.h"
#include "block_pools.h"
#include "primitive_node.h"

namespace prism {
namespace {

TEST(PrimitiveNodeTest, AttributesFollowTheStyleMask) {
  PrimitiveNode node;
  const uint32_t four[] = {7, 0, 9, 11};
  SetAttributes(&node, 4, four);
  // Ids that are not zero set their bits: 7, 9 and 11 sit at 0, 2 and 3.
  EXPECT_EQ(node.styleMask, 0b1101u);
  struct Case {
    int index;
    uint32_t wanted, answer;
  } cases[] = {
      {0, 1, 7}, {1, 1, 0}, {2, 4, 9}, {2, 2, 0}, {-1, 0xF, 11}, {-1, 0x5, 9}, {-1, 0x2, 0}, {7, 1, 0},
  };
  // An index answers only if its own bit is wanted. With -1 the highest id both wanted and set is
  // taken: 0x5 allows bits 0 and 2 and gives 9. An index out of range gives 0.
  for (const auto& c : cases) EXPECT_EQ(Attribute(node, c.index, c.wanted), c.answer) << c.index << " " << c.wanted;

  const uint32_t one[] = {5};
  SetAttributes(&node, 1, one);  // ids 1 and 2 cleared; id 3 stays when three values or fewer come
  EXPECT_EQ(node.styleMask, 0b1001u);
  EXPECT_EQ(node.styleIds[3], 11u);
  PrimitiveNode single;
  SetAttributes(&single, 1, one);
  EXPECT_EQ(Attribute(single, -1, 0xF), 5u);
}

TEST(PrimitiveNodeTest, FreeingAListReturnsNodesBoxesAndPrimitives) {
  CreatePrimitivePools();
  PrimitiveNode* list = nullptr;
  PrimitiveNode** tail = &list;
  for (int i = 0; i < 3; ++i) {
    PrimitiveNode* node = NewPrimitiveNode();
    ASSERT_TRUE(node);
    // The middle node has the alias kind, so the walk must treat both kinds alike.
    node->kind = i == 1 ? kPrimitiveNodeKindAlias : kPrimitiveNodeKind;
    node->data = NewPrimitive(nullptr);
    const double at[3] = {1, 2, 3};
    node->primitive()->AppendVertex(2, at, nullptr, nullptr, nullptr, nullptr);
    if (i == 2) node->box = NewNodeBox();
    *tail = node;
    tail = &node->next;
  }
  EXPECT_EQ(FreePrimitiveList(&list, true), S_OK);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(FreePrimitiveList(nullptr, true), E_INVALIDARG);

  Owned kept;  // without data the primitives stay the caller's
  PrimitiveNode* node = NewPrimitiveNode();
  node->kind = kPrimitiveNodeKind;
  // Owned gives the primitive back at the end of the scope; the list doing so as well would return
  // it twice.
  node->data = kept.p;
  EXPECT_EQ(FreePrimitiveList(&node, false), S_OK);
  EXPECT_EQ(kept->vertexCount, 0);
}

}  // namespace
}  // namespace prism
