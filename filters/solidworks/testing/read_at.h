// Reading a writer-made stream under a file version, for the tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "archive.h"
#include "archive_context.h"
#include "archive_writer.h"

namespace lumen::solidworks::testing {

// Reads `w`'s bytes at `version` with `read`, which must take them all.
inline void ReadAt(int32_t version, const ArchiveWriter& w, const std::function<void(ArchiveReader&)>& read) {
  ArchiveReader ar(w.bytes());
  suArchiveContext_c context(&ar);
  context.SetFileVersion(version);
  context.Register();
  read(ar);
  EXPECT_TRUE(ar.AtEnd()) << "version " << version << ": " << ar.Remaining() << " bytes left";
}

}  // namespace lumen::solidworks::testing
