// Linked into a GoogleTest program, gives every test a fresh, empty registry of its own, made before
// the fixture's SetUp and removed after its TearDown.
#include <gtest/gtest.h>

#include <memory>

#include "registry/testing/scoped_registry_root.h"

namespace {

class FreshRegistryPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    root_ = std::make_unique<lumen::testing::ScopedRegistryRoot>();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { root_.reset(); }

 private:
  std::unique_ptr<lumen::testing::ScopedRegistryRoot> root_;
};

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRegistryPerTest);
  return true;
}();

}  // namespace
