#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/oxu_kit.h"
#include "kit/oxu_kit_private.h"

namespace {

const DataType kInt{1, 0, sizeof(int32_t), 0, nullptr};
const DataType kString{2, 0, sizeof(char*), 0, nullptr};
const DataTypeDetails kStringArrayDetails{0, nullptr, nullptr, &kString, 0, nullptr, nullptr, nullptr, nullptr, 0};
const DataType kStringArray{7, 0, sizeof(DataArray), 0, &kStringArrayDetails};
const DataType kTypedRef{22, 0, sizeof(DataTypedRef), 0, nullptr};

std::vector<int32_t> ints(DataArray& a) {
  std::vector<int32_t> out;
  for (int32_t i = a.low; i <= a.high; ++i) {
    void* e = nullptr;
    DataArray_at(&a, i, &e);
    out.push_back(*static_cast<int32_t*>(e));
  }
  return out;
}

TEST(DataArrays, InsertBelowInsideAndAboveTheRange) {
  DataArray a;
  ASSERT_EQ(DataArray_init(&a, &kInt, 1, 0), OXU_OK);
  void* e = &a;
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(DataArray_first(&a, &e), 1);
  EXPECT_EQ(e, nullptr);
  for (int32_t v : {10, 20, 30}) DataArray_append(&a, &v);
  int32_t v = 5;
  ASSERT_EQ(DataArray_insert(&a, 0, &v), OXU_OK);
  EXPECT_EQ(a.low, 0);
  EXPECT_EQ(ints(a), (std::vector<int32_t>{5, 10, 20, 30}));
  v = 15;
  ASSERT_EQ(DataArray_insert(&a, 2, &v), OXU_OK);
  EXPECT_EQ(ints(a), (std::vector<int32_t>{5, 10, 15, 20, 30}));
  v = 60;
  ASSERT_EQ(DataArray_insert(&a, 7, &v), OXU_OK);
  EXPECT_EQ(a.high, 7);
  EXPECT_EQ(ints(a), (std::vector<int32_t>{5, 10, 15, 20, 30, 0, 0, 60}));
  v = -1;
  ASSERT_EQ(DataArray_insert(&a, -3, &v), OXU_OK);
  EXPECT_EQ(a.low, -3);
  EXPECT_EQ(a.cursor, -3);
  EXPECT_EQ(ints(a), (std::vector<int32_t>{-1, 0, 0, 5, 10, 15, 20, 30, 0, 0, 60}));
  EXPECT_EQ(DataArray_remove(&a, 8), OXU_FAIL);  // outside -3..7
  EXPECT_EQ(DataArray_at(&a, 8, &e), OXU_FAIL);
  EXPECT_EQ(e, nullptr);
  DataArray_free(&a);
  EXPECT_EQ(a.low, 1);
  EXPECT_EQ(a.high, 0);
}

TEST(DataArrays, RemovingTheLastElementAndIterating) {
  DataArray a;
  DataArray_init(&a, &kInt, 1, 3);
  EXPECT_EQ(ints(a), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(DataArray_remove(&a, 2), OXU_OK);
  EXPECT_EQ(a.cursor, 2);
  EXPECT_EQ(DataArray_remove(&a, 2), OXU_OK);
  EXPECT_EQ(DataArray_remove(&a, 1), OXU_OK);
  EXPECT_EQ(a.high, 0);
  EXPECT_EQ(a.cursor, 0);  // low - 1
  for (int32_t v : {1, 2, 3}) DataArray_append(&a, &v);
  std::vector<int32_t> seen;
  void* e = nullptr;
  for (int32_t more = DataArray_first(&a, &e); more == 0; more = DataArray_next(&a, &e)) seen.push_back(*static_cast<int32_t*>(e));
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  int32_t v = 4;
  EXPECT_EQ(DataArray_append_raw(&a, &v), OXU_FAIL);  // no room reserved: never written past the storage
  ASSERT_EQ(DataArray_reserve(&a, 5), OXU_OK);
  EXPECT_EQ(DataArray_append_raw_pair(&a, &v, &v), 5);
  EXPECT_EQ(DataArray_append_raw(&a, &v), OXU_FAIL);
  DataArray_free(&a);
}

TEST(DataArrays, GrowthFailureLeavesTheArrayAsItWas) {
  DataArray a;
  DataArray_init(&a, &kInt, 1, 2);
  oxu_fail_allocations_after(0);
  int32_t v = 9;
  EXPECT_EQ(DataArray_append(&a, &v), OXU_FAIL);
  EXPECT_EQ(DataArray_insert(&a, 1, &v), OXU_E_MEMORY);
  oxu_fail_allocations_after(-1);
  EXPECT_EQ(ints(a), (std::vector<int32_t>{0, 0}));
  DataArray_free(&a);
}

// Kinds 2, 7 and 22 own their contents: copies are deep and frees complete (ASan checks both).
TEST(TypedValues, DeepCopyAndFreeOfStringsArraysAndTypedReferences) {
  char* text = oxu_strdup("gear");
  char* copy = nullptr;
  ASSERT_EQ(DataType_copy_value(&kString, &text, &copy), OXU_OK);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, "gear");
  char* none = nullptr;
  char* none_copy = reinterpret_cast<char*>(1);
  EXPECT_EQ(DataType_copy_value(&kString, &none, &none_copy), OXU_OK);
  EXPECT_EQ(none_copy, nullptr);
  DataType_free_value(&copy, &kString, 0);
  EXPECT_EQ(copy, nullptr);

  DataArray names;
  DataType_init_value(&names, &kStringArray);
  for (const char* n : {"a", "bb", "ccc"}) {
    char* s = oxu_strdup(n);
    DataArray_append(&names, &s);
    std::free(s);
  }
  auto* ref_block = static_cast<DataArray*>(std::malloc(sizeof(DataArray)));
  ASSERT_EQ(DataType_copy_value(&kStringArray, &names, ref_block), OXU_OK);
  DataTypedRef ref{&kStringArray, ref_block}, ref_copy{};
  ASSERT_EQ(DataType_copy_value(&kTypedRef, &ref, &ref_copy), OXU_OK);
  EXPECT_NE(ref_copy.value, ref.value);
  auto* copied = static_cast<DataArray*>(ref_copy.value);
  void* e = nullptr;
  DataArray_at(copied, 3, &e);
  EXPECT_STREQ(*static_cast<char**>(e), "ccc");
  DataArray_at(&names, 3, &e);
  EXPECT_NE(*static_cast<char**>(e), nullptr);
  void* e2 = nullptr;
  DataArray_at(copied, 3, &e2);
  EXPECT_NE(*static_cast<char**>(e), *static_cast<char**>(e2));

  DataType_free_value(&ref_copy, &kTypedRef, 0);
  DataType_free_value(&ref, &kTypedRef, 0);
  DataType_free_value(&names, &kStringArray, 0);
  DataType_free_value(&text, &kString, 0);
}

TEST(TypedValues, DefaultsAndRecordFields) {
  const int32_t enum_values[] = {4, 5};
  const DataTypeDetails enum_details{2, enum_values, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0};
  const DataType enumeration{4, 0, sizeof(int32_t), 0, &enum_details};
  struct Pair {
    int32_t kind;
    char* name;
  };
  const DataField fields[] = {{"kind", &enumeration, offsetof(Pair, kind)}, {"name", &kString, offsetof(Pair, name)}};
  const DataTypeDetails record_details{2, nullptr, fields, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0};
  const DataType record{5, 0, sizeof(Pair), 0, &record_details};
  Pair pair;
  std::memset(&pair, 0xAB, sizeof pair);
  ASSERT_EQ(DataType_init_value(&pair, &record), OXU_OK);
  EXPECT_EQ(pair.kind, 4);
  EXPECT_EQ(pair.name, nullptr);
  DataTypedRef whole{&record, &pair}, field{};
  ASSERT_EQ(DataType_find_field(&whole, "name", &field), OXU_OK);
  EXPECT_EQ(field.value, &pair.name);
  EXPECT_EQ(DataType_find_field(&whole, "Name", &field), OXU_E_NOT_FOUND);
  DataTypedRef not_record{&kInt, &pair};
  EXPECT_EQ(DataType_find_field(&not_record, "name", &field), OXU_E_NOT_FOUND);
}

std::vector<intptr_t> freed;
void record_free(intptr_t v) { freed.push_back(v); }

TEST(PropertyLists, RemovalMovesTheLastEntryAndKindsAreChecked) {
  int32_t colour = -1, label = -1;
  ASSERT_EQ(oxu_property_kind_register("Color index", record_free, &colour), OXU_OK);
  ASSERT_EQ(oxu_property_kind_register("Label", nullptr, &label), OXU_OK);
  const char* name = nullptr;
  ASSERT_EQ(oxu_property_kind_name(colour, &name), OXU_OK);
  EXPECT_STREQ(name, "Color index");
  EXPECT_EQ(oxu_property_kind_name(120, &name), OXU_E_ARGUMENT);
  PropertyList* list = nullptr;
  EXPECT_EQ(PropertyList_first(&list, &colour, nullptr), OXU_NO_MORE);
  EXPECT_EQ(PropertyList_add(&list, 120, 1), OXU_E_ARGUMENT);
  PropertyList_add(&list, colour, 11);
  PropertyList_add(&list, label, 22);
  PropertyList_add(&list, colour, 33);
  intptr_t value = 0;
  EXPECT_EQ(PropertyList_get(&list, colour, &value), OXU_OK);
  EXPECT_EQ(value, 11);  // the first of two
  freed.clear();
  EXPECT_EQ(PropertyList_remove(&list, colour), OXU_OK);
  EXPECT_EQ(freed, std::vector<intptr_t>{11});
  int32_t kind = -1;
  ASSERT_EQ(PropertyList_first(&list, &kind, &value), OXU_OK);
  EXPECT_EQ(value, 33);  // the old third now stands first
  ASSERT_EQ(PropertyList_next(&list, &kind, &value), OXU_OK);
  EXPECT_EQ(value, 22);
  EXPECT_EQ(PropertyList_next(&list, &kind, &value), OXU_NO_MORE);
  PropertyList_set(&list, colour, 44);
  EXPECT_EQ(freed, (std::vector<intptr_t>{11, 33}));
  EXPECT_EQ(PropertyList_remove(&list, 121), OXU_E_NOT_FOUND);
  PropertyList_free(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(freed, (std::vector<intptr_t>{11, 33, 44}));
  EXPECT_EQ(PropertyList_get(&list, colour, &value), OXU_E_NOT_FOUND);

  oxu_fail_allocations_after(0);
  EXPECT_EQ(PropertyList_add(&list, colour, 1), OXU_E_MEMORY);
  oxu_fail_allocations_after(-1);
  ASSERT_EQ(oxudb_register_property_kinds(), OXU_OK);
  ASSERT_EQ(oxu_property_kind_name(oxu_kind_being_purged, &name), OXU_OK);
  EXPECT_STREQ(name, "Being Purged");
  EXPECT_EQ(oxu_kind_pd_params, 0);
}

}  // namespace
