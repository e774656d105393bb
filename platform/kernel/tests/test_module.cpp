// A module for the loader tests: two exports, an ordinal table (with one ordinal that names nothing)
// and, from CMake, a version block.
#include "kernel/module_exports.h"

extern "C" __attribute__((visibility("default"))) int TestModuleAdd(int a, int b) { return a + b; }
extern "C" __attribute__((visibility("default"))) const char* TestModuleName() { return "kernel test module"; }

LUMEN_ORDINAL_TABLE({7, "TestModuleAdd"}, {9, "TestModuleName"}, {8, "NotExported"});
