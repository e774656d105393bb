// The V8 design files of the corpus that the toolkit's and the filter's tests open, and a corpus
// file's name as a test's name.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace dgn::testing {

inline constexpr const char* kV8CorpusFiles[] = {
    "bsi_2dMetricGeneral_seed.dgn", "bsi_3dMetricGeneral_v8xm.dgn",
    "bsi_AnnotationAttachment_Section_Plan_Elevation.dgn", "bsi_Complex_Element_Sample_dataset.dgn",
    "bsi_FindMultiLines.dgn", "bsi_ItemTypes.dgn", "bsi_REFERENCE_2005.dgn", "bsi_SurfaceCreateTool.dgn",
    "bsi_dim_center.dgn", "gdal_test_dgnv8.dgn", "tika_testDGN8.dgn"};

// What is not a letter or a digit becomes '_'.
inline std::string CorpusTestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace dgn::testing
