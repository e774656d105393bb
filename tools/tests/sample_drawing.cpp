// sample_drawing PATH [broken|cut|cut-single|layouts]: writes a small content stream of two pages of
// 1000 x 800 drawing units for the render tool: page 1 a red sheet with a blue frame, page 2 a green
// sheet. With "broken" the stream is cut inside its first page; with "cut" it ends just before the end
// of its last page; "cut-single" holds page 1 alone, cut just before its end; "layouts" adds a second
// layout, "Elevation", of one blue sheet standing upright, 800 x 1000 units.
#include <cstdio>
#include <string>

#include "kernel/command_usage.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/content/tests/vector_test_support.h"
#include "testing/test_support.h"

namespace cs = lumen::testing::content;
using vector_test::List;

namespace {

cs::Page Sheet(COLORREF fill, bool frame, int width = 1000, int height = 800) {
  List list;
  const int right = width - 1, bottom = height - 1;
  list.Attr(65, fill).Attr(64, fill).Rect(16, 0, 0, right, bottom);
  if (frame) list.Attr(64, vector_test::kBlue).Line(0, 0, right, 0).Line(0, bottom, right, bottom);
  cs::Page page;
  page.page_rect = page.first_rect = {0, 0, right, bottom};
  page.records = {cs::VectorBlock({.name = "sheet"}), cs::Data(16, list.bytes())};
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: sample_drawing PATH [broken|cut|cut-single|layouts]\n";
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {}, {}, kUsage); answer >= 0) return answer;
  const std::string mode = argc == 3 ? argv[2] : "";
  if (argc < 2 || argc > 3 ||
      (argc == 3 && mode != "broken" && mode != "cut" && mode != "cut-single" && mode != "layouts")) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  cs::Document document;
  document.filter_name = "Sample drawing";
  document.layouts = {{"Sheets", {Sheet(vector_test::kRed, true), Sheet(vector_test::kGreen, false)}}};
  if (mode == "cut-single") document.layouts[0].pages.resize(1);
  if (mode == "layouts") document.layouts.push_back({"Elevation", {Sheet(vector_test::kBlue, false, 800, 1000)}});
  std::vector<uint8_t> bytes = cs::WriteContentStream(document).bytes;
  // The stream ends with the end-of-page marker (a 32-bit code) of its last page.
  if (mode == "broken") bytes.resize(bytes.size() / 2);
  if (mode == "cut" || mode == "cut-single") bytes.resize(bytes.size() - 4);
  lumen::testing::WriteBytes(argv[1], bytes);
  return 0;
}
