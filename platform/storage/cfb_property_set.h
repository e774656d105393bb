// The summary property sets of the compound-file library, inside the library.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/cfb.h"

struct CfbPropertyRecord {
  uint32_t id = 0;
  uint32_t unused = 0;
  uint32_t present = 0;
  int32_t kind = 0;  // how the caller handed the value over
  std::vector<uint8_t> value;
};

struct CfbPropertySet {
  CfbPropertyRecord records[CFB_PROPSET_MAX_PROPERTIES];
  int32_t count = 0;
  int32_t kind = CFB_PROPSET_SUMMARY;
};

namespace lumen::cfb {

int32_t WritePropertySet(CfbPropertySet* set, CfbStream* stream);
void FreePropertySet(CfbPropertySet*& set);

}  // namespace lumen::cfb
