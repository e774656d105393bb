// The STEP reader's draw list, as the kit's point buffer feeds it: a stand-in that keeps nothing while
// no draw list is open and counts the calls it receives.
#pragma once

#include <cstdint>

void step_drawlist_add(int32_t count, const double* x, const double* y, const double* z);
int32_t step_drawlist_calls();
void step_drawlist_reset_calls();
