// What the facet reader's tests compare: the bodies and caches of a part as the independent python
// reader (or the fixture maker) prints them, and the faces and strips as a facet reader gives them.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "facet_reader.h"
#include "oleauto/safearray.h"

namespace prism::testing {

struct StripData {
  uint32_t face = 0, style = 0;
  std::vector<std::array<double, 8>> vertices;  // x y z nx ny nz u v
  size_t count = 0;
};

struct BodyData {
  std::string stream;
  int32_t id = 0;
  uint32_t styles[3] = {0, 0, 0};
};

struct CacheData {
  uint32_t id = 0;
  bool hasBox = false;
  double box[6] = {0, 0, 0, 0, 0, 0};
  std::vector<std::string> damaged;  // level streams that do not read whole
  std::vector<StripData> strips;     // of the finest face level that reads whole
};

struct PartData {
  std::vector<BodyData> bodies;
  std::vector<CacheData> caches;
  const CacheData* Cache(int64_t id) const {
    for (const CacheData& cache : caches)
      if (cache.id == id) return &cache;
    return nullptr;
  }
};

// Parses the lines of part_facets.py (and of part_fixtures.py make).
inline PartData ParsePart(const std::string& text) {
  PartData part;
  std::istringstream lines(text);
  std::string word;
  while (lines >> word) {
    if (word == "body") {
      BodyData& b = part.bodies.emplace_back();
      lines >> b.stream >> b.id >> b.styles[0] >> b.styles[1] >> b.styles[2];
    } else if (word == "cache") {
      lines >> part.caches.emplace_back().id;
    } else if (word == "box") {
      part.caches.back().hasBox = true;
      for (double& v : part.caches.back().box) lines >> v;
    } else if (word == "damaged") {
      lines >> part.caches.back().damaged.emplace_back();
    } else if (word == "strip") {
      StripData s;
      lines >> s.face >> s.style >> s.count;
      part.caches.back().strips.push_back(s);
    } else {
      std::array<double, 8> v;
      v[0] = std::stod(word);
      for (int k = 1; k < 8; ++k) lines >> v[size_t(k)];
      part.caches.back().strips.back().vertices.push_back(v);
    }
  }
  return part;
}

// A face as the reader reports it: its style and its strips.
struct FaceData {
  uint32_t style = 0;
  std::vector<StripData> strips;
};

// The faces of the python strips: runs of strips with one face id.
inline std::vector<FaceData> FacesOf(const CacheData& cache) {
  std::vector<FaceData> faces;
  uint32_t last = 0;
  for (const StripData& s : cache.strips) {
    if (faces.empty() || s.face != last) faces.push_back(FaceData{s.style, {}});
    faces.back().strips.push_back(s);
    last = s.face;
  }
  return faces;
}

inline std::vector<double> ArrayValues(SAFEARRAY* array) {
  std::vector<double> values;
  LONG lower = 0, upper = -1;
  if (!array || FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
    return values;
  for (LONG i = lower; i <= upper; ++i) {
    double v = 0;
    SafeArrayGetElement(array, &i, &v);
    values.push_back(v);
  }
  return values;
}

// Every face of body b (1-based) through the interface, with positions, normals and parameters.
inline std::vector<FaceData> ReadFaces(IFacetReader* reader, LONG b) {
  std::vector<FaceData> faces;
  LONG faceCount = 0;
  reader->get_BodyFaceCount(b, &faceCount);
  SAFEARRAY *positions = nullptr, *normals = nullptr, *parameters = nullptr;
  for (LONG f = 1; f <= faceCount; ++f) {
    FaceData face;
    ULONG style = 0;
    reader->get_BodyFaceStyle(b, f, &style);
    face.style = style;
    LONG strips = 0;
    reader->get_BodyFaceStripCount(b, f, &strips);
    for (LONG s = 1; s <= strips; ++s) {
      VARIANT wantNormals{}, wantParameters{};
      wantNormals.vt = wantParameters.vt = VT_ARRAY | VT_R8;
      wantNormals.byref = &normals;
      wantParameters.byref = &parameters;
      LONG n = 0;
      StripData strip;
      strip.style = style;
      if (FAILED(reader->GetBodyFaceStrip(b, f, s, &n, &positions, &wantNormals, &wantParameters))) n = 0;
      std::vector<double> p = ArrayValues(positions), nr = ArrayValues(normals), uv = ArrayValues(parameters);
      for (LONG i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        strip.vertices.push_back({p[3 * k], p[3 * k + 1], p[3 * k + 2], nr[3 * k], nr[3 * k + 1], nr[3 * k + 2],
                                  uv[2 * k], uv[2 * k + 1]});
      }
      strip.count = size_t(n);
      face.strips.push_back(strip);
    }
    faces.push_back(face);
  }
  for (SAFEARRAY* array : {positions, normals, parameters})
    if (array) SafeArrayDestroy(array);
  return faces;
}

}  // namespace prism::testing
