// What the content-stream tests share: a control state, a folder for stream files, and documents
// opened from streams the test writer made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/content/content_page.h"
#include "control/content/document_file.h"
#include "control/content/document_services.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/control_state.h"
#include "testing/test_support.h"

namespace content_test {

namespace cs = lumen::testing::content;
using lumen::control::CContentPage;

// `n` bytes of a pattern that changes with `seed`.
inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(seed + i * 7 + (i >> 8));
  return bytes;
}

// A page with a vector block whose first data record is `first_size` bytes.
inline cs::Page VectorPage(const std::string& name, size_t first_size = 100) {
  cs::Page page;
  page.name = name;
  page.records.push_back(cs::VectorBlock({.name = name + " block"}));
  page.records.push_back(cs::Data(16, Pattern(first_size)));
  return page;
}

// A document of one layout with these pages.
inline cs::Document OneLayout(std::vector<cs::Page> pages, std::string layout = "") {
  cs::Document document;
  document.layouts.push_back({std::move(layout), std::move(pages)});
  return document;
}

class ContentStreamTest : public ::testing::Test {
 protected:
  ~ContentStreamTest() override { lumen::control::SetDocumentServices({}); }

  std::string WriteFile(const std::vector<uint8_t>& bytes) {
    std::string path = folder_ / ("stream" + std::to_string(files_++) + ".kvc");
    lumen::testing::WriteBytes(path, bytes);
    return path;
  }
  std::unique_ptr<CDocumentFile> NewDocument() {
    auto document = std::make_unique<CDocumentFile>();
    document->SetOwner(&state_);
    return document;
  }
  // Opens the bytes as a content-stream file; *opened gets OpenContentStream's answer.
  std::unique_ptr<CDocumentFile> OpenBytes(const std::vector<uint8_t>& bytes, int* opened) {
    auto document = NewDocument();
    *opened = document->OpenContentStream(nullptr, WriteFile(bytes), nullptr, "key");
    return document;
  }
  // Opens the document's stream and selects its first layout and page, as the document open does.
  std::unique_ptr<CDocumentFile> Open(const cs::Document& d) {
    int opened = 0;
    auto document = OpenBytes(cs::WriteContentStream(d).bytes, &opened);
    EXPECT_EQ(opened, 1);
    if (opened) {
      EXPECT_EQ(document->SetActiveLayout(0), 1);
    }
    return document;
  }

  lumen::control::CControlState state_;
  lumen::testing::TempDir folder_;
  int files_ = 0;
};

}  // namespace content_test
