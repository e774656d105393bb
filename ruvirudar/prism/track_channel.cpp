#include "track_channel.h"

#include <algorithm>

#include "bspline.h"

namespace prism {

void TrackChannel::ClearKeys() {
  keyFrames_.clear();
  keyValues_.clear();
  valid_ = false;
}

void TrackChannel::AddKey(int k, int32_t frame, const double* value) {
  if (k < 0) return;
  if (size_t(k) >= keyFrames_.size()) {
    keyFrames_.resize(size_t(k) + 1, 0);
    keyValues_.resize((size_t(k) + 1) * dims_, 0.0);
  }
  keyFrames_[k] = frame;
  std::copy(value, value + dims_, keyValues_.begin() + size_t(k) * dims_);
  valid_ = false;
  if (frame >= 0) hasKeys_ = true;
}

const std::vector<double>& TrackChannel::Resample(int32_t frames, int32_t first_frame) {
  if (valid_ && dense_.size() == size_t(std::max(frames, 0)) * dims_) return dense_;
  dense_.assign(size_t(std::max(frames, 0)) * dims_, 0.0);
  if (frames > 0 && !keyFrames_.empty()) {
    // The linear fill is also what a cubic fill starts from and keeps when its system is singular.
    FillLinear(frames, first_frame);
    if (!linearOnly_ && keyCount() >= 4) FillCubic(frames, first_frame);
  }
  valid_ = true;
  return dense_;
}

void TrackChannel::FillLinear(int32_t frames, int32_t first_frame) {
  auto put = [&](int64_t position, const double* v) {
    if (position >= 0 && position < frames) std::copy(v, v + dims_, Sample(int32_t(position)));
  };
  int last = keyCount() - 1;
  int64_t first_at = int64_t(keyFrames_[0]) - first_frame, last_at = int64_t(keyFrames_[last]) - first_frame;
  for (int64_t p = 0; p < std::min<int64_t>(first_at, frames); ++p) put(p, Key(0));
  for (int k = 0; k < last; ++k) {
    int64_t f = int64_t(keyFrames_[k]) - first_frame, g = int64_t(keyFrames_[k + 1]) - first_frame;
    for (int64_t p = std::max<int64_t>(f, 0); p < std::min<int64_t>(g, frames); ++p) {
      double s = double(p - f) / double(g - f);
      double* out = Sample(int32_t(p));
      for (int d = 0; d < dims_; ++d) out[d] = Key(k)[d] + s * (Key(k + 1)[d] - Key(k)[d]);
    }
  }
  for (int64_t p = std::max<int64_t>(last_at, 0); p < frames; ++p) put(p, Key(last));
}

// The D = last - first key frame samples from the first key on, at parameters i / (D - 1): the last
// of them, like the last key's own frame, holds the last key.
void TrackChannel::FillCubic(int32_t frames, int32_t first_frame) {
  int n = keyCount();
  CubicInterpolation curve;
  if (!InterpolateNatural(keyValues_.data(), keyFrames_.data(), n, dims_, &curve)) return;
  BSplineCurve c{curve.control.data(), nullptr, curve.knots.data(), n + 2, n + 6, 4};
  int64_t start = int64_t(keyFrames_[0]) - first_frame;
  int64_t span = int64_t(keyFrames_[n - 1]) - keyFrames_[0];
  for (int64_t i = 0; i < span; ++i) {
    int64_t p = start + i;
    if (p < 0 || p >= frames) continue;
    double u = span < 2 ? 0.0 : std::min(1.0, double(i) / double(span - 1));
    EvaluateCurve(c, dims_, u, Sample(int32_t(p)));
  }
}

}  // namespace prism
