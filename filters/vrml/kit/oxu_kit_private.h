// What the kit's sources share beyond the public header: the checked allocator (with a failure switch
// for the tests of the out-of-memory paths), and growth of the kit's arrays of record pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "oxu_kit.h"

void* oxu_malloc(size_t size);
void* oxu_calloc(size_t count, size_t size);
void* oxu_realloc(void* block, size_t size);
// Testing: after `count` more allocations succeed, every further one fails; -1 lets all succeed.
void oxu_fail_allocations_after(int32_t count);

// A growable array of pointers: first `first` entries, then `step` more at a time. 0 or -101.
struct OxuPointerArray {
  const void** items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
};
int32_t oxu_pointer_array_append(OxuPointerArray* array, const void* item, int32_t first, int32_t step);
void oxu_pointer_array_clear(OxuPointerArray* array);

// The real path of `folder` + "/Vezuvov", or "" when it does not exist: the kit root of a module there.
std::string oxu_kit_root_in(const std::string& folder);

// The class record of an input file.
inline const InputFileRecord* file_record(const InputFile* f) { return oxu_record_of<InputFileRecord>(f); }
inline const GraphicsEntityRecord* entity_record_of(const GraphicsEntity* e) {
  return oxu_record_of<GraphicsEntityRecord>(e);
}

// Report of an operation a base class declares but does not implement (message 41659).
inline constexpr int32_t kMessageNotImplemented = 41659;
inline constexpr uint32_t kSeverityReport = 1024;

// One sampled curve of the clearance measurement: evaluated once, however often it is placed.
inline constexpr int kSamples = 25;
struct CurveSample {
  GraphicsEntity* entity;
  double t0, t1;
  double points[kSamples][3];
  OxuMatrix* placements;
  int32_t placement_count;
  CurveSample* next;
};
