#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/oxu_kit.h"
#include "kit/oxu_messages_private.h"

namespace {

std::vector<std::pair<FILE*, std::string>> written;
void record(FILE* stream, const char* text) { written.emplace_back(stream, text); }

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    written.clear();
    oxu_set_standard_writer(record);
    ASSERT_EQ(oxu_messages_init(), OXU_OK);
  }
  void TearDown() override {
    oxu_messages_shutdown();
    oxu_set_standard_writer(nullptr);
  }
};

TEST_F(MessagesTest, StandardSinksSplitSeveritiesBetweenOutputAndError) {
  oxu_message_printf(1024, "model %s", "gear.wrl");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].first, stderr);
  EXPECT_EQ(written[0].second, "model gear.wrl");
  written.clear();
  oxu_message_printf(1, "note");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].first, stdout);
  written.clear();
  oxu_message_printf(0x4000, "nobody listens");  // in neither default mask
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(oxu_messages_enabled(0x4000), 0);
  EXPECT_EQ(oxu_messages_enabled(1024), 1);
}

TEST_F(MessagesTest, PrefixesContinuationLinesAndLeadingNewlines) {
  ASSERT_EQ(oxu_prefix_set(1024, "Error: "), OXU_OK);
  EXPECT_EQ(oxu_prefix_length(1024), 7u);
  oxu_message_printf(1024, "\n\nbad %d", 3);
  oxu_message_printf(1024 | 8192, "plain");
  oxu_message_printf(1024 | 32768, "more");
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0].second, "\n\nError: bad 3");
  EXPECT_EQ(written[1].second, "plain");
  EXPECT_EQ(written[2].second, "       more");
  oxu_prefix_set(1024, nullptr);
  EXPECT_EQ(oxu_prefix_length(1024), 0u);
}

TEST_F(MessagesTest, SinkMasksAndStreamMasks) {
  std::vector<std::string> own;
  OxuSink* sink = nullptr;
  ASSERT_EQ(oxu_sink_add([](int32_t, const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                         nullptr, nullptr, &own, &sink),
            OXU_OK);
  oxu_sink_mask(sink, 0, 0x4000);
  oxu_message_printf(0x4000, "mine");
  EXPECT_EQ(own, std::vector<std::string>{"mine"});
  oxu_sink_mask(sink, 0x4000, 0);
  uint32_t mask = 1;
  oxu_sink_get_mask(sink, &mask);
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(oxu_messages_enabled(0x4000), 0);
  oxu_sink_remove(sink);

  oxu_stream_mask(stderr, 0xFFFFFFFF, 0);  // removes the standard error sink
  oxu_message_printf(1024, "gone");
  EXPECT_TRUE(written.empty());
}

TEST(StandardSink, WritesNoEscapesIntoAFileOrPipe) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  oxu_standard_control(0, 3, 4, 4 | 16 | 2, file);
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

struct Calls {
  std::vector<int> order;
};
void first_hook(HookList*, void* user, void*) { static_cast<Calls*>(user)->order.push_back(1); }
void second_hook(HookList*, void* user, void*) { static_cast<Calls*>(user)->order.push_back(2); }

TEST(HookLists, NamedListsCallInOrderAndCountReferences) {
  HookList* list = nullptr;
  HookList* again = nullptr;
  ASSERT_EQ(oxu_hook_find_or_create("After Test", &list), OXU_OK);
  ASSERT_EQ(oxu_hook_find_or_create("After Test", &again), OXU_OK);
  EXPECT_EQ(list, again);
  Calls calls;
  for (int i = 0; i < 7; ++i) ASSERT_EQ(oxu_hook_add(list, i % 2 ? second_hook : first_hook, &calls), OXU_OK);
  EXPECT_EQ(oxu_hook_remove(list, second_hook, &calls), OXU_OK);
  EXPECT_EQ(oxu_hook_remove(list, second_hook, &calls), OXU_E_NOT_FOUND);
  oxu_hook_call(list, nullptr);
  EXPECT_EQ(calls.order, (std::vector<int>{1, 1, 1, 1}));
  calls.order.clear();
  oxu_hook_call_while(list, &calls, [](HookList*, void* c) { return static_cast<Calls*>(c)->order.size() < 2 ? 1 : 0; });
  EXPECT_EQ(calls.order.size(), 2u);
  oxu_hook_release(list);
  HookList* third = nullptr;
  oxu_hook_find_or_create("After Test", &third);
  EXPECT_EQ(third, list);  // still held once
  oxu_hook_release(third);
  oxu_hook_release(third);
}

}  // namespace

namespace {
TEST(MessageCatalogue, NineLookupsGiveEightBuffersOfEmptyText) {
  std::vector<const char*> texts;
  for (int i = 0; i < 9; ++i) texts.push_back(oxu_message_text(41690 + i));
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(texts[i], "") << i;
    for (int j = i + 1; j < 8; ++j) EXPECT_NE(texts[i], texts[j]) << i << " " << j;
  }
  EXPECT_EQ(texts[8], texts[0]);
  char out[32] = "old";
  oxu_message_format(out, sizeof out, 41706, 12, "file.wrl");
  EXPECT_STREQ(out, "");
  EXPECT_EQ(oxu_stub_one(1, "x"), 1);
  EXPECT_EQ(oxu_stub_zero(), 0);
}
}  // namespace
