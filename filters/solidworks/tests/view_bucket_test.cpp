// View buckets, the viewer's component data and visual properties from writer-made streams at the
// file versions where their stored forms change.
#include <gtest/gtest.h>

#include <functional>

#include "archive_context.h"
#include "archive_writer.h"
#include "read_at.h"
#include "view_bucket.h"

namespace lumen::solidworks {
namespace {

using testing::ArchiveWriter;
using testing::ReadAt;

// An empty bucket at `v` (no 2D flag set), with `twoD` when the version stores it.
ArchiveWriter& EmptyBucket(ArchiveWriter& w, int32_t v, int32_t twoD = 0) {
  w.Doubles({0, 0, 1}).Long(0).Long(0).Double(1).Long(25);
  if (v >= 1181) {
    w.Long(twoD);
    if (twoD) w.Transform({}, 0, 0, 0, 1);
  }
  const int sets = 7 + (v >= 1858) + (v >= 1876) * 2 + (v >= 2033);
  for (int i = 0; i < sets; ++i) w.Long(0);
  if (v < 2650) w.Long(0);
  if (v >= 596) w.Count(0);
  if (v >= 1216) w.Count(0);
  if (v >= 1236) w.Long(0);
  if (v >= 2650) w.Count(0);
  if (v >= 2771)
    for (int i = 0; i < 4; ++i) w.Long(0);
  return w;
}

// A view bucket's fields after its bucket, with `children` written by the caller.
ArchiveWriter& ViewFields(ArchiveWriter& w, int32_t v, int32_t flagValue, int32_t children) {
  w.Long(1).Transform({}, 5, 0, 0, 1);
  if (v >= 1290) w.Long(0);
  w.Long(7).Long(1).Long(2).Long(3).Long(4).Long(5).Long(flagValue).Long(children);
  return w;
}

TEST(ViewBucket, FlagsChildrenAndTriplesByVersion) {
  for (auto [v, flag, flags] : {std::tuple{915, 1, 1}, std::tuple{915, 0, 0}, std::tuple{916, 6, 6}}) {
    ArchiveWriter w;
    w.Object("uiViewBucket_c");
    EmptyBucket(w, v);
    ViewFields(w, v, flag, 0);
    ReadAt(v, w, [&, v = v, flags = flags](ArchiveReader& ar) {
      const auto* view = ar.ReadObjectOf<uiViewBucket_c>();
      EXPECT_EQ(view->flags_, flags) << v;
      ASSERT_NE(view->transform1_, nullptr);
      EXPECT_EQ(view->transform1_->Translation().x, 5);
      EXPECT_EQ(view->value1_, 7);
    });
  }

  // Two children, each with its own bucket and 2D flag; at 2640 one triple read and dropped.
  ArchiveWriter nested;
  nested.Object("uiViewBucket_c");
  EmptyBucket(nested, 2640, 1);
  ViewFields(nested, 2640, 1, 2);
  for (int child = 0; child < 2; ++child) {
    nested.Object("uiViewBucket_c");
    EmptyBucket(nested, 2640, child);
    ViewFields(nested, 2640, 1, 0);
    nested.Long(0);
  }
  nested.Long(1).Long(1).Long(2).Long(3);
  ReadAt(2640, nested, [](ArchiveReader& ar) {
    const auto* view = ar.ReadObjectOf<uiViewBucket_c>();
    ASSERT_EQ(view->children_.size(), 2u);
    EXPECT_EQ(view->children_[0]->bucket_.twoD_, 0);
    EXPECT_EQ(view->children_[1]->bucket_.twoD_, 1);
    EXPECT_EQ(ContextOf(ar).TwoDimensional(), 0);
  });

  // A child of another class ends the stream.
  ArchiveWriter wrongChild;
  wrongChild.Object("uiViewBucket_c");
  EmptyBucket(wrongChild, 3000);
  ViewFields(wrongChild, 3000, 1, 1);
  wrongChild.Object("CDWordArray", 0);
  wrongChild.Count(0);
  ArchiveReader ar(wrongChild.bytes());
  suArchiveContext_c context(&ar);
  context.SetFileVersion(3000);
  context.Register();
  EXPECT_THROW(ar.ReadObject(), ArchiveError);
}

ArchiveWriter& Material(ArchiveWriter& w, int32_t v) {
  w.String("A").String("B").Doubles({1, 1, 1, 0.3125, 0, 0});
  if (v >= 2360) w.Long(0);
  if (v >= 2389)
    for (int i = 0; i < 5; ++i) w.Long(1);
  if (v >= 2566) w.String("");
  if (v >= 3508) w.Long(0);
  return w.Dword(0);
}

TEST(ViewBucket, VisualPropertiesAndComponentDataByVersion) {
  ArchiveWriter visual;
  visual.Object("moVisualProperties_c");
  visual.Dword(0x0000FF).Dword(0x00FF00).Dword(0xFF0000);
  Material(visual, 3000).String("paint").Long(2).Long(3).String("second");
  ReadAt(3000, visual, [](ArchiveReader& ar) {
    const auto* properties = ar.ReadObjectOf<moVisualProperties_c>();
    EXPECT_EQ(properties->colour_, 0x0000FFu);
    EXPECT_EQ(properties->secondName_, "second");
    EXPECT_EQ(properties->value4_, 0);
  });

  // Before 174 the third colour is the default grey and a colour equal to it becomes 0.
  ArchiveWriter old;
  old.Object("moVisualProperties_c");
  old.Dword(0xC0C0C0);  // only the first colour before 173 (the second from 212)
  Material(old, 172);
  ReadAt(172, old, [](ArchiveReader& ar) {
    const auto* properties = ar.ReadObjectOf<moVisualProperties_c>();
    EXPECT_EQ(properties->colour_, 0u);
    EXPECT_EQ(properties->thirdColour_, 0xC0C0C0u);
  });

  struct Case {
    int32_t version, shownStored, shown, mode;
  };
  for (const Case& c : {Case{2130, 5, 1, 6}, Case{3000, 5, 5, 6}, Case{3000, 0, 0, 3}}) {
    ArchiveWriter w;
    w.Object("moViewerComponentData_c");
    w.String("Bolt-2").Transform({0, 1, 0, -1, 0, 0, 0, 0, 1}, 0.01, 0, 0, 1);
    w.Doubles({0, 0, 0, 1, 1, 1, -1, -1, -1, 1.7});
    w.Null().String("Bolt").Long(c.shownStored).Dword(1).Dword(2).String("c").String("d").Long(4);
    if (c.version >= 2149) w.Long(2).Dword(7).Dword(8);
    if (c.version >= 2725) {
      w.Long(c.mode);
      if (c.mode != 6) w.Long(10).Long(11);
    }
    if (c.version >= 2971) w.Dword(0).Dword(0);
    ReadAt(c.version, w, [&](ArchiveReader& ar) {
      const auto* data = ar.ReadObjectOf<moViewerComponentData_c>();
      EXPECT_EQ(data->name_, "Bolt-2");
      EXPECT_EQ(data->shown_, c.shown) << c.version;
      EXPECT_EQ(data->modeValues_[0], c.mode == 6 ? 0 : 10) << c.version;
      EXPECT_EQ(data->indexes_.size(), c.version >= 2149 ? 2u : 0u);
      EXPECT_EQ(data->box_.radius, 1.7);
      mgPoint_c p(1, 0, 0);
      data->placement_.TransformPoint(&p);
      EXPECT_NEAR(p.x, 0.01, 1e-15);
      EXPECT_NEAR(p.y, 1, 1e-15);
    });
  }
}

}  // namespace
}  // namespace lumen::solidworks
