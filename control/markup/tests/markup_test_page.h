// A one-page content-stream document for markup tests that need a real view of a page.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/control_state.h"
#include "testing/test_support.h"

namespace lumen::control::test {

// Writes a content stream of the one page to `path` and opens it in `file`, owned by `state`, with
// its first layout active.
inline void OpenOnePageDocument(const lumen::testing::content::Page& page, const std::string& path,
                                CControlState* state, CDocumentFile* file) {
  namespace cs = lumen::testing::content;
  cs::Document stream;
  stream.layouts.push_back({"", {page}});
  lumen::testing::WriteBytes(path, cs::WriteContentStream(stream).bytes);
  file->SetOwner(state);
  ASSERT_EQ(file->OpenContentStream(nullptr, path, nullptr, "plan"), 1);
  ASSERT_EQ(file->SetActiveLayout(0), 1);
}

}  // namespace lumen::control::test
