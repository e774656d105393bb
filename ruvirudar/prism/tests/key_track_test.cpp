// Key tracks: keys interpolated into every frame, sweeps, and tracks made from their records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "key_track.h"

namespace prism {
namespace {

Camera View(double x) {
  Camera c;
  c.eye = {x, 0, 0};
  c.target = {0, 0, 0};
  c.up = {0, 0, 1};
  c.scale = 2 * x;
  return c;
}

TEST(KeyTrack, KeysFillTheFramesBetweenThem) {
  KeyTrack track(8, nullptr, nullptr);
  const Camera a = View(0), b = View(4), c = View(16);
  track.SetKey(0, &a, nullptr);
  track.SetKey(4, &b, nullptr);
  track.SetKey(8, &c, nullptr);
  EXPECT_FALSE(track.dirty());
  EXPECT_EQ(track.keyCount(), 3);
  // Three keys: straight lines between them.
  EXPECT_DOUBLE_EQ(track.entries()[2].view.eye.x, 2);
  EXPECT_DOUBLE_EQ(track.entries()[6].view.eye.x, 10);
  EXPECT_DOUBLE_EQ(track.entries()[6].view.scale, 20);
  EXPECT_EQ(track.entries()[6].key, 0u);
  // One key alone: every frame holds it, the frames before it too.
  KeyTrack single(5, nullptr, nullptr);
  single.SetKey(3, &b, nullptr);
  for (const TrackEntry& e : single.entries()) EXPECT_EQ(e.view.eye.x, 4);
}

// The track transform is a box every filled frame's depths are fitted to. Eye on +z looking at the origin,
// box z 10 to 20: at eye z 30 the depths are 10 and 20, near 10 x 0.95 = 9.5, far the eye distance 30;
// at z 35 (frame 2, halfway to the key at z 40) near 15 x 0.95 = 14.25, far 35; at 40, 19 and 40.
TEST(KeyTrack, TheTransformFitsEveryFilledFrameToItsBox) {
  auto along_z = [](double z) {
    Camera c;
    c.eye = {0, 0, z};
    c.up = {0, 1, 0};
    return c;
  };
  const Camera a = along_z(30), b = along_z(40);
  KeyTrack track(6, nullptr, nullptr);
  const double box[6] = {-1, -1, 10, 1, 1, 20};
  std::memcpy(track.transform, box, sizeof box);
  track.SetKey(1, &a, nullptr);
  track.SetKey(5, &b, nullptr);
  const struct {
    int frame;
    double nearDepth, farDepth;
  } cases[] = {{0, 9.5, 30}, {1, 9.5, 30}, {3, 14.25, 35}, {5, 19, 40}, {6, 19, 40}};
  for (const auto& c : cases) {
    EXPECT_NEAR(track.entries()[size_t(c.frame)].view.nearDepth, c.nearDepth, 1e-12) << "frame " << c.frame;
    EXPECT_NEAR(track.entries()[size_t(c.frame)].view.farDepth, c.farDepth, 1e-12) << "frame " << c.frame;
  }
  // Flag clear, or a box of zeros: the depths stay as the keys hold them.
  for (bool flag : {false, true}) {
    KeyTrack plain(4, nullptr, nullptr);
    plain.transformFlag = flag ? 1 : 0;
    if (!flag) std::memcpy(plain.transform, box, sizeof box);
    plain.SetKey(0, &a, nullptr);
    plain.SetKey(4, &b, nullptr);
    EXPECT_EQ(plain.entries()[2].view.nearDepth, 0);
    EXPECT_EQ(plain.entries()[2].view.farDepth, 0);
  }
}

TEST(KeyTrack, SweepsPutNineKeysEachTurnedFurther) {
  TrackSweep sweep;
  sweep.start = 0;
  sweep.end = 80;
  sweep.axis = {0, 0, 1};
  sweep.angle = M_PI;
  KeyTrack track(View(1), nullptr, sweep);
  EXPECT_TRUE(track.swept());
  EXPECT_EQ(track.keyCount(), 9);
  for (uint32_t frame = 0; frame <= 80; ++frame)
    EXPECT_EQ(track.entries()[frame].key != 0, frame % 10 == 0) << frame;
  EXPECT_NEAR(track.entries()[80].view.eye.x, -1, 1e-9);
  EXPECT_NEAR(track.entries()[40].view.eye.y, 1, 1e-9);
}

TEST(KeyTrack, RecordsMakeTracksWithinTheirFrames) {
  KeyTrackRecord record;
  record.lastIndex = 4;
  for (uint32_t index : {0u, 4u, 9u}) {
    KeyTrackRecord::Entry e{index, {}};
    const uint32_t key = 1;
    const Camera view = View(index);
    std::memcpy(e.bytes, &key, 4);
    std::memcpy(e.bytes + 8, &view, sizeof view);
    record.entries.push_back(e);
  }
  KeyTrack* track = nullptr;
  ASSERT_EQ(KeyTrack::FromRecord(record, &track), S_OK);
  EXPECT_EQ(track->keyCount(), 2);  // frame 9 lies past the last frame
  EXPECT_EQ(track->entries().size(), 5u);
  EXPECT_DOUBLE_EQ(track->entries()[1].view.eye.x, 1);
  delete track;
  record.lastIndex = 0xFFFFFFFFu;
  EXPECT_EQ(KeyTrack::FromRecord(record, &track), E_FAIL);
  EXPECT_EQ(track, nullptr);
}

}  // namespace
}  // namespace prism
