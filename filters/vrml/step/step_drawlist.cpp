#include "step_drawlist.h"

namespace {
int32_t calls = 0;
}

void step_drawlist_add(int32_t, const double*, const double*, const double*) { ++calls; }
int32_t step_drawlist_calls() { return calls; }
void step_drawlist_reset_calls() { calls = 0; }
