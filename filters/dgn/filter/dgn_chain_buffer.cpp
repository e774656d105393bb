/*
 * Gathers the pieces of a filled element in one array of records linked by index and hands them
 * back as closed rings. Add links each piece into a ring at once and marks the ends of an open
 * one; JoinChains then merges the open pieces at their nearest ends, and the two emitters walk the
 * rings from the records flagged kRingStart. Because the links are indexes, they survive a move of
 * the array. JoinChains has to run before the emitters, since a piece that is still open carries
 * no kRingStart and is passed over.
 */
#include "dgn_chain_buffer.h"

#include <algorithm>
#include <new>

namespace lumen {

namespace {
constexpr uint32_t kOpenFlags = DgnChainBuffer::kOpenStart | DgnChainBuffer::kOpenEnd;
}

DgnChainBuffer::DgnChainBuffer(dgn::DgnGeometryOutput* owner) : owner_(owner) { Reserve(kInitialRecords); }

void DgnChainBuffer::Reset() {
  records_.clear();
  ends_.clear();
  has_open_chains_ = false;
}

bool DgnChainBuffer::Reserve(uint32_t n) {
  // The sum is taken in 64 bits so that a huge count cannot wrap past the limit. Room grows in
  // steps of 1024: the 8092 records asked for by the constructor become 8192, and one record more
  // makes 9216.
  const uint64_t needed = uint64_t(records_.size()) + n;
  if (needed <= capacity_) return true;
  if (needed > kMaxRecords) return false;
  uint64_t capacity = capacity_;
  while (capacity < needed) capacity += kGrowthRecords;
  try {
    records_.reserve(static_cast<size_t>(capacity));
  } catch (const std::bad_alloc&) {
    return false;
  }
  capacity_ = static_cast<uint32_t>(capacity);
  return true;
}

template <class Point>
bool DgnChainBuffer::Add(uint32_t count, const Point* points, bool three_d, bool open) {
  if (count == 0 || !points || !Reserve(count)) return false;
  const auto first = static_cast<int32_t>(records_.size());
  const auto last = first + static_cast<int32_t>(count) - 1;
  // Room for both ends is taken before the first record is pushed, so a failure here leaves
  // records and ends as they were.
  try {
    if (open) ends_.reserve(ends_.size() + 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    double z = 0;
    if constexpr (requires { points[i].z; }) z = points[i].z;
    const auto index = first + static_cast<int32_t>(i);
    records_.push_back({points[i].x, points[i].y, z, index == last ? first : index + 1, index == first ? last : index - 1,
                        kVertex | (three_d ? kFrom3D : 0u)});
  }
  if (!open) {
    records_[first].flags |= kRingStart;
    return true;
  }
  records_[first].flags |= kOpenStart;
  records_[last].flags |= kOpenEnd;
  ends_.push_back(first);
  // A lone point is both start and end but is listed once, or JoinChains would find it as its own
  // nearest partner.
  if (last != first) ends_.push_back(last);
  has_open_chains_ = true;
  return true;
}

bool DgnChainBuffer::AddClosed2D(uint32_t count, const dgn::DgnPoint2* points) { return Add(count, points, false, false); }
bool DgnChainBuffer::AddClosed3D(uint32_t count, const dgn::DgnPoint3* points) { return Add(count, points, true, false); }
bool DgnChainBuffer::AddOpen2D(uint32_t count, const dgn::DgnPoint2* points) { return Add(count, points, false, true); }
bool DgnChainBuffer::AddOpen3D(uint32_t count, const dgn::DgnPoint3* points) { return Add(count, points, true, true); }

template <class Visit>
void DgnChainBuffer::WalkRing(int32_t start, Visit visit) const {
  int32_t at = start;
  for (size_t steps = 0; steps < records_.size(); ++steps) {
    visit(at);
    at = records_[at].next;
    if (at == start || at < 0 || static_cast<size_t>(at) >= records_.size()) return;
  }
}

void DgnChainBuffer::Reverse(int32_t start) {
  int32_t at = start;
  for (size_t steps = 0; steps < records_.size(); ++steps) {
    Record& r = records_[at];
    const int32_t old_next = r.next;
    std::swap(r.next, r.prev);
    // Flipping both bits turns a start into an end and back, which relies on just one being set. A
    // lone point has both, but Splice takes it from either side, so JoinChains never reverses one.
    if (r.flags & kOpenFlags) r.flags ^= kOpenFlags;
    at = old_next;
    if (at == start) return;
  }
}

bool DgnChainBuffer::Splice(int32_t a, int32_t b) {
  Record& ra = records_[a];
  Record& rb = records_[b];
  if ((ra.flags & kOpenStart) && (rb.flags & kOpenEnd)) {
    // f and g are the far ends, read before the links change. For chains 0-1-2 and 3-4-5, a = 0
    // and b = 5 give f = 2 and g = 3; the result runs 3-4-5-0-1-2, open at 3 and 2.
    const int32_t f = ra.prev, g = rb.next;
    rb.next = a, ra.prev = b;
    records_[f].next = g, records_[g].prev = f;
    // All flags are cleared before the far ends get theirs, because in a one-point chain the near
    // and the far end are the same record.
    for (int32_t i : {a, b, f, g}) records_[i].flags &= ~kOpenFlags;
    records_[g].flags |= kOpenStart;
    records_[f].flags |= kOpenEnd;
    return true;
  }
  if ((ra.flags & kOpenEnd) && (rb.flags & kOpenStart)) {
    const int32_t f = ra.next, g = rb.prev;
    ra.next = b, rb.prev = a;
    records_[f].prev = g, records_[g].next = f;
    for (int32_t i : {a, b, f, g}) records_[i].flags &= ~kOpenFlags;
    records_[g].flags |= kOpenEnd;
    records_[f].flags |= kOpenStart;
    return true;
  }
  return false;
}

void DgnChainBuffer::JoinChains() {
  if (!has_open_chains_ || records_.empty()) return;
  // Every pass closes two open ends, so the passes are bounded by the ends added.
  for (size_t pass = 0; pass <= ends_.size(); ++pass) {
    size_t ai = 0;
    while (ai < ends_.size() && !(records_[ends_[ai]].flags & kOpenFlags)) ++ai;
    int32_t b = -1;
    double best = 1e200;
    // Ends listed before ai are no longer open, so the search starts behind it. The other end of
    // the same chain is a candidate too, and at equal distance the earlier one stays.
    for (size_t bi = ai + 1; bi < ends_.size(); ++bi) {
      const Record& r = records_[ends_[bi]];
      if (!(r.flags & kOpenFlags)) continue;
      const Record& ra = records_[ends_[ai]];
      const dgn::DgnPoint3 p{ra.x, ra.y, ra.z}, q{r.x, r.y, r.z};
      const double d = dgn_distance_3d(&p, &q);
      if (d < best) best = d, b = ends_[bi];
    }
    if (ai >= ends_.size() || b < 0) break;
    const int32_t a = ends_[ai];
    Record& ra = records_[a];
    Record& rb = records_[b];
    if (ra.prev == b || rb.prev == a) {
      // The chain closes on itself.
      if (ra.prev == b) rb.next = a, ra.prev = b;
      else rb.prev = a, ra.next = b;
      ra.flags = (ra.flags & ~kOpenFlags) | kRingStart;
      rb.flags &= ~kOpenFlags;
      continue;
    }
    if (!Splice(a, b)) {
      // Two starts or two ends cannot be linked; turning b's chain round gives b the opposite
      // flag, and the second call succeeds.
      Reverse(b);
      Splice(a, b);
    }
  }
  has_open_chains_ = false;
}

void DgnChainBuffer::EmitPolygons(const dgn::DgnFillInfo* fill) {
  fill_ = fill;
  if (records_.empty()) return;
  owner_->Reset();
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!(records_[i].flags & kRingStart)) continue;
    owner_->AddOutlineVertex(nullptr);
    WalkRing(static_cast<int32_t>(i), [&](int32_t at) {
      const Record& r = records_[at];
      const dgn::DgnPoint3 point{r.x, r.y, r.z};
      if (r.flags & kVertex) owner_->AddOutlineVertex(&point);
    });
  }
  if (!fill) {
    // -9 makes the sink use the fill colour it settled on in BeginComplex.
    owner_->Fill(-9, 0);
    return;
  }
  owner_->Fill(fill->GetColor(), fill->GetKind() == dgn::kFillHatch ? fill->GetHatchKind() : 0);
}

// The sink must have left fill mode by now, or its Line3D would feed the edges back into this
// buffer.
void DgnChainBuffer::EmitEdges() {
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!(records_[i].flags & kRingStart)) continue;
    WalkRing(static_cast<int32_t>(i), [&](int32_t at) {
      const Record& r = records_[at];
      const Record& n = records_[r.next];
      if (!(n.flags & kVertex)) return;
      const dgn::DgnSegment3 edge{r.x, r.y, r.z, n.x, n.y, n.z};
      owner_->Line3D(&edge);
    });
  }
}

}  // namespace lumen
