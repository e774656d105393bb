#include "key_track.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace prism {

namespace {

constexpr size_t kExtraFloats = 32;
// A filled frame is fitted only to a transform with a value beyond this.
constexpr double kTransformTolerance = 1e-10;

void PutTriple(Triple* t, const double* v) { *t = {v[0], v[1], v[2]}; }

}  // namespace

KeyTrack::KeyTrack(uint32_t last_index, const Camera* key, const uint8_t* extra) {
  Resize(std::min(last_index, kMaxFrames - 1));
  if (key) SetKey(lastIndex_, key, extra);
}

KeyTrack::KeyTrack(const Camera& key, const uint8_t* extra, const TrackSweep& sweep) {
  const uint32_t end = std::min(sweep.end, kMaxFrames - 1), start = std::min(sweep.start, end);
  Resize(end);
  firstIndex_ = static_cast<int32_t>(start);
  const double step = (double(end) - double(start)) / 8.0, turn = sweep.angle / 8.0;
  Camera current = key;
  for (int i = 0; i <= 8; ++i) {
    SetKey(static_cast<uint32_t>(start + i * step), &current, extra);
    RotateCamera(&current, sweep.axis, sweep.point, turn);  // a refused turn leaves the view as it was
  }
  sweepFlag_ = true;
}

HRESULT KeyTrack::FromRecord(const KeyTrackRecord& record, KeyTrack** out) {
  *out = nullptr;
  if (record.lastIndex >= kMaxFrames) return E_FAIL;
  auto* track = new (std::nothrow) KeyTrack(record.lastIndex, nullptr, nullptr);
  if (!track) return E_OUTOFMEMORY;
  track->rate = record.rate;
  track->transformFlag = record.transformFlag;
  track->sweepFlag_ = record.sweepFlag != 0;
  std::memcpy(track->transform, record.transform, sizeof track->transform);
  for (const KeyTrackRecord::Entry& stored : record.entries) {
    if (stored.index > track->lastIndex_) continue;
    TrackEntry& entry = track->entries_[stored.index];
    uint32_t key = 0;
    std::memcpy(&key, stored.bytes, 4);
    std::memcpy(&entry.view, stored.bytes + 8, sizeof entry.view);
    std::memset(entry.extra, 0, sizeof entry.extra);
    if (key && !entry.key) ++track->keyCount_;
    entry.key = key ? 1 : 0;
  }
  if (track->keyCount_ > 0) track->Fill();
  *out = track;
  return S_OK;
}

void KeyTrack::Resize(uint32_t last_index) {
  lastIndex_ = last_index;
  entries_.resize(size_t(last_index) + 1);
}

void KeyTrack::SetKey(uint32_t index, const Camera* view, const uint8_t* extra) {
  index = std::min(index, kMaxFrames - 1);
  if (index > lastIndex_) Resize(index);
  TrackEntry& entry = entries_[index];
  if (!entry.key) ++keyCount_;
  entry.key = 1;
  if (view) entry.view = *view;
  if (extra) std::memcpy(entry.extra, extra, sizeof entry.extra);
  dirty_ = true;
  Fill();
}

void KeyTrack::ApplyTransform(Camera* view, double tolerance) const {
  if (!transformFlag || std::none_of(transform, transform + 6, [&](double v) { return std::fabs(v) > tolerance; }))
    return;
  Box box;
  std::copy(transform, transform + 3, box.min);
  std::copy(transform + 3, transform + 6, box.max);
  FitCameraDepth(view, box);  // a view it cannot be fitted to stays as it is
}

void KeyTrack::Fill() {
  auto first = std::find_if(entries_.begin(), entries_.end(), [](const TrackEntry& e) { return e.key != 0; });
  if (first == entries_.end()) return;
  if (first != entries_.begin()) ApplyTransform(&first->view, 0);
  TrackEntry before = *first;
  before.key = 0;
  for (auto it = entries_.begin(); it != first; ++it) *it = before;
  TrackChannel* channels[] = {&eye_, &target_, &up_, &pair_, &scale_, &extra_};
  for (TrackChannel* c : channels) c->ClearKeys();
  int k = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const TrackEntry& e = entries_[i];
    if (!e.key) continue;
    const int32_t frame = static_cast<int32_t>(i);
    const double eye[3] = {e.view.eye.x, e.view.eye.y, e.view.eye.z};
    const double target[3] = {e.view.target.x, e.view.target.y, e.view.target.z};
    const double up[3] = {e.view.up.x, e.view.up.y, e.view.up.z};
    const double pair[2] = {e.view.viewportX, e.view.viewportY};
    float f[3];
    std::memcpy(f, e.extra + kExtraFloats, sizeof f);
    const double extra[3] = {f[0], f[1], f[2]};
    eye_.AddKey(k, frame, eye);
    target_.AddKey(k, frame, target);
    up_.AddKey(k, frame, up);
    pair_.AddKey(k, frame, pair);
    scale_.AddKey(k, frame, &e.view.scale);
    extra_.AddKey(k, frame, extra);
    ++k;
  }
  // Frames are resampled from 0, so a frame's sample is at its own index.
  const int32_t frames = static_cast<int32_t>(entries_.size());
  const std::vector<double>& eyes = eye_.Resample(frames, 0);
  const std::vector<double>& targets = target_.Resample(frames, 0);
  const std::vector<double>& ups = up_.Resample(frames, 0);
  const std::vector<double>& pairs = pair_.Resample(frames, 0);
  const std::vector<double>& scales = scale_.Resample(frames, 0);
  const std::vector<double>& extras = extra_.Resample(frames, 0);
  const TrackEntry* last_key = nullptr;
  for (size_t i = size_t(first - entries_.begin()); i < entries_.size(); ++i) {
    TrackEntry& e = entries_[i];
    if (e.key) {
      last_key = &e;
      ApplyTransform(&e.view, kTransformTolerance);
      continue;
    }
    e.view = last_key->view;
    PutTriple(&e.view.eye, &eyes[3 * i]);
    PutTriple(&e.view.target, &targets[3 * i]);
    PutTriple(&e.view.up, &ups[3 * i]);
    e.view.viewportX = pairs[2 * i];
    e.view.viewportY = pairs[2 * i + 1];
    e.view.scale = scales[i];
    float f[3];
    for (int c = 0; c < 3; ++c) f[c] = static_cast<float>(std::clamp(extras[3 * i + c], 0.0, 1.0));
    std::memcpy(e.extra + kExtraFloats, f, sizeof f);
    ApplyTransform(&e.view, kTransformTolerance);
  }
  dirty_ = false;
}

}  // namespace prism
