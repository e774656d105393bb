// Graphic-data records from bytes laid out by hand, and the cache loader and saver on storages in
// memory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "cache_storage.h"
#include "compressed_stream.h"
#include "entity_footprint.h"
#include "graphic_enum.h"
#include "graphic_records.h"
#include "lod_policy.h"
#include "mesh_builder.h"
#include "storage/storage.h"
#include "testing/test_support.h"

namespace prism {
namespace {

using lumen::ComPtr;

struct Bytes {
  std::string data;
  template <class T>
  Bytes& Put(T value) {
    data.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  Bytes& Header(uint16_t type, uint16_t version) { return Put(type).Put(version); }
  Bytes& Box(double v) {
    for (int i = 0; i < 6; ++i) Put(i < 3 ? -v : v);
    return *this;
  }
};

ComPtr<IStream> StreamOf(const std::string& bytes) {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  ULONG written = 0;
  stream->Write(bytes.data(), ULONG(bytes.size()), &written);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return stream;
}

uint64_t Position(IStream* stream) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER at{};
  stream->Seek(zero, STREAM_SEEK_CUR, &at);
  return at.QuadPart;
}

// A type-2 record of n three-component vertices with normals, `surplus` unknown bytes after them.
Bytes& Primitive(Bytes& b, uint32_t n, uint32_t surplus = 0, int32_t count_change = 0) {
  b.Header(2, 0x203).Put(uint32_t(13 + 36 * n + surplus + count_change)).Put(n).Put(uint32_t(0)).Put(uint32_t(0x12));
  for (uint32_t i = 0; i < n; ++i) b.Put(double(i)).Put(1.0).Put(2.0);
  for (uint32_t i = 0; i < n; ++i) b.Put(0.0f).Put(0.0f).Put(1.0f);
  b.data.append(surplus, '\x7f');
  return b.Put(uint8_t(0xED));
}

TEST(GraphicRecords, NodeRecordsOfOldAndCurrentVersions) {
  // Version 0x100 has no auxiliary word, so its count 57 leaves no room for style ids.
  Bytes old;
  old.Header(3, 0x100).Put(uint32_t(57)).Put(uint32_t(5)).Put(uint32_t(9)).Box(0).Put(uint8_t(0xED));
  ComPtr<IStream> stream = StreamOf(old.data);
  RecordHolder record;
  ASSERT_EQ(ReadRecord(stream.get(), nullptr, &record), S_OK);
  ASSERT_TRUE(record.node);
  EXPECT_EQ(record.node->tag, 9u);
  EXPECT_EQ(record.node->styleMask, 0u);
  EXPECT_EQ(record.node->box, nullptr);  // all zeros: no box
  EXPECT_EQ(Position(stream.get()), old.data.size());
  // Version 0x200 with two style ids, a box and its primitive, whose surplus bytes are skipped.
  Bytes current;
  current.Header(3, 0x200).Put(uint32_t(69)).Put(uint32_t(70)).Put(uint32_t(4)).Put(uint32_t(0)).Put(uint32_t(8));
  current.Put(uint32_t(1)).Box(2);
  Primitive(current, 3, 63).Put(uint8_t(0xED));
  stream = StreamOf(current.data);
  ASSERT_EQ(ReadRecord(stream.get(), nullptr, &record), S_OK);
  ASSERT_TRUE(record.node && record.node->primitive());
  EXPECT_EQ(record.node->styleMask, 2u);
  EXPECT_EQ(record.node->styleIds[1], 8u);
  ASSERT_TRUE(record.node->box);
  EXPECT_EQ(record.node->box[3], 2.0);
  EXPECT_EQ(record.node->primitive()->vertexCount, 3);
  EXPECT_EQ(record.node->primitive()->vertices[6], 2.0);
  EXPECT_EQ(record.node->primitive()->normals[8], 1.0f);
  EXPECT_EQ(Position(stream.get()), current.data.size());
}

TEST(GraphicRecords, ByteCountsAndTypesThatDoNotFit) {
  struct Case {
    const char* what;
    std::string bytes;
    HRESULT result;
  };
  Bytes short_count, past_end, fits, unknown, zero, empty_list, short_info, cut_list;
  Primitive(short_count, 4, 0, -1);  // one byte fewer than the arrays
  Primitive(past_end, 4, 0, 4096);   // counts bytes the stream does not hold
  Primitive(fits, 4, 4096);
  unknown.Header(9, 0x200).Put(uint32_t(0xFFFFFFFF));
  zero.Header(0, 0x200);
  empty_list.Header(4, 0x200).Put(uint8_t(0xED));
  short_info.Header(5, 0x200).Put(uint32_t(85)).Put(1.0);
  cut_list.Header(4, 0x200).Header(3, 0x200).Put(uint32_t(61)).Put(uint32_t(70)).Put(uint32_t(1)).Put(uint32_t(0)).Box(1);
  Primitive(cut_list, 5);
  cut_list.data.resize(cut_list.data.size() - 30);
  for (const Case& c : {Case{"byte count short of the arrays", short_count.data, E_FAIL},
                        Case{"byte count past the stream", past_end.data, E_FAIL},
                        Case{"surplus within the byte count", fits.data, S_OK},
                        Case{"an unknown type", unknown.data, S_OK},
                        Case{"type 0", zero.data, E_UNEXPECTED},
                        Case{"an empty list", empty_list.data, E_FAIL},
                        Case{"cache information cut short", short_info.data, E_FAIL},
                        Case{"a list cut inside a node", cut_list.data, E_FAIL},
                        Case{"three bytes", "\x02\x00\x00", E_FAIL}}) {
    SCOPED_TRACE(c.what);
    ComPtr<IStream> stream = StreamOf(c.bytes);
    RecordHolder record;
    EXPECT_EQ(ReadRecord(stream.get(), nullptr, &record), c.result);
    if (c.bytes == unknown.data) {
      EXPECT_EQ(Position(stream.get()), 4u);  // only the header is read
      EXPECT_EQ(record.type, 9);
    }
  }
}

TEST(GraphicRecords, ListsEndAtTheirTrailerOrTheStreamsEnd) {
  for (bool trailer : {true, false}) {
    Bytes list;
    list.Header(4, 0x200);
    for (uint32_t tag : {1u, 2u}) {
      list.Header(3, 0x200).Put(uint32_t(61)).Put(uint32_t(70)).Put(tag).Put(uint32_t(0)).Box(1);
      Primitive(list, 2).Put(uint8_t(0xED));
    }
    if (trailer) list.Put(uint8_t(0xED));
    ComPtr<IStream> stream = StreamOf(list.data);
    RecordHolder record;
    ASSERT_EQ(ReadRecord(stream.get(), nullptr, &record), S_OK);
    PrimitiveNode* nodes = record.TakeList();
    ASSERT_TRUE(nodes && nodes->next);
    EXPECT_EQ(nodes->next->tag, 2u);
    EXPECT_EQ(nodes->next->next, nullptr);
    FreePrimitiveList(&nodes, true);
  }
}

TEST(GraphicRecords, KeyTracksKeepOnlyTheEntriesTheStreamHolds) {
  KeyTrackRecord track;
  track.lastIndex = 80;
  track.sweepFlag = 1;
  for (uint32_t index : {0u, 40u, 80u}) {
    KeyTrackRecord::Entry entry{index, {}};
    entry.bytes[0] = 1;
    entry.bytes[8] = uint8_t(index);
    entry.bytes[200] = 9;  // in the extra block, which reading zeroes
    track.entries.push_back(entry);
  }
  ComPtr<IStream> stream = StreamOf("");
  ASSERT_EQ(WriteRecord(stream.get(), record_type::kKeyTrack, kRecordVersion, &track), S_OK);
  // Header, byte count, 80 bytes of members and transform, 212 a key, the end word and the trailer.
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  EXPECT_EQ(stat.cbSize.QuadPart, 4u + 4 + 80 + 212 * 3 + 4 + 1);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  RecordHolder record;
  ASSERT_EQ(ReadRecord(stream.get(), nullptr, &record), S_OK);
  ASSERT_TRUE(record.keyTrack);
  ASSERT_EQ(record.keyTrack->entries.size(), 3u);
  EXPECT_EQ(record.keyTrack->entries[1].bytes[8], 40);
  EXPECT_EQ(record.keyTrack->entries[1].bytes[200], 0);
  EXPECT_EQ(record.keyTrack->sweepFlag, 1);
  // A last index of four thousand million sizes nothing: a cut stream fails, an entry past it goes.
  Bytes huge;
  huge.Header(6, 0x200).Put(uint32_t(292)).Put(int32_t(0)).Put(int32_t(0)).Put(15.0).Put(uint32_t(0xFFFFFFF0));
  huge.Put(int32_t(0)).Put(int32_t(1)).Put(uint32_t(0)).Box(0).Put(uint32_t(7));
  std::string cut = huge.data + std::string(100, '\0');
  stream = StreamOf(cut);
  EXPECT_EQ(ReadRecord(stream.get(), nullptr, &record), E_FAIL);
  Bytes past;
  past.Header(6, 0x200).Put(uint32_t(292)).Put(int32_t(0)).Put(int32_t(0)).Put(15.0).Put(uint32_t(3));
  past.Put(int32_t(0)).Put(int32_t(1)).Put(uint32_t(0)).Box(0).Put(uint32_t(7));
  past.data += std::string(208, '\1');
  past.Put(int32_t(-1)).Put(uint8_t(0xED));
  stream = StreamOf(past.data);
  ASSERT_EQ(ReadRecord(stream.get(), nullptr, &record), S_OK);
  EXPECT_TRUE(record.keyTrack->entries.empty());
  Bytes none;
  none.Header(6, 0x200).Put(uint32_t(0));
  stream = StreamOf(none.data);
  EXPECT_EQ(ReadRecord(stream.get(), nullptr, &record), E_FAIL);
}

TEST(GraphicRecords, CacheInformationLetters) {
  Bytes shortForm, oldForm;
  shortForm.Header(5, 0x200).Put(uint32_t(65)).Box(3).Put(40.0).Put(2.0).Put(uint8_t(0xED));
  oldForm.Header(5, 0x100).Put(uint32_t(25)).Put(40.0).Put(2.0);
  oldForm.data.append(8, '\0');  // fields the old record counts but nothing keeps
  ComPtr<IStream> stream = StreamOf(shortForm.data);
  RecordHolder record;
  ASSERT_EQ(ReadRecord(stream.get(), nullptr, &record), S_OK);
  ASSERT_TRUE(record.cacheInfo);
  EXPECT_EQ(record.cacheInfo->info().detailFactor, 40.0);
  EXPECT_EQ(record.cacheInfo->info().step1, 0.0);
  EXPECT_EQ(record.cacheInfo->info().tessellation, 0);
  EXPECT_EQ(record.cacheInfo->box()[3], 3.0);
  stream = StreamOf(oldForm.data);
  ASSERT_EQ(ReadRecord(stream.get(), nullptr, &record), S_OK);
  EXPECT_EQ(record.cacheInfo->info().density, 2.0);
  EXPECT_EQ(Position(stream.get()), oldForm.data.size());
}

// A cache storage in memory with the level streams `levels` of one face node each (tag = level + 1).
ComPtr<IStorage> CacheWithLevels(std::initializer_list<const char*> levels) {
  ComPtr<ILockBytes> bytes;
  ComPtr<IStorage> parent, cache;
  EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()), S_OK);
  EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                         parent.put()),
            S_OK);
  EXPECT_EQ(parent->CreateStorage(u"Cache4", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, cache.put()),
            S_OK);
  for (const char* name : levels) {
    ComPtr<GCompressedStream> stream;
    stream.Attach(CreateGCompressedStream(cache.get(), name, true));
    PrimitiveNode node;
    node.kind = kPrimitiveNodeKind;
    node.tag = uint32_t(name[1] - '0' + 1);
    GraphicPrimitive* p = NewPrimitive(nullptr);
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1};
    p->AppendVertex(2, a, nullptr, nullptr, nullptr, nullptr);
    p->AppendVertex(2, b, nullptr, nullptr, nullptr, nullptr);
    node.data = p;
    EXPECT_EQ(WriteRecord(stream.get(), record_type::kList, kRecordVersion, &node), S_OK);
    EXPECT_EQ(stream->Finish(), S_OK);
    DeletePrimitive(p);
  }
  return parent;
}

uint32_t FaceTag(RenderCacheInfo& cache, int slot) { return cache.Slot(slot)->faces ? cache.Slot(slot)->faces->tag : 0; }

TEST(CacheStorage, LevelsTheMasksReach) {
  RenderCacheInfo* cache = new RenderCacheInfo();
  // A cache of the coarsest level only loads: every level stream counts for the probe.
  ComPtr<IStorage> parent = CacheWithLevels({"L2-T1"});
  EXPECT_EQ(LoadCacheById(*cache, parent.get(), 4, 127, kCacheFaces), S_OK);
  EXPECT_EQ(FaceTag(*cache, 0), 3u);
  EXPECT_EQ(LoadCacheById(*cache, parent.get(), 5, 127, kCacheFaces), E_FAIL);  // no Cache5
  // Mask 128 takes the first level found of each list.
  cache->Release();
  cache = new RenderCacheInfo();
  parent = CacheWithLevels({"L1-T0", "L1-T1", "L2-T1"});
  EXPECT_EQ(LoadCacheById(*cache, parent.get(), 4, kFirstLevelFound, kCacheFaces | kCacheEdges), S_OK);
  EXPECT_EQ(FaceTag(*cache, 1), 2u);
  EXPECT_EQ(FaceTag(*cache, 0), 0u);
  ASSERT_TRUE(cache->Slot(1)->edges);
  EXPECT_EQ(cache->Slot(0)->edges, nullptr);
  // No "Info" box: the box comes from the first nodes... which carry none, so none at all.
  double box[6];
  cache->Box(box, false);
  EXPECT_EQ(box[3], 0.0);
  cache->Release();
}

// A level stream that does not read is left out and named; the levels around it load.
TEST(CacheStorage, DamagedLevelsAreLeftOut) {
  ComPtr<RenderCacheInfo> cache;
  cache.Attach(new RenderCacheInfo());
  ComPtr<IStorage> parent = CacheWithLevels({"L1-T1", "L2-T0"});
  {
    ComPtr<IStorage> storage;
    ComPtr<IStream> level;
    ASSERT_EQ(parent->OpenStorage(u"Cache4", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                  storage.put()),
              S_OK);
    ASSERT_EQ(storage->CreateStream(u"L0-T1", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, level.put()),
              S_OK);
    const char junk[] = "\x10\0\0\0\x08\0\0\0not zlib";
    ASSERT_EQ(level->Write(junk, sizeof junk, nullptr), S_OK);
  }
  EXPECT_EQ(LoadCacheById(*cache.get(), parent.get(), 4, 127, kCacheFaces | kCacheEdges), S_OK);
  EXPECT_EQ(cache->Slot(2)->faces, nullptr);
  EXPECT_EQ(FaceTag(*cache.get(), 1), 2u);
  EXPECT_TRUE(cache->Slot(0)->edges);
  EXPECT_EQ(cache->damagedLevels(), LevelStreamBit(0, 1));
  EXPECT_EQ(LevelStreamNames(cache->damagedLevels()), "L0-T1");
  // With the first level found, the damaged one does not count as found.
  EXPECT_EQ(LoadCacheById(*cache.get(), parent.get(), 4, kFirstLevelFound, kCacheFaces), S_OK);
  EXPECT_EQ(FaceTag(*cache.get(), 1), 2u);
  // Nothing but the damaged level: no list, and a failure; a later load starts afresh.
  EXPECT_EQ(LoadCacheById(*cache.get(), parent.get(), 4, 4, kCacheFaces), E_FAIL);
  EXPECT_EQ(cache->Slot(2)->faces, nullptr);
  EXPECT_EQ(cache->damagedLevels(), LevelStreamBit(0, 1));
  EXPECT_EQ(LoadCacheById(*cache.get(), parent.get(), 4, 2, kCacheFaces), S_OK);
  EXPECT_EQ(cache->damagedLevels(), 0u);
  EXPECT_EQ(LevelStreamNames(LevelStreamBit(2, 0) | LevelStreamBit(0, 1) | LevelStreamBit(0, 0)),
            "L0-T1 L0-T0 L2-T0");
}

// Footprints worked out by hand from the rules of the table.
TEST(EntityFootprint, RulesOfTheTable) {
  GeometryEntity points{.kind = 4, .points = 10};
  GeometryEntity wrapped{.kind = 72, .members = {points}};
  EXPECT_EQ(EntityFootprint(wrapped), 24u * 10 + 12 + 8);  // 260
  GeometryEntity curve{.kind = 27, .rational = true, .poles = 5, .knots = 9};
  EXPECT_EQ(EntityFootprint(curve), 32u * 5 + 8 * 9 + 48);
  // A composite counts its members of kinds 3, 4, 12, 15, 16 and 27 whole, others as 8.
  GeometryEntity composite{.kind = 12, .members = {points, GeometryEntity{.kind = 40}, curve}};
  EXPECT_EQ(EntityFootprint(composite), 12u + (8 + 252) + 8 + (8 + 280));
  GeometryEntity face{.kind = 14, .loops = {{points}, {}}};
  EXPECT_EQ(EntityFootprint(face), 12u * 2 + (8 + 252) + 120);
  EXPECT_EQ(EntityFootprint(GeometryEntity{.kind = 999}), 8u);
  EXPECT_EQ(EntityFootprint(GeometryEntity{.kind = 145}), 0u);
}

// Inputs that once broke the reading of level-stream records, read the way the fuzz target reads
// them: every record, the last list as the finest face list, its derived edges, its strips and its
// mesh.
TEST(FuzzFixtures, LevelRecordsReadWithoutFault) {
  const std::string folder = std::string(LUMEN_SOURCE_DIR) + "/ruvirudar/prism/tests/fuzz_fixtures";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    ++files;
    std::vector<uint8_t> bytes = lumen::testing::ReadBytes(entry.path().string());
    ComPtr<IStream> stream = StreamOf(std::string(bytes.begin(), bytes.end()));
    ComPtr<RenderCacheInfo> cache;
    cache.Attach(new RenderCacheInfo());
    RecordHolder record;
    while (SUCCEEDED(ReadRecord(stream.get(), nullptr, &record)))
      if (record.type == record_type::kList) {
        FreePrimitiveList(&cache->Slot(2)->faces, true);
        cache->Slot(2)->faces = record.TakeList();
      }
    cache->RebuildDerivedEdges(2);
    MeshData mesh = BuildMeshFromCache(*cache.get(), 0);
    EXPECT_LE(size_t(mesh.vertexCount) * 3, mesh.positions.size());
    ComPtr<IEnumCACHEDATA> strips;
    ASSERT_EQ(CreateGraphicEnum(cache.get(), strips.put()), S_OK);
    CacheDataItem item;
    ULONG fetched = 0;
    while (strips->Next(1, &item, &fetched) == S_OK) {
    }
    EXPECT_EQ(strips->Next(1, &item, &fetched), E_FAIL);
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace prism
