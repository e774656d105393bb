/*
 * Walks a snapshot enumerator over strings whose hand-out can be made to fail and whose live
 * copies are counted. TextItems is the policy that copies a stored string to the heap and takes it
 * back, and TestEnum is the interface being enumerated. Each test takes back the copies it
 * received and ends by checking that g_live is zero, so a leaked copy shows up.
 */
#include "com/snapshot_enumerator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TestEnum : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{6C2E5B1A-3D47-4F0E-9A51-2B8D7E40C913}");
  virtual HRESULT Next(ULONG count, std::string** out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(TestEnum** copy) = 0;
};

int g_live = 0;

// Hands out heap copies; the item "bad" cannot be handed.
struct TextItems : lumen::ArrayOrSingleArguments<E_INVALIDARG> {
  using Item = std::string*;
  using Stored = std::string;
  static HRESULT Hand(const Stored& text, Item* out) {
    // Fails before touching the output or the counter, so the refused item itself needs no
    // undoing.
    if (text == "bad") return E_OUTOFMEMORY;
    *out = new std::string(text);
    ++g_live;
    return S_OK;
  }
  static void Take(Item& item) {
    delete item;
    item = nullptr;
    --g_live;
  }
};

using TextEnum = lumen::SnapshotEnumerator<TestEnum, TextItems>;

TEST(SnapshotEnumerator, AFailedNextGivesNothingAndKeepsItsPlace) {
  lumen::ComPtr<TestEnum> e = lumen::ComPtr<TestEnum>::Adopt(TextEnum::Create({"a", "b", "bad", "c"}));
  std::string* out[4] = {};
  // Starts at a wrong number, so that the zero below proves that a failing Next writes the count.
  ULONG fetched = 99;
  EXPECT_EQ(e->Next(3, out, &fetched), E_OUTOFMEMORY);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(g_live, 0);  // "a" and "b" were taken back
  ASSERT_EQ(e->Next(2, out, &fetched), S_OK);  // the walk did not move
  EXPECT_EQ(*out[0], "a");
  EXPECT_EQ(*out[1], "b");
  TextItems::Take(out[0]);
  TextItems::Take(out[1]);
  // Skipping passes over "bad" without handing it out, so its error does not arise.
  EXPECT_EQ(e->Skip(1), S_OK);
  ASSERT_EQ(e->Next(4, out, &fetched), S_FALSE);  // "c" and then the end
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(*out[0], "c");
  TextItems::Take(out[0]);
  EXPECT_EQ(g_live, 0);
}

TEST(SnapshotEnumerator, ArgumentRulesAndClones) {
  lumen::ComPtr<TestEnum> e = lumen::ComPtr<TestEnum>::Adopt(TextEnum::Create({"x", "y"}));
  std::string* out[2] = {};
  EXPECT_EQ(e->Next(1, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(e->Next(2, out, nullptr), E_INVALIDARG);  // more than one needs the number fetched
  EXPECT_EQ(e->Clone(nullptr), E_INVALIDARG);
  ASSERT_EQ(e->Next(1, out, nullptr), S_OK);
  lumen::ComPtr<TestEnum> copy;
  ASSERT_EQ(e->Clone(copy.put()), S_OK);
  ULONG fetched = 0;
  ASSERT_EQ(copy->Next(1, out + 1, &fetched), S_OK);  // the clone goes on from the same place
  EXPECT_EQ(*out[1], "y");
  EXPECT_EQ(e->Skip(5), S_FALSE);
  EXPECT_EQ(e->Reset(), S_OK);
  // The copy is still at its end although the original was reset, because each keeps a position of
  // its own.
  EXPECT_EQ(copy->Skip(1), S_FALSE);
  TextItems::Take(out[0]);
  TextItems::Take(out[1]);
  EXPECT_EQ(g_live, 0);
}

}  // namespace
