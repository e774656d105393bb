// Multilines (type 36): a polyline of nodes drawn as parallel profile lines at their offsets, with
// mitred joints, breaks cut into single lines, end caps (lines and half circles) and joint lines.
// The fixed part of the record is kept whole, so the fields the drawing does not use go back as
// read.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/dgn_graphic_element.h"

namespace dgn {

inline constexpr uint32_t kCapStyle = 0x10000, kCapWeight = 0x20000, kCapColor = 0x40000, kCapArc = 0x100000,
                          kCapLine = 0x200000;
inline constexpr uint32_t kBreakFromNode = 0x8000, kBreakToEnd = 0x4000;

struct DgnMultilineCap {
  uint32_t flags = 0;
  int32_t style = 0, weight = 0, color = 0, element_class = 0;
};

struct DgnMultilineProfile {
  double offset = 0;
  uint32_t value = 0, flags = 0;
  int32_t style = 0, weight = 0, color = 0, level = 0;
};

struct DgnMultilineNode {
  DgnPoint3 point{0, 0, 0};
  uint32_t value = 0;
  uint16_t first_break = 0, break_count = 0;
  uint8_t further[8] = {};
};

struct DgnMultilineBreak {
  uint32_t mask = 0, flags = 0;
  double offset = 0, length = 0;
  uint8_t further[8] = {};
};

class DgnMultiline : public DgnGraphicElement {
 public:
  explicit DgnMultiline(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  // Refreshes the counts from the arrays, then the layout and the range.
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool Transform(const DgnMatrix*) override { return false; }
  // Node `index`'s point; false for a missing node or when the flag argument is set.
  bool GetKeyPoint(void* index, void* flag, void* point) override;

  double GetStartAngle() const;
  double GetEndAngle() const;
  bool IsClosed() const;
  DgnPoint3 GetNormal() const;
  DgnMultilineCap GetCap(int which) const;  // 0 start, 1 end, 2 joint
  const DgnMultilineProfile* GetProfile(uint32_t i) const { return i < profiles_.size() ? &profiles_[i] : nullptr; }
  const DgnMultilineNode* GetNode(uint32_t i) const { return i < nodes_.size() ? &nodes_[i] : nullptr; }
  const DgnMultilineBreak* GetBreak(uint32_t i) const { return i < breaks_.size() ? &breaks_[i] : nullptr; }
  std::vector<DgnMultilineNode>& GetNodes() { return nodes_; }
  std::vector<DgnMultilineProfile>& GetProfiles() { return profiles_; }
  std::vector<DgnMultilineBreak>& GetBreaks() { return breaks_; }
  uint32_t LinkageOffsetWords() const;

  // The record's fixed part after the display header: 152 bytes (offsets 108 to 259).
  static constexpr uint32_t kFixedBytes = 152;
  // Profile lines a break's mask can name.
  static constexpr uint32_t kMaxLines = 32;

 private:
  struct Drawing;
  void SetCounts();
  void DrawProfileLine(Drawing& d, uint32_t line) const;
  void DrawSegment(Drawing& d, uint32_t line, uint32_t node, const DgnSegment3& seg, const DgnPoint3& raw_start) const;
  void DrawCap(Drawing& d, const DgnMultilineCap& cap, uint32_t at, uint32_t towards, double angle) const;
  void DrawJoints(Drawing& d) const;
  void ApplyProfileSymbology(Drawing& d, uint32_t flags, int32_t style, int32_t weight, int32_t color) const;

  uint8_t fixed_[kFixedBytes] = {};
  std::vector<DgnMultilineNode> nodes_;
  std::vector<DgnMultilineProfile> profiles_;
  std::vector<DgnMultilineBreak> breaks_;
};

}  // namespace dgn
