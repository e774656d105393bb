// The object model of a render cache's tessellation: strip sets (one node's primitive each), handed
// out list by list by a strip-set enumerator, their strips, and meshes, which stand for a cache or one
// primitive and take strips into the cache.
//
// Every object that points into a cache's primitives holds a reference on that cache, so releasing
// the cache (or its geometry cache object) first leaves them valid.
#pragma once

#include <cstdint>

#include "com/unknown.h"
#include "graphic.h"
#include "render_cache.h"

namespace prism {

struct IJStrip : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{6FAFDD21-32A2-11D0-A1F2-080036B4D602}");
  virtual HRESULT StripReserved3(uint32_t, uint32_t) = 0;
  virtual HRESULT StripReserved4() = 0;
  // Each out pointer may be null. The arrays point at the strip's first entries in the primitive.
  virtual HRESULT GetStripData(int32_t* type, uint32_t* flags, int32_t* count, const double** vertices,
                               const float** normals, const float** parameters, const uint8_t** edge_flags) = 0;
  virtual HRESULT StripReserved6() = 0;
  virtual HRESULT StripReserved7() = 0;

 protected:
  ~IJStrip() = default;
};

// A strip set's index list: a count and an array of 32-bit words from CoTaskMemAlloc.
struct StripIndexList {
  uint32_t count = 0;
  uint32_t* array = nullptr;
};

struct IJStripSet : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{6FAFDD22-32A2-11D0-A1F2-080036B4D602}");
  // Codes 0 extra word 2, 1 extra word 1, 2 tag word, 3 style id 3, 4 style id 1, 5 style id 2, 6 style
  // id 0; others 0. Returned, and stored when `out` is given. Code 7 (the index list, whose address a
  // 32-bit value cannot carry) gives 0 here: the list comes from IndexList.
  virtual uint32_t GetNodeValue(uint32_t code, uint32_t* out) = 0;
  virtual HRESULT SetReserved4() = 0;
  // One strip whatever the count: S_OK for a count of 1, S_FALSE for more or at the end (*fetched 0).
  virtual HRESULT NextStrips(ULONG count, IJStrip** out, ULONG* fetched) = 0;
  // The next strip (one reference, the caller's), also stored in `out` when given; null at the end.
  virtual IJStrip* NextStrip(IJStrip** out) = 0;
  virtual HRESULT SetReserved7() = 0;
  // Starts the strips over: the next strip handed out is the first.
  virtual HRESULT RestartStrips() = 0;
  virtual HRESULT SetReserved9() = 0;
  virtual HRESULT AppendStripObject(IJStrip* strip) = 0;
  // Vertices of three doubles when `three_components` is non-zero, else two.
  virtual HRESULT AppendStrip(int32_t three_components, uint32_t type, int32_t count, const double* vertices,
                              const float* normals, const float* parameters, const uint8_t* edge_flags) = 0;
  virtual HRESULT GetPrimitiveData(int32_t* type, uint32_t* flags, int32_t* count, const double** vertices,
                                   const float** normals, const float** parameters,
                                   const uint8_t** edge_flags) = 0;
  // With `caller`: its array is freed and replaced by a copy of the set's index list (left empty when
  // the list is empty, as it always is here: nothing in this library fills it), and `caller` is
  // answered. Without: the set's own list, which stays the set's.
  virtual StripIndexList* IndexList(StripIndexList* caller) = 0;

 protected:
  ~IJStripSet() = default;
};

struct IEnumSTRIPSETS : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{6FAFDD24-32A2-11D0-A1F2-080036B4D602}");
  // Code 11: the flags' bits 0x7F0; other codes 0.
  virtual uint32_t GetEnumFlags(uint32_t code, uint32_t* out) = 0;
  virtual HRESULT Next(ULONG count, IJStripSet** out, ULONG* fetched) = 0;
  virtual IJStripSet* NextSet(IJStripSet** out) = 0;
  virtual HRESULT Skip(ULONG) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumSTRIPSETS**) = 0;

 protected:
  ~IEnumSTRIPSETS() = default;
};

// What GetMeshData hands out: the primitive header's words of the mesh data.
struct MeshHeader {
  uint32_t word = 0;
  int32_t separatorCount = 0;
  uint32_t flags = 0;
  const double* vertices = nullptr;
  const float* normals = nullptr;
  const void* secondary = nullptr;
  int32_t vertexCount = 0;
  const float* parameters = nullptr;
  const float* colours = nullptr;
  const uint8_t* edgeFlags = nullptr;
};

struct IJMesh : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{6FAFDD23-32A2-11D0-A1F2-080036B4D602}");
  // Codes 0-6 as a strip set's node values, 9 the primitive flags of the chosen slot, 11 the flags'
  // bits 0x7F0 (the flags are reduced to them); others 0.
  virtual uint32_t GetProperty(uint32_t code, uint32_t* out) = 0;
  // Codes 0-6 the node words, 7 nothing, 10 the flags override, 11 the flags' bits 0x7F0; others E_NOTIMPL.
  virtual HRESULT SetProperty(uint32_t code, uint32_t value) = 0;
  virtual HRESULT MeshReserved5(uint32_t word) = 0;
  virtual HRESULT AppendStripObject(IJStrip* strip) = 0;
  virtual HRESULT AppendStrip(uint32_t type, uint32_t ignored, int32_t count, const double* vertices,
                              const float* normals, const float* parameters, const uint8_t* edge_flags) = 0;
  virtual HRESULT GetMeshData(MeshHeader* out) = 0;
  virtual HRESULT EnumStripSets(IEnumSTRIPSETS** out, uint32_t flags) = 0;

 protected:
  ~IJMesh() = default;
};

// A strip set over `node` of `cache` (null node: no strips); one reference, or null when out of memory.
IJStripSet* CreateStripSet(RenderCacheInfo* cache, const PrimitiveNode* node);
// The strip sets of one list of `cache`, chosen by `flags` (bits 0-3 list kind, 0x10/0x20/0x40 the
// slot, any of 0x7F0 the lookup mode). `owner`, when given, is held as long as the enumerator lives.
IEnumSTRIPSETS* CreateStripSetEnum(RenderCacheInfo* cache, uint32_t flags, IUnknown* owner);
// A mesh of kind 86 over `cache`, of kind 70 over `node`'s primitive in `cache`, or of kind 77 over a
// geometry cache object (its attached cache).
IJMesh* CreateCacheMesh(RenderCacheInfo* cache);
IJMesh* CreatePrimitiveMesh(RenderCacheInfo* cache, const PrimitiveNode& node);
IJMesh* CreateGraphicMesh(IJGeometryCache* graphic);

}  // namespace prism
