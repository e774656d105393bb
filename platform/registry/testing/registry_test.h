// A test fixture with a fresh, empty registry of its own for every test; its folder also serves the
// test as scratch space.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "registry/testing/scoped_registry_root.h"

namespace lumen::testing {

class RegistryTest : public ::testing::Test {
 protected:
  const std::string& registryRoot() const { return registry_.path(); }

 private:
  ScopedRegistryRoot registry_;
};

}  // namespace lumen::testing
