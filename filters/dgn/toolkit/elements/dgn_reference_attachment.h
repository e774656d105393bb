// Reference attachments (type 100, list 2): another design file, or another model of this one, drawn
// into the model that holds the attachment, placed by an origin, a rotation and a scale and clipped
// by a boundary. The attached file is found by dgn_resolve_reference and shared between attachments.
#pragma once

#include <cstdint>
#include <string>

#include "core/dgn_element.h"
#include "core/dgn_string.h"
#include "geometry/dgn_maths.h"
#include "geometry/dgn_point_array.h"

namespace dgn {

class DgnLevelMask;

inline constexpr uint16_t kTypeReferenceAttachment = 100;
inline constexpr uint32_t kReferenceDisplayed = 0x2, kReferenceScaleByUnits = 0x2000;
// Attachments inside attachments are drawn at most this deep, whatever the record asks.
inline constexpr uint16_t kMaxReferenceNestDepth = 16;

class DgnReferenceAttachment : public DgnElement {
 public:
  explicit DgnReferenceAttachment(DgnFile* file);
  ~DgnReferenceAttachment() override;
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  // Refuses a record whose clip points run past its linkage area.
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  uint32_t GetDisplayOptions() const override { return display_options_; }

  DgnString* GetReferenceFileName() { return &file_name_; }
  DgnString* GetReferencePathName() { return &path_name_; }
  DgnString* GetReferenceModelName() { return &model_name_; }
  DgnString* GetReferenceLogicalName() { return &logical_name_; }
  DgnString* GetReferenceDescription() { return &description_; }
  // Resolves on first use; null when no file could be opened.
  DgnFile* GetAttachedFile();
  bool IsSelf() const { return self_; }
  // The attached file when this attachment holds a use of it (not itself, not borrowed), else null.
  DgnFile* GetHeldFile() const { return resolved_ && !self_ && !borrowed_ ? attached_ : nullptr; }
  // True when the attached file is held without a use because it holds, directly or through its
  // attachments, a use of this attachment's own file: files that attach each other free each other.
  bool IsBorrowed() const { return borrowed_; }
  // The last candidate path tried (UTF-8).
  const std::string& GetTriedPath() const { return tried_path_; }
  // Sets up the output for the attached model: false when the nesting is too deep or there is no file.
  bool BeginReferenceDraw(DgnGeometryOutput* output);
  void EndReferenceDraw(DgnGeometryOutput* output);
  DgnLevelMask* FindViewLevelMask(int32_t view_number);
  const DgnPointArray2D* GetClipPoints() const { return clip_points_; }
  uint16_t GetNestDepth() const { return nest_depth_; }
  void SetNestDepth(uint16_t depth) { nest_depth_ = depth; }
  void SetDisplayOptions(uint32_t options) { display_options_ = options; }
  double GetScale() const { return scale_; }
  DgnPoint3 GetMasterOrigin() const { return master_origin_; }
  DgnPoint3 GetReferenceOrigin() const { return reference_origin_; }

 private:
  void ReadNames();
  void Release();
  void Resolve();
  // The placement pushed on the output's transform stack.
  void PushPlacement(DgnGeometryOutput* output);
  void AddV7LevelMasks();
  // The shape's points clip the drawing but are not written as the attachment's own.
  void ClipByDependentShape();
  uint32_t StoredClipCount() const;

  uint32_t value1_ = 0, value2_ = 0, value3_ = 1;
  uint64_t value4_ = 0;
  uint32_t value5_ = 15;
  uint32_t display_options_ = 0x12082;
  uint32_t value6_ = 0;
  uint32_t views_[8][3] = {};
  uint32_t value7_ = 0;
  DgnPoint3 reference_origin_{0, 0, 0};
  DgnPoint3 master_origin_{0, 0, 0};
  DgnMatrix transformation_;
  double scale_ = 1.0;
  double doubles_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  uint16_t nest_depth_ = 0;
  uint16_t value366_ = 0, value368_ = 0;
  uint8_t v7_view_levels_[64] = {};
  DgnPointArray2D* clip_points_ = nullptr;
  bool clip_from_dependency_ = false;
  DgnString file_name_, path_name_, logical_name_, model_name_, description_;
  std::string tried_path_;
  DgnFile* attached_ = nullptr;
  bool resolved_ = false;  // with a null attached file: the failure mark
  bool self_ = false;
  bool borrowed_ = false;
  std::string attached_path_;  // canonical, for a borrowed file
  int32_t nesting_level_ = 0;
};

}  // namespace dgn
