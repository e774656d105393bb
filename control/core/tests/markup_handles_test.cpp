#include "control/core/markup_handles.h"

#include <gtest/gtest.h>

#include <limits>

#include "control/markup/markup_facade.h"

namespace lumen::control {
namespace {

class MarkupHandlesTest : public ::testing::Test {
 protected:
  CMarkupFacade facade{nullptr, nullptr};
  CMarkupContext* context = &facade.Context;

  CMarkupManager* Active() { return context->ActiveManager(); }
  void AddElement(CMarkupUserSet* user, int32_t handle) {
    user->AddElement(new CMarkupEntity(user, context))->Handle = handle;
  }
};

TEST_F(MarkupHandlesTest, NextAndReserveFollowTheActiveDocumentsCounter) {
  ASSERT_EQ(facade.CreateMarkupDocument("a.dwg"), S_OK);
  EXPECT_EQ(NextMarkupHandle(context), CMarkupManager::kFirstHandle);
  EXPECT_EQ(NextMarkupHandle(context), CMarkupManager::kFirstHandle + 1);
  const int32_t counter = Active()->NextHandle;

  struct Case {
    int32_t handle;
    int32_t counter_after;
  } cases[] = {
      {counter - 1, counter},      // below the counter: unchanged
      {-5, counter},               // handles from a damaged file below it too
      {counter, counter + 1},      // equal: raised by one
      {counter + 100, counter + 101},
      {counter + 50, counter + 101},  // a lower one later changes nothing
  };
  for (const Case& c : cases) {
    ReserveMarkupHandle(context, c.handle);
    EXPECT_EQ(Active()->NextHandle, c.counter_after) << c.handle;
  }
  EXPECT_EQ(NextMarkupHandle(context), counter + 101);

  // Each markup document counts on its own; the active one is the one asked.
  ASSERT_EQ(facade.CreateMarkupDocument("b.dwg"), S_OK);
  EXPECT_EQ(NextMarkupHandle(context), CMarkupManager::kFirstHandle);
  context->ActiveDocument = 0;
  EXPECT_EQ(NextMarkupHandle(context), counter + 102);
}

TEST_F(MarkupHandlesTest, TheLargestHandleNeitherOverflowsNorWraps) {
  ASSERT_EQ(facade.CreateMarkupDocument("a.dwg"), S_OK);
  const int32_t top = std::numeric_limits<int32_t>::max();
  ReserveMarkupHandle(context, top);
  EXPECT_EQ(Active()->NextHandle, top);
  EXPECT_EQ(NextMarkupHandle(context), top);
  EXPECT_EQ(Active()->NextHandle, top) << "the counter must not wrap to negative handles";
}

TEST_F(MarkupHandlesTest, WithoutAnActiveDocumentNothingIsTouched) {
  EXPECT_EQ(NextMarkupHandle(context), 0);
  ReserveMarkupHandle(context, 7);
  EXPECT_TRUE(IsMarkupHandleFree(context, 7));
  EXPECT_EQ(NextMarkupHandle(nullptr), 0);
  EXPECT_TRUE(IsMarkupHandleFree(nullptr, 7));
}

TEST_F(MarkupHandlesTest, AHandleIsTakenWhenAnyUserOfTheActiveDocumentHasIt) {
  ASSERT_EQ(facade.CreateMarkupDocument("a.dwg"), S_OK);
  EXPECT_TRUE(IsMarkupHandleFree(context, CMarkupManager::kFirstHandle)) << "a document without users";
  CMarkupUserSet* anna = Active()->AddUser("Anna");
  CMarkupUserSet* ben = Active()->AddUser("Ben");
  ASSERT_TRUE(anna && ben);
  EXPECT_TRUE(IsMarkupHandleFree(context, 5)) << "users without elements";
  AddElement(anna, 5);
  AddElement(ben, 9);
  AddElement(ben, 12);
  for (int32_t taken : {5, 9, 12}) EXPECT_FALSE(IsMarkupHandleFree(context, taken)) << taken;
  for (int32_t free : {0, 6, 13, -5}) EXPECT_TRUE(IsMarkupHandleFree(context, free)) << free;

  // Another markup document's elements do not count.
  ASSERT_EQ(facade.CreateMarkupDocument("b.dwg"), S_OK);
  EXPECT_TRUE(IsMarkupHandleFree(context, 9));
  context->ActiveDocument = 0;
  EXPECT_FALSE(IsMarkupHandleFree(context, 9));
}

}  // namespace
}  // namespace lumen::control
