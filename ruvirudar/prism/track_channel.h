// One interpolated channel of a key track: values of one, two or three components keyed at frame
// numbers and resampled into one dense value a frame, linearly, or (from four keys on, unless the
// channel is linear only) through the natural cubic spline of the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prism {

class TrackChannel {
 public:
  TrackChannel(int dims, bool linear_only) : dims_(dims), linearOnly_(linear_only) {}

  void ClearKeys();
  // Key k (0, 1, ...) holds `value` at `frame`; the dense samples are stale afterwards.
  void AddKey(int k, int32_t frame, const double* value);
  // The dense samples of frames first_frame .. first_frame + frames - 1 (`dims` values a frame).
  const std::vector<double>& Resample(int32_t frames, int32_t first_frame);

  int dims() const { return dims_; }
  bool valid() const { return valid_; }
  bool hasKeys() const { return hasKeys_; }
  int keyCount() const { return static_cast<int>(keyFrames_.size()); }

 private:
  void FillLinear(int32_t frames, int32_t first_frame);
  void FillCubic(int32_t frames, int32_t first_frame);
  double* Sample(int32_t position) { return dense_.data() + size_t(position) * dims_; }
  const double* Key(int k) const { return keyValues_.data() + size_t(k) * dims_; }

  int dims_;
  bool linearOnly_;
  bool valid_ = false;
  bool hasKeys_ = false;
  std::vector<double> dense_;
  std::vector<int32_t> keyFrames_;
  std::vector<double> keyValues_;
};

}  // namespace prism
