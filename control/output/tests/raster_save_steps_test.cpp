// The steps of a raster save against the test engine: the page count probed while unknown, each page
// drawn centred and added to a new engine document, one conversion of all pages, and no conversion
// once adding a page failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "com/activation.h"
#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/output/raster_save.h"
#include "control/testing/test_engine_client.h"
#include "interfaces/engine_document.h"

namespace {

using lumen::testing::TestEngine;
using lumen::testing::engine::Answer;
using ::testing::Contains;

class RasterSaveStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, CLSCTX_INPROC_SERVER, &document_.EngineDocument), S_OK);
    engine_.script().Set("KvEngineDocument.GetPageExtent", Answer{200.0, 100.0});
    request_.path = "/out/pages.tif";
    request_.format = "TIFF";
    request_.width = request_.height = 1000;
    request_.bitsPerPixel = 8;
    request_.allPages = true;
    engine_.script().ClearCalls();
  }
  void TearDown() override { document_.EngineDocument = nullptr; }
  int Count(const std::string& text) {
    const auto calls = engine_.Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.starts_with(text); }));
  }

  TestEngine engine_;
  lumen::control::CControlState state_;
  CDocumentFile document_;
  lumen::control::RasterSaveRequest request_;
};

TEST_F(RasterSaveStepsTest, AllPagesAreDrawnCentredAndConvertedOnce) {
  engine_.script().Queue("KvEngineDocument.GetPageCount", Answer{-1});
  engine_.script().Queue("KvEngineDocument.GetPageCount", Answer{-1});
  engine_.script().Set("KvEngineDocument.GetPageCount", Answer{3});
  EXPECT_EQ(lumen::control::SaveRaster(state_, document_, request_), S_OK);
  const auto calls = engine_.Calls();
  // The count appears after pages 0 and 1 were selected.
  EXPECT_EQ(Count("KvEngineDocument.GetPageCount"), 3);
  EXPECT_EQ(Count("KvEngineDocument#1.SetActivePage") + Count("KvEngineDocument.SetActivePage"), 2 + 3 + 1);
  EXPECT_EQ(Count("KvDisplay.Draw("), 3);
  // 200 x 100 units in 1000 x 1000 dots: scale 5, 250 rows of background above the page.
  EXPECT_THAT(calls, Contains(::testing::HasSubstr(", 0, 0, 250, 1000, 500, 0, 0, 5, 5)")));
  EXPECT_EQ(Count("KvEngineDocument.AddRasterPage(1,"), 1);
  EXPECT_EQ(Count("KvEngineDocument.AddRasterPage(0,"), 2);
  EXPECT_EQ(Count("KvConverter.ConvertRaster("), 1);
  EXPECT_THAT(calls, Contains(::testing::StartsWith("KvConverter.ConvertRaster(\"/out/pages.tif\"")));
}

TEST_F(RasterSaveStepsTest, AFailedPageStopsTheLoopAndNothingIsConverted) {
  engine_.script().Set("KvEngineDocument.GetPageCount", Answer{3});
  engine_.script().Queue("KvEngineDocument.AddRasterPage", Answer{});
  engine_.script().Queue("KvEngineDocument.AddRasterPage", Answer::Result(E_OUTOFMEMORY));
  EXPECT_EQ(lumen::control::SaveRaster(state_, document_, request_), E_FAIL);
  EXPECT_EQ(Count("KvDisplay.Draw("), 2);
  EXPECT_EQ(Count("KvConverter.ConvertRaster("), 0);
}

TEST_F(RasterSaveStepsTest, MissingComponentsEndTheSaveBeforeAnythingIsDrawn) {
  engine_.script().FailCreation("KvDisplay", E_FAIL);
  EXPECT_EQ(lumen::control::SaveRaster(state_, document_, request_), E_FAIL);
  engine_.script().FailCreation("KvDisplay", S_OK);
  request_.bitsPerPixel = 16;
  EXPECT_EQ(lumen::control::SaveRaster(state_, document_, request_), E_INVALIDARG);
  // A size the dialog lets through but no bitmap can hold.
  request_.bitsPerPixel = 24;
  request_.width = request_.height = 2000000000;
  EXPECT_EQ(lumen::control::SaveRaster(state_, document_, request_), E_OUTOFMEMORY);
  EXPECT_EQ(Count("KvDisplay.Draw("), 0);
}

}  // namespace
