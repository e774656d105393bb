// The face tessellation record uoFaceTessellation_c of a part's display lists: the face's triangle
// strips (lengths, vertex coordinates and normals as floats) and the arrays and values each file
// version stores beside them, with its optional sub-record uoFaceTessAux_c.
#pragma once

#include <memory>

#include "archive.h"
#include "dynamic_array.h"
#include "geometry_values.h"

namespace lumen::solidworks {

struct uoFaceTessAux_c {
  int32_t words[3] = {};
  DynArray p, q, r, s, t;
  std::unique_ptr<mgPoint_c[]> points;  // three, or none
  void Read(ArchiveReader& ar, int32_t v);
};

struct ParameterEntry {
  int32_t kind;
  int32_t unset;
  double value;
  double last;
};

class uoFaceTessellation_c {
 public:
  uoFaceTessellation_c() = default;
  // The part loader's copy: the strips, vertices and normals, the parameter list, words A and B, the
  // box and the face double; nothing else.
  uoFaceTessellation_c(const uoFaceTessellation_c& other);
  uoFaceTessellation_c& operator=(const uoFaceTessellation_c&) = delete;

  void Serialize(ArchiveReader& ar);

  int32_t StripCount() const { return stripCount_; }
  const int32_t* StripLengths() const { return stripLengths_.as<int32_t>(); }
  const float* Vertices() const { return vertices_.as<float>(); }
  const float* Normals() const { return normals_.as<float>(); }
  // Whether the strips' vertices, three floats each, are all inside both the vertex and the normal
  // arrays (a stream may claim more than it holds).
  bool StripsFit() const;

  std::unique_ptr<uoFaceTessAux_c> aux_;
  int32_t faceWord_ = 0;
  int32_t stripCount_ = 0;
  DynArray stripLengths_, vertices_, normals_;
  DynArray arrayF_, arrayG_, arrayH_, arrayD_, arrayE_, stripCodes_, stripCodeLengths_, arrayC_;
  bool dPresent_ = false, codesPresent_ = false;
  DynArray parameters_;  // ParameterEntry
  int32_t wordA_ = 0, wordB_ = 0;
  mgBBox_c box_;
  double faceDouble_ = 0;
  bool listPresent_ = false;
  int32_t flag1182_ = 1;
  int32_t extraWord_ = 0, word1674_ = 0;
  uint32_t word2090_ = 0;
  int32_t words2107_[2] = {0, 1};
  float floats2107_[4] = {};
  int32_t laterWords_[3] = {};  // of files of version 6000 and later
  static constexpr uint64_t kLaterBytes = 16;

 private:
  void RewriteStripCodes();
  void ReadParameters(ArchiveReader& ar, int32_t v);
};

}  // namespace lumen::solidworks
