// What a module declares so that GetProcAddress finds its exports by ordinal: a table of
// {ordinal, exported name}, defined once in the module with LUMEN_ORDINAL_TABLE:
//
//   LUMEN_ORDINAL_TABLE({1, "KvUnzipClose"}, {2, "KvUnzipExtract"});
#pragma once

#include "wintypes.h"

struct LumenOrdinalEntry {
  WORD ordinal;
  const char* name;
};

// The exported symbol GetProcAddress reads; the table ends with an entry of ordinal 0.
#define LUMEN_ORDINAL_TABLE_SYMBOL "lumen_ordinal_table"

#define LUMEN_ORDINAL_TABLE(...)                                                                \
  extern "C" __attribute__((visibility("default"))) const LumenOrdinalEntry lumen_ordinal_table[] = { \
      __VA_ARGS__, {0, nullptr}}
