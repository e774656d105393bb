/*
 * Reads multilines from V8 and V7 records into one fixed byte block plus arrays of profiles, nodes
 * and breaks, writes them back as V8, and draws them. The arrays are the authority on how many
 * entries exist; the counts inside the fixed block are refreshed from them by SetCounts before
 * writing. Draw first finds the outermost offsets, then builds each profile line segment by
 * segment, mitring neighbours and cutting breaks, and finally adds caps and joint lines. The
 * drawing steps share a Drawing, which carries the output, the normal and those outermost offsets.
 */
#include "elements/dgn_multiline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/dgn_record_io.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_key_point.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {

// Offsets in the fixed part (record offset - 108).
constexpr uint32_t kStartAngle = 0, kEndAngle = 8, kNodeCount = 20, kLineCount = 23, kBreakCount = 24, kFlags = 26,
                   kCaps = 56, kNormal = 128;
// Sizes of one array entry in a V8 record; V7 entries are smaller and have their own sizes in
// ReadV7.
constexpr uint32_t kProfileBytes = 32, kNodeBytes = 40, kBreakBytes = 32;
constexpr double kHalfTurn = 3.141592654;

DgnPoint3 Add(const DgnPoint3& a, const DgnPoint3& b, double s = 1) { return {a.x + s * b.x, a.y + s * b.y, a.z + s * b.z}; }
DgnPoint3 Sub(const DgnPoint3& a, const DgnPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

DgnPoint3 Direction(const DgnPoint3& from, const DgnPoint3& to) {
  DgnPoint3 d = Sub(to, from);
  dgn_normalize_3d(&d);
  return d;
}

// The unit vector across a segment: normal x direction.
DgnPoint3 Across(const DgnPoint3& normal, const DgnPoint3& d) {
  // The product is normalized, so the normal need not have unit length. With normal +z, a segment
  // running along +x has its positive offsets on the +y side.
  DgnPoint3 p;
  dgn_cross_3d(&normal, &d, &p);
  dgn_normalize_3d(&p);
  return p;
}

DgnSegment3 Segment(const DgnPoint3& a, const DgnPoint3& b) { return {a.x, a.y, a.z, b.x, b.y, b.z}; }
DgnPoint3 Start(const DgnSegment3& s) { return {s.x0, s.y0, s.z0}; }
DgnPoint3 End(const DgnSegment3& s) { return {s.x1, s.y1, s.z1}; }
void SetStart(DgnSegment3* s, const DgnPoint3& p) { s->x0 = p.x, s->y0 = p.y, s->z0 = p.z; }
void SetEnd(DgnSegment3* s, const DgnPoint3& p) { s->x1 = p.x, s->y1 = p.y, s->z1 = p.z; }

// Two offset segments meet: the first ends and the second starts at their lines' intersection.
void Mitre(DgnSegment3* first, DgnSegment3* second) {
  DgnPoint3 x;
  // Without an intersection both segments keep their ends. Where the nodes run straight on, those
  // ends coincide already.
  if (!dgn_intersect_lines_3d(first, second, &x)) return;
  SetEnd(first, x);
  SetStart(second, x);
}

// A V8 cap is five 32-bit fields, 20 bytes; ReadV7Cap produces the same layout.
DgnMultilineCap ReadCap(const uint8_t* b) {
  return {le::U32(b), static_cast<int32_t>(le::U32(b + 4)), static_cast<int32_t>(le::U32(b + 8)),
          static_cast<int32_t>(le::U32(b + 12)), static_cast<int32_t>(le::U32(b + 16))};
}

void PutDouble(uint8_t* at, double v) { le::PutU64(at, std::bit_cast<uint64_t>(v)); }

}  // namespace

// One drawing: the output and the values every line uses.
struct DgnMultiline::Drawing {
  DgnGeometryOutput* output;
  DgnPoint3 normal;
  uint32_t lines;
  // Smallest and largest offset among the lines drawn; caps and joint lines span from one to the
  // other.
  double lo, hi;
};

DgnMultiline::DgnMultiline(DgnFile* file) : DgnGraphicElement(file) {
  type_ = 36;
  display_.properties |= kPropertyScreen;
  // Makes the default normal (0, 0, 1). A zero normal would leave Across without a direction to
  // offset the lines in.
  PutDouble(fixed_ + kNormal + 16, 1.0);
}

double DgnMultiline::GetStartAngle() const { return le::F64(fixed_ + kStartAngle); }
double DgnMultiline::GetEndAngle() const { return le::F64(fixed_ + kEndAngle); }
bool DgnMultiline::IsClosed() const { return le::U16(fixed_ + kFlags) & 1; }
DgnPoint3 DgnMultiline::GetNormal() const {
  return {le::F64(fixed_ + kNormal), le::F64(fixed_ + kNormal + 8), le::F64(fixed_ + kNormal + 16)};
}
DgnMultilineCap DgnMultiline::GetCap(int which) const { return ReadCap(fixed_ + kCaps + 20 * (which % 3)); }

// Counts 16-bit words from byte 4 of the record. The fixed part ends at byte 260, giving (260 - 4)
// / 2 = 128; a profile or a break adds 16 words, a node 20. Two profiles, three nodes and one
// break give 128 + 32 + 60 + 16 = 236, that is byte 476.
uint32_t DgnMultiline::LinkageOffsetWords() const {
  return 128 + 16 * static_cast<uint32_t>(profiles_.size()) + 20 * static_cast<uint32_t>(nodes_.size()) +
         16 * static_cast<uint32_t>(breaks_.size());
}

// The arrays must lie before the linkages; a record announcing more is refused.
bool DgnMultiline::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(kFixedBytes)) return false;
  std::memcpy(fixed_, record.Bytes(kFixedBytes), kFixedBytes);
  const uint32_t nodes = le::U16(fixed_ + kNodeCount), lines = fixed_[kLineCount], breaks = fixed_[kBreakCount];
  // Two lines and three nodes without breaks need 64 + 120 = 184 bytes. Checking the sum first
  // means the arrays are sized only for data that is there, and the copies from Bytes below have
  // their bytes.
  const uint64_t needed = uint64_t{kProfileBytes} * lines + uint64_t{kNodeBytes} * nodes + uint64_t{kBreakBytes} * breaks;
  if (record.GetPosition() + needed > std::min<uint32_t>(record.GetLength(), LinkageAreaStart())) return false;
  profiles_.resize(lines);
  for (DgnMultilineProfile& p : profiles_) {
    p.offset = record.F64();
    p.value = record.U32(), p.flags = record.U32();
    p.style = record.I32(), p.weight = record.I32(), p.color = record.I32(), p.level = record.I32();
  }
  nodes_.resize(nodes);
  for (DgnMultilineNode& n : nodes_) {
    // Braced initializers are evaluated left to right, so the three reads land in x, y, z order.
    // Passing them as function arguments would not guarantee that.
    n.point = {record.F64(), record.F64(), record.F64()};
    n.value = record.U32();
    n.first_break = record.U16(), n.break_count = record.U16();
    std::memcpy(n.further, record.Bytes(8), 8);
  }
  breaks_.resize(breaks);
  for (DgnMultilineBreak& b : breaks_) {
    b.mask = record.U32(), b.flags = record.U32();
    b.offset = record.F64(), b.length = record.F64();
    std::memcpy(b.further, record.Bytes(8), 8);
  }
  return record.IsOk();
}

namespace {

// A V7 cap: symbology byte (style bits 0-2, weight bits 3-7), colour, flags byte, class byte.
void ReadV7Cap(const uint8_t* b, uint8_t* out) {
  // Indexed by the bit number in the V7 flags byte; the order is not a plain shift. Bits 0 to 2
  // select style, weight and colour, bit 5 the cap line and bit 6 the arc, so 0x21 becomes
  // 0x210000.
  static const uint32_t kFlagBits[8] = {0x10000, 0x20000, 0x40000, 0x1000000, 0x400000, 0x200000, 0x100000, 0x80000};
  uint32_t flags = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (b[2] & (1 << bit)) flags |= kFlagBits[bit];
  if (b[3] & 0x80) flags |= 0x400000;
  le::PutU32(out, flags);
  // A symbology byte of 0x1A gives style 2 and weight 3.
  le::PutU32(out + 4, b[0] & 7);
  le::PutU32(out + 8, b[0] >> 3);
  le::PutU32(out + 12, b[1]);
  le::PutU32(out + 16, b[3] & 0x7F);
}

// The cast to signed comes before the widening, so 0xFFFFFFFF gives -1 and not 4294967295.
double PlainI32(const uint8_t* b) { return static_cast<int32_t>(le::U32(b)); }

}  // namespace

// Converts a V7 record into the V8 in-memory form: the 72 header bytes are spread over the fixed
// block at their V8 offsets, and the smaller array entries are widened. Afterwards drawing and
// writing need not know which format was read.
bool DgnMultiline::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(36)) return false;
  const uint8_t* h = record.Bytes(72);  // record offsets 36 to 107
  if (!h) return false;
  // Fixed fields that get no value from the V7 header stay zero instead of keeping earlier
  // contents.
  std::memset(fixed_, 0, sizeof fixed_);
  const uint8_t* cursor = h;
  // Each call moves the cursor past the double it read, so the second call picks up the end angle.
  PutDouble(fixed_ + kStartAngle, dgn_v7_double(&cursor));
  PutDouble(fixed_ + kEndAngle, dgn_v7_double(&cursor));
  const uint32_t breaks = h[16], lines = h[19], nodes = h[20];
  fixed_[25] = h[17], fixed_[22] = h[18];
  fixed_[28] = h[21], fixed_[29] = h[22], fixed_[30] = h[23];
  le::PutU16(fixed_ + kFlags, le::U16(h + 24));
  for (int cap = 0; cap < 3; ++cap) ReadV7Cap(h + 36 + 4 * cap, fixed_ + kCaps + 20 * cap);
  for (int axis = 0; axis < 3; ++axis) PutDouble(fixed_ + kNormal + 8 * axis, PlainI32(h + 56 + 4 * axis));
  // V7 entries take 8 bytes per line, 16 per node and 12 per break. The check covers all three
  // loops, which use the returned pointers without testing them.
  const uint64_t needed = 8ull * lines + 16ull * nodes + 12ull * breaks;
  if (!record.Has(needed)) return false;
  profiles_.assign(lines, {});
  for (DgnMultilineProfile& p : profiles_) {
    const uint8_t* b = record.Bytes(8);
    p.offset = PlainI32(b);
    p.style = b[4] & 7, p.weight = b[4] >> 3, p.color = b[5];
    // The shift puts bits 0 to 2 of the byte on kCapStyle, kCapWeight and kCapColor, the bits
    // ApplyProfileSymbology tests.
    p.flags = static_cast<uint32_t>(b[6]) << 16;
    // Level 0 stands for the element's own level here.
    p.level = b[7] ? b[7] : static_cast<int32_t>(level_);
  }
  nodes_.assign(nodes, {});
  for (DgnMultilineNode& n : nodes_) {
    const uint8_t* b = record.Bytes(16);
    n.point = {PlainI32(b), PlainI32(b + 4), PlainI32(b + 8)};
    n.value = le::U16(b + 12);
    // The count comes before the first index in V7, the reverse of the V8 order.
    n.break_count = b[14], n.first_break = b[15];
  }
  breaks_.assign(breaks, {});
  for (DgnMultilineBreak& k : breaks_) {
    const uint8_t* b = record.Bytes(12);
    // The flags need no translation: kBreakFromNode and kBreakToEnd both fit in these 16 bits.
    k.mask = le::U16(b), k.flags = le::U16(b + 2);
    // V7 stores the length ahead of the offset, again the reverse of V8.
    k.length = PlainI32(b + 4), k.offset = PlainI32(b + 8);
  }
  // The fixed block was cleared above, so its three counts are still zero until this call.
  SetCounts();
  return record.IsOk();
}

// Saturates instead of wrapping: 300 profiles are recorded as 255, where a bare cast would give
// 44.
void DgnMultiline::SetCounts() {
  le::PutU16(fixed_ + kNodeCount, static_cast<uint16_t>(std::min<size_t>(nodes_.size(), 0xFFFF)));
  fixed_[kLineCount] = static_cast<uint8_t>(std::min<size_t>(profiles_.size(), 0xFF));
  fixed_[kBreakCount] = static_cast<uint8_t>(std::min<size_t>(breaks_.size(), 0xFF));
}

void DgnMultiline::Prepare() {
  // The arrays are cut to what the count fields can express before anything is derived from them,
  // so counts, linkage offset and size agree.
  if (nodes_.size() > 0xFFFF) nodes_.resize(0xFFFF);
  if (profiles_.size() > 0xFF) profiles_.resize(0xFF);
  if (breaks_.size() > 0xFF) breaks_.resize(0xFF);
  SetCounts();
  linkage_offset_ = LinkageOffsetWords();
  // The size is in 16-bit words, and the attribute size is rounded up to whole words: 7 becomes 4.
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  DgnGraphicElement::Prepare();
}

// Writes what the element holds without preparing it: the counts are those of the arrays.
bool DgnMultiline::WriteV8(DgnRecordWriter& out) {
  SetCounts();
  // Set before the common header goes out. The arrays then follow in the order ReadV8 expects:
  // profiles, nodes, breaks.
  linkage_offset_ = LinkageOffsetWords();
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.Bytes(fixed_, kFixedBytes);
  for (const DgnMultilineProfile& p : profiles_) {
    out.F64(p.offset);
    out.U32(p.value), out.U32(p.flags);
    out.U32(static_cast<uint32_t>(p.style)), out.U32(static_cast<uint32_t>(p.weight));
    out.U32(static_cast<uint32_t>(p.color)), out.U32(static_cast<uint32_t>(p.level));
  }
  for (const DgnMultilineNode& n : nodes_) {
    out.F64(n.point.x), out.F64(n.point.y), out.F64(n.point.z);
    out.U32(n.value);
    out.U16(n.first_break), out.U16(n.break_count);
    out.Bytes(n.further, 8);
  }
  for (const DgnMultilineBreak& b : breaks_) {
    out.U32(b.mask), out.U32(b.flags);
    out.F64(b.offset), out.F64(b.length);
    out.Bytes(b.further, 8);
  }
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

bool DgnMultiline::GetKeyPoint(void* index, void* flag, void* point) {
  const int32_t i = dgn_key_point_value(index);
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (!point || dgn_key_point_value(flag) != 0 || i < 0 || static_cast<uint32_t>(i) >= nodes_.size()) return false;
  const DgnPoint3& p = nodes_[static_cast<size_t>(i)].point;
  dgn_store_key_point(point, p.x, p.y, p.z);
  return true;
}

void DgnMultiline::Dump(const DgnLineWriter& write) {
  write("MultiLine element");
  DumpCommon(write);
  DumpDisplayHeader(write);
  WriteLine(write, "Nr. lines: %i, Nr nodes: %i, Nr. breaks: %i", static_cast<int>(profiles_.size()),
            static_cast<int>(nodes_.size()), static_cast<int>(breaks_.size()));
  write(nullptr);
}

DgnElement* DgnMultiline::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnMultiline>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  // Copying the block whole also carries the fixed fields that have no accessor.
  std::memcpy(copy->fixed_, fixed_, kFixedBytes);
  copy->nodes_ = nodes_;
  copy->profiles_ = profiles_;
  copy->breaks_ = breaks_;
  CopyInto(copy, target, flags);
  return copy;
}

// Drawing.

void DgnMultiline::ApplyProfileSymbology(Drawing& d, uint32_t flags, int32_t style, int32_t weight,
                                         int32_t color) const {
  // Each flag bit chooses between the line's or cap's own value and the element's. All three are
  // set on every call, because the output still holds those of the line or cap drawn before.
  d.output->SetColorIndex((flags & kCapColor) ? color : display_.color);
  d.output->SetWeight((flags & kCapWeight) ? weight : display_.weight);
  d.output->SetLineStyle((flags & kCapStyle) ? style : display_.line_style);
}

// A segment from the node `node`, cut by the node's breaks that name this line. Break indices
// beyond the break array are left out.
void DgnMultiline::DrawSegment(Drawing& d, uint32_t line, uint32_t node, const DgnSegment3& seg,
                               const DgnPoint3& raw_start) const {
  const DgnMultilineNode& n = nodes_[node];
  // Both ends of the range are clamped, so a first index past the array gives an empty range and
  // the segment is drawn whole.
  const uint32_t first = std::min<uint32_t>(n.first_break, static_cast<uint32_t>(breaks_.size()));
  const uint32_t last = std::min<uint32_t>(first + n.break_count, static_cast<uint32_t>(breaks_.size()));
  if (first == last) return d.output->Line3D(&seg);
  // Break offsets are measured from raw_start, the node's offset point before mitring or end
  // shift, so trimming a corner does not move the breaks along the line.
  const DgnPoint3 dir = Direction(raw_start, End(seg));
  DgnPoint3 current = Start(seg);
  // Breaks are taken in array order and current only remembers where the last gap ended. On a
  // segment from 0 to 100, a break with offset 30 and length 10 draws 0 to 30 here and leaves 40
  // to 100 for the final piece.
  for (uint32_t i = first; i < last; ++i) {
    const DgnMultilineBreak& b = breaks_[i];
    // The shift needs a line number below 32, which Draw ensures by limiting the line count to
    // kMaxLines.
    if (!(b.mask & (1u << line))) continue;
    const DgnPoint3 break_start = Add(raw_start, dir, b.offset);
    if (!(b.flags & kBreakFromNode)) {
      const DgnSegment3 piece = Segment(current, break_start);
      d.output->Line3D(&piece);
      // The gap runs to the end of the segment, so neither later breaks nor the final piece are
      // drawn.
      if (b.flags & kBreakToEnd) return;
    }
    // A break from the node draws no piece before it: with length 10 the line simply starts 10
    // units after raw_start.
    current = Add((b.flags & kBreakFromNode) ? raw_start : break_start, dir, b.length);
  }
  const DgnSegment3 rest = Segment(current, End(seg));
  d.output->Line3D(&rest);
}

// Each segment is held back for one round, since its end is known only once the next one has been
// mitred with it. With normal +z, offset 1 and nodes (0,0), (10,0), (10,10), the offset lines y =
// 1 and x = 9 meet at (9,1), which ends the first segment and starts the second.
void DgnMultiline::DrawProfileLine(Drawing& d, uint32_t line) const {
  const DgnMultilineProfile& profile = profiles_[line];
  const double o = profile.offset;
  const size_t n = nodes_.size();
  DgnSegment3 previous{}, first{};
  DgnPoint3 previous_raw{}, first_raw{}, last_direction{};
  for (size_t j = 0; j + 1 < n; ++j) {
    const DgnPoint3 dir = Direction(nodes_[j].point, nodes_[j + 1].point);
    const DgnPoint3 across = Across(d.normal, dir);
    DgnSegment3 seg = Segment(Add(nodes_[j].point, across, o), Add(nodes_[j + 1].point, across, o));
    // Taken before the start shift and the mitre, as the origin DrawSegment measures breaks from.
    const DgnPoint3 raw = Start(seg);
    // Slides the start along the segment by the cosine of the angle times the offset. A quarter
    // turn gives practically no shift, so the line starts level with its node.
    if (j == 0) SetStart(&seg, Add(Start(seg), dir, std::cos(GetStartAngle()) * o));
    if (j > 0) {
      Mitre(&previous, &seg);
      // In a closed multiline the first segment's start is still open until the last segment is
      // known, so it is kept and drawn at the end.
      if (j == 1 && IsClosed()) first = previous, first_raw = previous_raw;
      else DrawSegment(d, line, static_cast<uint32_t>(j - 1), previous, previous_raw);
    }
    previous = seg, previous_raw = raw, last_direction = dir;
  }
  if (n < 2) return;
  // Closing adds no segment from the last node back to the first: it only mitres the last segment
  // with the first, so the node list itself has to return to its starting point. Two nodes are
  // drawn as an open line.
  if (IsClosed() && n > 2) {
    Mitre(&previous, &first);
    DrawSegment(d, line, static_cast<uint32_t>(n - 2), previous, previous_raw);
    DrawSegment(d, line, 0, first, first_raw);
    return;
  }
  SetEnd(&previous, Add(End(previous), last_direction, std::cos(GetEndAngle()) * o));
  DrawSegment(d, line, static_cast<uint32_t>(n - 2), previous, previous_raw);
}

// Builds the cap at node `at`, with `towards` as the neighbour that gives its direction. The two
// end points get the same cosine shift as the profile lines, scaled by their own offsets.
void DgnMultiline::DrawCap(Drawing& d, const DgnMultilineCap& cap, uint32_t at, uint32_t towards, double angle) const {
  if (!(cap.flags & (kCapLine | kCapArc))) return;
  ApplyProfileSymbology(d, cap.flags, cap.style, cap.weight, cap.color);
  const DgnPoint3& a = nodes_[at].point;
  const DgnPoint3 dir = Direction(a, nodes_[towards].point);
  const DgnPoint3 across = Across(d.normal, dir);
  const double shift = std::cos(angle);
  const DgnPoint3 lo = Add(Add(a, across, d.lo), dir, shift * d.lo);
  const DgnPoint3 hi = Add(Add(a, across, d.hi), dir, shift * d.hi);
  if (cap.flags & kCapLine) {
    const DgnSegment3 line = Segment(lo, hi);
    d.output->Line3D(&line);
  }
  if (cap.flags & kCapArc) {
    // The arc is a half circle over the span from lo to hi, beginning at hi. For lo (0,0) and hi
    // (0,10) the centre is (0,5), the radius 5 and the start angle a quarter turn.
    const DgnPoint3 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const double radius = dgn_distance_3d(&centre, &hi);
    const DgnArcParams3D arc{std::atan2(hi.y - centre.y, hi.x - centre.x), kHalfTurn, radius, radius, {1, 0, 0, 0},
                             centre.x, centre.y, centre.z};
    d.output->Arc3D(&arc);
  }
}

// One line across the multiline at every interior node, between the mitred outermost lines.
void DgnMultiline::DrawJoints(Drawing& d) const {
  const DgnMultilineCap joint = GetCap(2);
  if (!(joint.flags & kCapLine) || nodes_.size() < 2) return;
  ApplyProfileSymbology(d, joint.flags, joint.style, joint.weight, joint.color);
  DgnSegment3 previous_lo{}, previous_hi{};
  for (size_t j = 0; j + 1 < nodes_.size(); ++j) {
    const DgnPoint3 across = Across(d.normal, Direction(nodes_[j].point, nodes_[j + 1].point));
    DgnSegment3 lo = Segment(Add(nodes_[j].point, across, d.lo), Add(nodes_[j + 1].point, across, d.lo));
    DgnSegment3 hi = Segment(Add(nodes_[j].point, across, d.hi), Add(nodes_[j + 1].point, across, d.hi));
    // The first segment has no predecessor to meet, so two nodes give no joint line at all.
    if (j > 0) {
      Mitre(&previous_lo, &lo);
      Mitre(&previous_hi, &hi);
      // Both ends were just moved to the mitre points. With the corner (0,0), (10,0), (10,10),
      // normal +z and offsets 0 to 1, the joint runs from (10,0) to (9,1).
      const DgnSegment3 across_line = Segment(End(previous_lo), End(previous_hi));
      d.output->Line3D(&across_line);
    }
    previous_lo = lo, previous_hi = hi;
  }
}

// Lines beyond the 32 a break mask can name are left out; so are the caps of a multiline without
// two nodes to aim them by.
void DgnMultiline::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  ApplySymbology(context, output);
  Drawing d{output, GetNormal(), std::min<uint32_t>(static_cast<uint32_t>(profiles_.size()), kMaxLines), 0, 0};
  // This pass has to finish before any cap or joint is drawn, as both use the full span. Offsets
  // -5, 0 and 10 give lo -5 and hi 10; lines past the limit do not widen it.
  for (uint32_t i = 0; i < d.lines; ++i) {
    d.lo = i == 0 ? profiles_[i].offset : std::min(d.lo, profiles_[i].offset);
    d.hi = i == 0 ? profiles_[i].offset : std::max(d.hi, profiles_[i].offset);
  }
  for (uint32_t i = 0; i < d.lines; ++i) {
    const DgnMultilineProfile& p = profiles_[i];
    ApplyProfileSymbology(d, p.flags, p.style, p.weight, p.color);
    if (nodes_.empty()) break;
    DrawProfileLine(d, i);
  }
  const uint32_t n = static_cast<uint32_t>(nodes_.size());
  if (!IsClosed() && n >= 2) {
    // Each cap is aimed at its inner neighbour: node 1 for the start, the last but one for the
    // end. Closed multilines have no free ends and skip both.
    DrawCap(d, GetCap(0), 0, 1, GetStartAngle());
    DrawCap(d, GetCap(1), n - 1, n - 2, GetEndAngle());
  }
  DrawJoints(d);
}

}  // namespace dgn
