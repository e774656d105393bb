// KeyTrack: a run of frames, some of them keys, each holding a view record (a Camera) and a block of
// extra values, with every frame between the keys filled by interpolating seven channels of the
// record: eye, target and up (cubic from four keys on), the viewport pair, the scale and three extra
// values (always linear). A sweep makes nine keys by turning a view about an axis.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry.h"
#include "graphic_records.h"
#include "track_channel.h"

namespace prism {

static_assert(sizeof(Camera) == 136, "a track entry's view record is a camera");

struct TrackEntry {
  uint32_t key = 0;  // nonzero: a key
  uint32_t unused = 0;
  Camera view;
  uint8_t extra[64] = {};  // bytes 32-43: the three floats of channel 6
};
static_assert(sizeof(TrackEntry) == 208);

// A turn of the view about `axis` through `point` by `angle` (radians) in all, from frame `start` to `end`.
struct TrackSweep {
  uint32_t start = 0, end = 0;
  Triple point, axis;
  double angle = 0;
};

class KeyTrack {
 public:
  // Frames beyond this are refused: a track of a stored record cannot ask for more memory than that.
  static constexpr uint32_t kMaxFrames = 1u << 16;

  // A track of frames 0 .. last_index; with `key`, frame last_index is a key holding it.
  KeyTrack(uint32_t last_index, const Camera* key, const uint8_t* extra);
  // Nine keys from start to end, each turned a further eighth of the sweep's angle.
  KeyTrack(const Camera& key, const uint8_t* extra, const TrackSweep& sweep);
  // The track a type-6 record carries, filled; E_FAIL for more than kMaxFrames frames. Entries whose
  // index is past the last frame are dropped.
  static HRESULT FromRecord(const KeyTrackRecord& record, KeyTrack** out);

  void SetKey(uint32_t index, const Camera* view, const uint8_t* extra);
  // Every frame from the first key on gets the interpolated values; frames before it copy it.
  void Fill();

  const std::vector<TrackEntry>& entries() const { return entries_; }
  uint32_t lastIndex() const { return lastIndex_; }
  int32_t firstIndex() const { return firstIndex_; }
  int32_t keyCount() const { return keyCount_; }
  bool dirty() const { return dirty_; }
  bool swept() const { return sweepFlag_; }
  double rate = 15.0;
  int32_t transformFlag = 1;
  // The box (minimum x, y, z, maximum x, y, z) that, with the transform flag, every filled frame's
  // near and far depths are fitted to; all zero: none.
  double transform[6] = {0, 0, 0, 0, 0, 0};

 private:
  void Resize(uint32_t last_index);
  // The transform fitted to a view when the flag is set and any of its values is beyond `tolerance`.
  void ApplyTransform(Camera* view, double tolerance) const;

  std::vector<TrackEntry> entries_;
  uint32_t lastIndex_ = 0;
  int32_t firstIndex_ = 0;
  int32_t keyCount_ = 0;
  bool dirty_ = true, sweepFlag_ = false;
  // Channels 0-2 eye, target, up; 4 the viewport pair; 5 the scale; 6 the extra floats.
  TrackChannel eye_{3, false}, target_{3, false}, up_{3, false};
  TrackChannel pair_{2, true}, scale_{1, true}, extra_{3, true};
};

}  // namespace prism
