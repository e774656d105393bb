// The drawing scale of a DGN model: what its coordinates are multiplied by on their way to the engine.
#pragma once

#include "dgn_toolkit.h"

namespace lumen {

// From the model's range: a drawing under 10000 units on either axis is enlarged to 10000 on its
// smaller one, a drawing over 1e9 shrunk to 2e6 on its larger one, any other kept at 1.
double DgnDrawingScale(const dgn::DgnRangeBlock& range);

}  // namespace lumen
