// For the tests: the glyph polygons of sheet blocks, and what glyph_oracle.py works out for a line of
// text from the font file alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/kv_block_content.h"
#include "testing/test_support.h"

namespace lumen::solidworks::testing {

using Polygons = std::vector<std::vector<std::vector<std::pair<long, long>>>>;  // glyph, contour, point

// The filled polygons of a block's records from `from` on, one entry a poly-polygon call.
inline Polygons FilledOf(const kv::Content2D& c, size_t from = 0) {
  Polygons out;
  for (size_t n = from; n < c.records.size(); ++n) {
    const kv::Record2D& r = c.records[n];
    if (r.kind != kv::Record2DKind::FilledPolygons) continue;
    auto& glyph = out.emplace_back();
    size_t point = r.first;
    for (uint32_t k = 0; k < r.rings; ++k) {
      auto& ring = glyph.emplace_back();
      for (uint32_t i = 0; i < c.ringCounts[r.firstRing + k]; ++i, ++point)
        ring.emplace_back(long(c.points[2 * point]), long(c.points[2 * point + 1]));
    }
  }
  return out;
}

// One line of `text` from (x, y) at `height`, as the oracle works it out for the face fc-match gives
// for `family`.
inline Polygons GlyphOracle(const std::string& family, double height, double x, double y, const std::string& text) {
  const std::string script = std::string(LUMEN_SOLIDWORKS_TESTS_DIR) + "/glyph_oracle.py";
  char numbers[3][64];
  std::snprintf(numbers[0], sizeof numbers[0], "%.17g", height);
  std::snprintf(numbers[1], sizeof numbers[1], "%.17g", x);
  std::snprintf(numbers[2], sizeof numbers[2], "%.17g", y);
  const auto run = lumen::testing::RunCommand({"/usr/bin/python3", script, family, numbers[0], numbers[1], numbers[2], text});
  EXPECT_EQ(run.status, 0) << run.err;
  Polygons out;
  std::istringstream words(run.out);
  for (std::string word; words >> word;) {
    if (word == "glyph") {
      out.emplace_back();
    } else if (word == "contour" && !out.empty()) {
      out.back().emplace_back();
    } else if (!out.empty() && !out.back().empty()) {
      long px = 0, py = 0;
      std::sscanf(word.c_str(), "%ld,%ld", &px, &py);
      out.back().back().emplace_back(px, py);
    }
  }
  return out;
}

// Every point within `tolerance` units of the oracle's (one unit: 16.16 rounding against the exact
// curve), glyph by glyph and contour by contour.
inline void ExpectSamePolygons(const Polygons& ours, const Polygons& oracle, const std::string& what, long tolerance = 1) {
  ASSERT_EQ(ours.size(), oracle.size()) << what;
  for (size_t g = 0; g < ours.size(); ++g) {
    ASSERT_EQ(ours[g].size(), oracle[g].size()) << what << " glyph " << g;
    for (size_t c = 0; c < ours[g].size(); ++c) {
      ASSERT_EQ(ours[g][c].size(), oracle[g][c].size()) << what << " glyph " << g << " contour " << c;
      for (size_t i = 0; i < ours[g][c].size(); ++i) {
        EXPECT_NEAR(ours[g][c][i].first, oracle[g][c][i].first, tolerance) << what << " " << g << "/" << c << "/" << i;
        EXPECT_NEAR(ours[g][c][i].second, oracle[g][c][i].second, tolerance) << what << " " << g << "/" << c << "/" << i;
      }
    }
  }
}

}  // namespace lumen::solidworks::testing
