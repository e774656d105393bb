// Part files: a compound file from memory opened by the facet reader, every strip of every face of
// every body read with its normals and parameters, and one vertex of each, as the part filter reads
// a file it was given. Inputs that are no compound file are the plain records of one level stream
// (what the compressed stream hands out), read into a cache, enumerated strip by strip and welded
// into a mesh.
#include <cstdint>
#include <cstring>

#include "facet_reader_object.h"
#include "graphic_enum.h"
#include "graphic_records.h"
#include "mesh_builder.h"
#include "fuzz/fuzz_support.h"
#include "oleauto/safearray.h"
#include "storage/storage.h"

using lumen::ComPtr;

namespace {

void ReadBody(prism::CFacetReader& reader, LONG b) {
  LONG faces = 0;
  ULONG style = 0;
  reader.get_BodyFaceCount(b, &faces);
  reader.get_BodyStyle(b, &style);
  SAFEARRAY *positions = nullptr, *normals = nullptr, *parameters = nullptr;
  for (LONG f = 1; f <= faces; ++f) {
    LONG strips = 0;
    reader.get_BodyFaceStripCount(b, f, &strips);
    reader.get_BodyFaceStyle(b, f, &style);
    for (LONG s = 1; s <= strips; ++s) {
      VARIANT n{}, p{};
      n.vt = p.vt = VT_ARRAY | VT_R8;
      n.byref = &normals;
      p.byref = &parameters;
      LONG count = 0;
      reader.GetBodyFaceStrip(b, f, s, &count, &positions, &n, &p);
      double v[8];
      reader.GetBodyFaceStripVertex(b, f, s, count, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    }
  }
  for (SAFEARRAY* array : {positions, normals, parameters})
    if (array) SafeArrayDestroy(array);
}

constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void ReadRecords(const uint8_t* data, size_t size) {
  ComPtr<IStream> stream = lumen::fuzz::OnGlobalMemory<IStream>(data, size, CreateStreamOnHGlobal);
  if (!stream) return;
  ComPtr<prism::RenderCacheInfo> cache;
  cache.Attach(new prism::RenderCacheInfo());
  prism::RecordHolder record;
  for (int i = 0; i < 64 && SUCCEEDED(prism::ReadRecord(stream.get(), nullptr, &record)); ++i) {
    if (record.type != prism::record_type::kList) continue;
    prism::CacheLevel* row = cache->Slot(2);
    prism::FreePrimitiveList(&row->faces, true);
    row->faces = record.TakeList();
  }
  cache->RebuildDerivedEdges(2);
  prism::MeshData mesh = prism::BuildMeshFromCache(*cache.get(), 0);
  (void)mesh;
  ComPtr<prism::IEnumCACHEDATA> strips;
  if (FAILED(prism::CreateGraphicEnum(cache.get(), strips.put()))) return;
  prism::CacheDataItem item;
  ULONG fetched = 0;
  double sum = 0;
  while (strips->Next(1, &item, &fetched) == S_OK && fetched == 1)
    for (uint32_t v = 0; v < item.block->vertexCount; ++v) sum += item.block->normals[3 * v] + item.block->u[v];
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof kCompoundSignature || std::memcmp(data, kCompoundSignature, sizeof kCompoundSignature) != 0) {
    ReadRecords(data, size);
    return 0;
  }
  ComPtr<ILockBytes> bytes;
  if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()))) return 0;
  ULARGE_INTEGER zero{};
  ULONG written = 0;
  if (FAILED(bytes->WriteAt(zero, data, static_cast<ULONG>(size), &written))) return 0;
  ComPtr<IStorage> root;
  if (FAILED(StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE | STGM_TRANSACTED,
                                        nullptr, 0, root.put())))
    return 0;
  ComPtr<prism::CFacetReader> reader;
  reader.Attach(new prism::CFacetReader());
  if (FAILED(reader->OpenRoot(root.get()))) return 0;
  LONG bodies = 0;
  reader->get_BodyCount(&bodies);
  for (LONG b = 1; b <= bodies; ++b) ReadBody(*reader.get(), b);
  reader->Close();
  return 0;
}
