// Toolkit objects held by the tests: destroyed with Destroy(1), as their callers own them.
#pragma once

#include <memory>

namespace dgn::testing {

struct Destroyer {
  template <typename T>
  void operator()(T* object) const { object->Destroy(1); }
};
template <typename T>
using Owned = std::unique_ptr<T, Destroyer>;

}  // namespace dgn::testing
