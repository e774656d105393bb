// How key point questions travel: the kind (or index) and the argument as addresses of 32-bit values,
// a null address meaning 0, and the answer as three doubles.
#pragma once

#include <cstdint>

namespace dgn {

inline int32_t dgn_key_point_value(const void* value) { return value ? *static_cast<const int32_t*>(value) : 0; }

inline void dgn_store_key_point(void* out, double x, double y, double z) {
  auto* p = static_cast<double*>(out);
  p[0] = x, p[1] = y, p[2] = z;
}

}  // namespace dgn
