#include <gtest/gtest.h>

#include <vector>

#include "kit/oxu_kit.h"
#include "kit/oxu_kit_private.h"

namespace {

struct Base {
  OxuObject object;
  int32_t a;
  double b;
};
struct Child {
  Base base;
  int32_t c;
};
struct BaseRecord {
  OxuClassRecord root;
  int32_t (*value)(Base*);  // 13
};
struct ChildRecord {
  BaseRecord base;
  int32_t (*extra)(Child*);  // 14
};

BaseRecord base_record;
bool base_ready = false;
ChildRecord child_record;
bool child_ready = false;
std::vector<const char*> cleanups;

const BaseRecord* Base_class();
int32_t Base_init(OxuObject* o) {
  int32_t rc = OxuObject_init(o);
  if (rc != OXU_OK) return rc;
  oxu_object_set_class(o, &Base_class()->root);
  return OXU_OK;
}
OxuObject* Base_new() { return oxu_object_new(&Base_class()->root); }
int32_t Base_value(Base*) { return 7; }
void record_cleanup(OxuClassRecord* r) { cleanups.push_back(r->class_name); }

const BaseRecord* Base_class() {
  if (base_ready) return &base_record;
  if (oxu_class_begin(base_record, OxuObject_class(), "TestBase", sizeof(Base)) != OXU_OK) return nullptr;
  base_record.root.init = Base_init;
  base_record.root.new_object = Base_new;
  base_record.root.class_cleanup = record_cleanup;
  base_record.value = Base_value;
  base_ready = true;
  return &base_record;
}

const ChildRecord* Child_class();
int32_t Child_init(OxuObject* o) {
  const ChildRecord* record = Child_class();
  int32_t rc = Base_init(o);
  if (rc != OXU_OK) return rc;
  oxu_object_set_class(o, &record->base.root);
  return OXU_OK;
}
OxuObject* Child_new() { return oxu_object_new(&Child_class()->base.root); }

const ChildRecord* Child_class() {
  if (child_ready) return &child_record;
  if (oxu_class_begin(child_record, Base_class(), "TestChild", sizeof(Child)) != OXU_OK) return nullptr;
  child_record.base.root.init = Child_init;
  child_record.base.root.new_object = Child_new;
  child_ready = true;
  return &child_record;
}

int32_t registry_position(const OxuClassRecord* record) {
  for (size_t i = 0; i < oxu_registered_class_count(); ++i)
    if (oxu_registered_class(i) == record) return static_cast<int32_t>(i);
  return -1;
}

int32_t method_sum(OxuObject*, va_list* arguments) {
  int32_t x = va_arg(*arguments, int32_t);
  int32_t y = va_arg(*arguments, int32_t);
  return x + y;
}
int32_t method_seven(OxuObject*, va_list*) { return 7; }

TEST(ClassRecords, SubclassFirstUseRegistersParentFirstAndCopiesItsWords) {
  const ChildRecord* child = Child_class();
  ASSERT_NE(child, nullptr);
  EXPECT_LT(registry_position(&Base_class()->root), registry_position(&child->base.root));
  EXPECT_LT(registry_position(OxuObject_class()), registry_position(&Base_class()->root));
  EXPECT_EQ(child->base.value, Base_value);  // inherited word
  EXPECT_EQ(child->extra, nullptr);          // a word of its own that it does not set
  EXPECT_EQ(child->base.root.parent, &Base_class()->root);
  EXPECT_STREQ(child->base.root.class_name, "TestChild");
  EXPECT_EQ(child->base.root.instance_size, sizeof(Child));
  EXPECT_EQ(child->base.root.destroy, OxuObject_destroy);

  auto* object = reinterpret_cast<Child*>(child->base.root.new_object());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->base.object.klass, &child->base.root);
  EXPECT_EQ(object->base.a, 0);
  EXPECT_EQ(object->base.b, 0.0);
  EXPECT_EQ(OxuObject_is_a(&object->base.object, &child->base.root, 0), 1);
  EXPECT_EQ(OxuObject_is_a(&object->base.object, &Base_class()->root, 0), 0);
  EXPECT_EQ(OxuObject_is_a(&object->base.object, &Base_class()->root, 1), 1);
  EXPECT_EQ(OxuObject_is_a(&object->base.object, OxuObject_class(), 1), 0);
  EXPECT_EQ(OxuObject_is_a(&object->base.object, OxuObject_class(), 2), 1);

  object->base.a = 5;
  auto* copy = reinterpret_cast<Child*>(OxuObject_clone(&object->base.object));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->base.a, 5);
  EXPECT_EQ(copy->base.object.klass, &child->base.root);
  OxuObject_delete(&copy->base.object);
  OxuObject_delete(&object->base.object);
}

TEST(ClassRecords, DynamicMethodsByName) {
  auto* base = const_cast<BaseRecord*>(Base_class());
  auto* child = const_cast<ChildRecord*>(Child_class());
  OxuObject* object = child->base.root.new_object();
  int32_t first = oxu_method_index("test_sum");
  EXPECT_EQ(oxu_method_index("test_sum"), first);
  EXPECT_NE(oxu_method_index("Test_sum"), first);  // names are compared exactly
  EXPECT_EQ(oxu_method_call(object, 0, 1, 2), OXU_E_NO_METHOD);
  EXPECT_EQ(oxu_method_exists(object, 0), 0);

  ASSERT_EQ(oxu_method_set(&base->root, 0, method_sum), OXU_OK);
  ASSERT_EQ(oxu_method_set(&base->root, 7, method_seven), OXU_OK);  // the table grows; entry 0 stays
  EXPECT_EQ(oxu_method_call(object, 0, 20, 22), 42);                // found on the parent's table
  EXPECT_EQ(oxu_method_call(object, 7), 7);
  EXPECT_EQ(oxu_method_call(object, 5), OXU_E_NO_METHOD);
  EXPECT_EQ(oxu_method_call(object, 12), OXU_E_NO_METHOD);
  EXPECT_EQ(oxu_method_exists(object, 7), 1);
  OxuObject_delete(object);
}

TEST(ClassRecords, StringComparisons) {
  struct Case {
    const char *a, *b;
    size_t n;
    int32_t expected;
  } cases[] = {
      {"abc", "ABCDE", 3, 0}, {"abc", "ABCDE", 4, 1}, {"abc", "ABC", 5, 0},
      {"abc", "ABD", 2, 0},   {"abc", "ABD", 3, 1},   {"", "", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(oxu_strncasecmp(c.a, c.b, c.n), c.expected) << c.a << " " << c.b << " " << c.n;
  EXPECT_EQ(oxu_strcasecmp("Gear", "gEAR"), 0);
  EXPECT_EQ(oxu_strcasecmp("Gear", "Gears"), 1);
  char text[] = "MiXed";
  EXPECT_STREQ(oxu_str_lower(text), "mixed");
  EXPECT_STREQ(oxu_str_upper(text), "MIXED");
  char* field = oxu_strdup("old");
  EXPECT_STREQ(oxu_str_replace(&field, "new"), "new");
  std::free(field);
  EXPECT_EQ(oxu_strdup(nullptr), nullptr);
}

TEST(ClassRecords, AllocationFailuresAreReported) {
  auto* base = const_cast<BaseRecord*>(Base_class());
  oxu_fail_allocations_after(0);
  EXPECT_EQ(base->root.new_object(), nullptr);
  EXPECT_EQ(oxu_method_set(&base->root, 40, method_seven), OXU_E_MEMORY);
  EXPECT_EQ(oxu_method_index("never stored"), OXU_E_MEMORY);
  EXPECT_EQ(oxu_strdup("x"), nullptr);
  oxu_fail_allocations_after(-1);
  EXPECT_EQ(oxu_method_find(&base->root, 40), nullptr);  // the table was left as it was
}

TEST(ClassRecords, ShutdownRunsCleanupsInReverseOrderAndSkipsUnregistered) {
  EXPECT_EXIT(
      {
        Child_class();
        static BaseRecord orphan;
        oxu_class_begin(orphan, OxuObject_class(), "Orphan", sizeof(Base));
        orphan.root.class_cleanup = record_cleanup;
        oxu_unregister_class(&orphan.root);
        oxu_classes_shutdown();
        // The child inherited the recording cleanup; it runs before its parent's, the orphan's never.
        bool ok = cleanups.size() == 2 && std::string(cleanups[0]) == "TestChild" &&
                  std::string(cleanups[1]) == "TestBase" && oxu_registered_class_count() == 0;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
