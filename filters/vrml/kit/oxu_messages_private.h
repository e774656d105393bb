// Testing seam of the message channel: where the standard sinks write their text (the debug output).
#pragma once

#include <cstdio>

using OxuStandardWriter = void (*)(FILE* stream, const char* text);
// Null puts back the debug output.
void oxu_set_standard_writer(OxuStandardWriter writer);
