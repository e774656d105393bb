// Meshes: the mesh header (type 105) over matrix headers (101), each holding one matrix of integers
// (102) or doubles (103). A mesh of kind 1 (indexed) or 6 (quadrilateral grid) draws through a mesh
// drawer built over its matrix headers.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "geometry/dgn_geometry_output.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {

inline constexpr uint16_t kTypeMatrixHeader = 101, kTypeMatrixIntData = 102, kTypeMatrixDoubleData = 103,
                          kTypeMeshHeader = 105;

class DgnMatrixHeader : public DgnElement {
 public:
  static constexpr uint32_t kBodyBytes = 96;
  explicit DgnMatrixHeader(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  int32_t GetPerStruct() const { return Field(112); }
  int32_t GetPerRow() const { return Field(116); }
  int32_t GetTag() const { return Field(120); }
  int32_t GetIndexType() const { return Field(124); }
  int32_t GetIndexBy() const { return Field(128); }
  // The first component, or null.
  DgnElement* FirstComponent() const;

 private:
  int32_t Field(uint32_t offset) const;
  std::array<uint8_t, kBodyBytes> body_{};
};

// Integer (102) or double (103) matrix data: fixed fields, then the values.
class DgnMatrixData : public DgnElement {
 public:
  static constexpr uint32_t kFieldBytes = 88;
  DgnMatrixData(DgnFile* file, uint16_t type);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  bool IsDouble() const { return type_ == kTypeMatrixDoubleData; }
  int32_t GetAlloc() const { return Field(108); }
  int32_t GetUsed() const { return Field(112); }
  uint32_t GetFormat() const { return static_cast<uint32_t>(Field(116)); }
  int32_t GetBase() const { return (GetFormat() >> 4) & 0xF; }
  int32_t GetPad() const { return (GetFormat() >> 8) & 0xF; }
  const std::vector<int32_t>& GetIntegers() const { return integers_; }
  const std::vector<double>& GetDoubles() const { return doubles_; }

 private:
  int32_t Field(uint32_t offset) const;
  uint32_t ValueBytes() const { return IsDouble() ? 8 : 4; }
  std::array<uint8_t, kFieldBytes> fields_{};
  std::vector<int32_t> integers_;
  std::vector<double> doubles_;
  std::vector<uint8_t> tail_;
};

// Draws the matrices of a mesh: kind 1 as indexed faces, kind 6 as a grid of cells.
class DgnMeshMatrixDrawer : public DgnMeshDrawer {
 public:
  DgnMeshMatrixDrawer(int32_t kind, std::vector<const DgnMatrixHeader*> headers)
      : kind_(kind), headers_(std::move(headers)) {}
  // Kind 1 and 6 answer 0; any other kind draws nothing and answers kind - 6.
  int32_t Draw(DgnGeometryOutput* output, int32_t flag) override;

 private:
  void DrawGrid(DgnGeometryOutput* output) const;
  void DrawIndexed(DgnGeometryOutput* output) const;
  int32_t kind_;
  std::vector<const DgnMatrixHeader*> headers_;
};

class DgnMeshHeader : public DgnGraphicElement {
 public:
  explicit DgnMeshHeader(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool Transform(const DgnMatrix*) override { return true; }
  uint32_t GetMeshKind() const { return kind_; }
  void SetMeshKind(uint32_t kind) { kind_ = kind, drawer_.reset(); }
  DgnMeshDrawer* GetMeshDrawer() { return drawer_.get(); }
  // False for a kind other than 1 and 6.
  bool BuildDrawer();

 private:
  uint32_t component_count_ = 0, kind_ = 1;
  std::unique_ptr<DgnMeshMatrixDrawer> drawer_;
};

}  // namespace dgn
