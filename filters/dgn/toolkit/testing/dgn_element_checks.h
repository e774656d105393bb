// What the element tests ask of an element read from a record: the bytes it writes back and the
// lines it dumps (the end of the dump as "<end>").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dgn_element.h"
#include "core/dgn_byte_buffer.h"
#include "core/dgn_record_io.h"
#include "dgn_record_builder.h"

namespace dgn::testing {

inline Bytes WriteBack(DgnElement* element) {
  DgnByteBuffer out(256);
  DgnRecordWriter writer(out);
  EXPECT_TRUE(element->WriteV8(writer));
  return Bytes(out.GetData(), out.GetData() + out.GetLength());
}

inline std::vector<std::string> DumpOf(DgnElement* element) {
  std::vector<std::string> lines;
  element->Dump([&](const char* line) { lines.push_back(line ? line : "<end>"); });
  return lines;
}

}  // namespace dgn::testing
