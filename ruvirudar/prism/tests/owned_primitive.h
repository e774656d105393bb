// A primitive from the pool for one test, returned to it at the end of the scope.
#pragma once

#include "graphic_primitive.h"

namespace prism {

struct Owned {
  Owned() : p(NewPrimitive(nullptr)) {}
  ~Owned() { DeletePrimitive(p); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  GraphicPrimitive* operator->() const { return p; }
  GraphicPrimitive* p;
};

}  // namespace prism
