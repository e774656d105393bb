// Markup XML of 100,000 elements (100 users of 1,000 polylines, rectangles and texts): written with
// GetMarkupXml and read back with SetMarkupXml, next to xmllint --noout parsing the same text from a
// scratch file (the time of the whole process). The summary gives the times and the reading ratio.
#include <chrono>
#include <cstdio>
#include <string>

#include "control/markup/markup_context.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_manager.h"
#include "testing/test_support.h"

namespace {

using namespace lumen::control;
using Clock = std::chrono::steady_clock;

constexpr int kUsers = 100, kPerUser = 1000;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Fill(CMarkupFacade* facade) {
  CMarkupManager* document = facade->Context.ActiveManager();
  for (int u = 0; u < kUsers; ++u) {
    CMarkupUserSet* set = document->AddUser("user " + std::to_string(u));
    for (int i = 0; i < kPerUser; ++i) {
      auto* e = set->AddElement(new CMarkupEntity(set, &facade->Context));
      e->Type = static_cast<int16_t>(2 + i % 4);
      e->Corner1 = {i * 1.5, u * 2.0, 0}, e->Corner2 = {i * 1.5 + 40, u * 2.0 + 25, 0};
      if (e->Type == 2) e->Points = {{0, 0, 0}, {i * 1.0, 5, 0}, {i * 2.0, 9, 0}, {3, i * 1.0, 0}};
      if (e->Type == 5) e->Text = "Check the weld seam " + std::to_string(i);
    }
  }
}

}  // namespace

int main() {
  CMarkupFacade facade(nullptr, nullptr);
  facade.CreateMarkupDocument("bench.dwg");
  Fill(&facade);
  std::string xml;
  auto start = Clock::now();
  facade.GetMarkupXml(&xml);
  const double write_ms = Since(start);
  start = Clock::now();
  facade.SetMarkupXml(xml);
  const double read_ms = Since(start);

  lumen::testing::TempDir dir;
  const std::string path = dir / "markup.xml";
  lumen::testing::WriteText(path, xml);
  double lint_ms = -1;
  if (!lumen::testing::FindProgram("xmllint").empty()) {
    start = Clock::now();
    const auto run = lumen::testing::RunCommand({"xmllint", "--noout", path});
    if (run.status == 0) lint_ms = Since(start);
  }
  std::printf("markup XML of %d elements, %zu bytes\n", kUsers * kPerUser, xml.size());
  std::printf("write (GetMarkupXml): %.1f ms\nread (SetMarkupXml): %.1f ms\n", write_ms, read_ms);
  if (lint_ms > 0) std::printf("xmllint --noout: %.1f ms\nread / xmllint: %.2f\n", lint_ms, read_ms / lint_ms);
  return 0;
}
