// Writes the seed inputs of the fuzz targets whose formats have no sample files: valid content
// streams, block records, pen tables, property sets, compound files and metafiles, made with the
// system's own writers, and the property sets of the sample compound files.
// `fuzz_seed_writer FOLDER [SAMPLE_FOLDER]` fills FOLDER/<target>/.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/output/tests/kvsl_writer.h"
#include "kernel/little_endian.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/content/tests/hostile_stream_fixture.h"
#include "control/content/tests/vector_test_support.h"
#include "gdi/gdi.h"
#include "gdi/metafile.h"
#include "interfaces/engine_types.h"
#include "kernel/unicode.h"
#include "storage/property_set_format.h"
#include "storage/property_storage.h"
#include "storage/moniker.h"
#include "storage/storage.h"
#include "com/task_memory.h"

namespace cs = lumen::testing::content;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using lumen::ComPtr;

namespace {

fs::path g_root;

void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(g_root / target);
  std::ofstream(g_root / target / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 std::streamsize(bytes.size()));
}

using content_test::Pattern;

void Append(Bytes& out, const cs::Record& record, size_t skip_code = 4) {
  out.insert(out.end(), record.bytes.begin() + std::ptrdiff_t(skip_code), record.bytes.end());
}

// What follows the block code in a page: the header after its code, then data records after theirs.
Bytes BlockInput(const cs::Record& header, const std::vector<cs::Record>& data) {
  Bytes out;
  Append(out, header);
  for (const auto& record : data) Append(out, record);
  return out;
}

Bytes VectorList() {
  using vector_test::List;
  using vector_test::Rec;
  List list;
  list.Attr(64, 0x0000FF).Attr(66, 2).Attr(65, 0x00FF00).Line(1, 1, 30, 20).Rect(2, 3, 3, 20, 15).Rect(16, 5, 5, 9, 9);
  list.Points(4, {{1, 1}, {20, 2}, {10, 15}}).Points(5, {{0, 0}, {5, 5}, {9, 1}});
  list.SearchText(2, 2, 30, 10, "Lumen text");
  list.Add(vector_test::ArcRecord(20, 20, 10, 5, 0, 90));
  list.Add(Rec(9).I({15, 15, 6}));
  list.Add(Rec(77).I({2, 4, 2}));
  return list.bytes();
}

Bytes TextRecords() {
  Bytes out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto record = [&](uint32_t code, std::initializer_list<int32_t> fields, const std::string& tail) {
    size_t length = 8 + 4 * fields.size() + tail.size();
    size_t padded = (length + 3) & ~size_t(3);
    put32(code);
    put32(uint32_t(padded));
    for (int32_t f : fields) put32(uint32_t(f));
    out.insert(out.end(), tail.begin(), tail.end());
    out.insert(out.end(), padded - length, 0);
  };
  std::string font(60, '\0');
  font[0] = 12;  // height
  font[16] = char(0x90), font[17] = 1;  // weight 400
  font.replace(28, 5, "Arial");
  record(1, {}, font);
  record(4, {0x0000FF}, "");
  record(2, {0}, "");
  record(21, {5, 20}, std::string("Hello\0", 6));
  record(20, {5, 30, 3, 6, 6, 6}, std::string("abc\0", 4));
  record(40, {0, 0, 40, 40}, "");
  record(41, {2, 2, 30, 30}, "");
  record(51, {5, 40}, std::string("W\0i\0\0\0", 6));
  return out;
}

Bytes MakeJpeg(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  Bytes row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 3; ++x) row[size_t(x)] = uint8_t(x * 5 + y * 9);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

void ContentStreams() {
  cs::Document d = content_test::EveryPartDocument();
  d.layouts[0].pages[0].records[1] = cs::Data(16, VectorList(), {.compress = true});
  d.layouts[0].pages[0].records[9] = cs::Data(18, TextRecords(), {.compress = true});
  Put("content_stream", "every_part.kvc", cs::WriteContentStream(d).bytes);

  cs::Document small;
  cs::Page page;
  page.pens = {{1, 0, 0, 0.1}};
  page.records = {cs::VectorBlock({.name = "lines"}), cs::Data(16, VectorList())};
  small.layouts = {{"", {page}}};
  small.doc_type = lumen::kv::Vector_2D;
  Put("content_stream", "vector.kvc", cs::WriteContentStream(small).bytes);
}

void Blocks() {
  Bytes vector{0};
  Append(vector, cs::VectorBlock({.name = "v", .file = "f"}));
  Append(vector, cs::Data(16, VectorList()));
  Put("vector_block", "lines", vector);
  Bytes compressed{0};
  Append(compressed, cs::VectorBlock({.name = "z"}));
  Append(compressed, cs::Data(16, VectorList(), {.compress = true}));
  Put("vector_block", "compressed", compressed);
  // A clip polygon whose slanted edge runs through every row a region can hold.
  Bytes tall{0};
  Append(tall, cs::VectorBlock({.name = "c"}));
  Append(tall, cs::Data(16, vector_test::List()
                                .Points(13, {{0, -300000}, {600000, 300000}, {0, 300000}})
                                .Line(0, 10, 60, 10)
                                .bytes()));
  Put("vector_block", "tall_clip", tall);
  Bytes precise{1};
  Append(precise, cs::VectorBlock({.type = 263, .name = "p"}));
  Append(precise, cs::Data(23, Pattern(48)));
  Put("vector_block", "precise", precise);

  Put("text_block", "texts", BlockInput(cs::TextBlock(), {cs::Data(18, TextRecords())}));
  Put("grid_block", "grid", BlockInput(cs::GridBlock({10, 12, 14}, {8, 9}),
                                       {cs::Data(21, Bytes{2, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           1, 0, 0, 0, 1, 0, 0, 0})}));
  Put("triangle_block", "triangles", BlockInput(cs::TriangleBlock("t"), {cs::Data(22, Pattern(64))}));

  const Bytes jpeg = MakeJpeg(8, 6);
  Put("raster_block", "jpeg", BlockInput(cs::RasterBlock({.width = 8, .height = 6, .bits_per_pixel = 24}),
                                         {cs::RasterData(6, 4, jpeg)}));
  Put("raster_block", "zlib_rows", BlockInput(cs::RasterBlock({.width = 4, .height = 4, .bits_per_pixel = 24}),
                                              {cs::RasterData(4, 1, Pattern(48), true)}));
  Put("raster_block", "palette", BlockInput(cs::RasterBlock({.width = 2, .height = 2, .bits_per_pixel = 8,
                                                             .colors = {{{1, 2, 3}}, {{4, 5, 6}}}}),
                                            {cs::RasterData(2, 0, Pattern(8))}));
  Put("raster_block", "bilevel_g4", BlockInput(cs::RasterBlock({.width = 16, .height = 2, .bits_per_pixel = 1}),
                                               {cs::RasterData(2, 2, Bytes{0x80, 0x80, 0x00, 0x10, 0x01})}));
}

Bytes RecordedEmf(bool with_text) {
  RECT frame{0, 0, 2000, 1500};
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, &frame, "Lumen\0Seed\0");
  HPEN pen = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 1, 1, nullptr);
  LineTo(dc, 50, 40);
  Rectangle(dc, 5, 5, 30, 20);
  Ellipse(dc, 10, 10, 40, 30);
  POINT points[3] = {{1, 1}, {20, 5}, {8, 25}};
  Polygon(dc, points, 3);
  if (with_text) TextOutA(dc, 3, 3, "Lumen", 5);
  SelectObject(dc, old);
  DeleteObject(pen);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  Bytes bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, UINT(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  return bytes;
}

Bytes HandWmf() {
  Bytes out;
  auto w16 = [&](uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
  auto w32 = [&](uint32_t v) { w16(v & 0xFFFF), w16(v >> 16); };
  std::vector<std::vector<uint16_t>> records = {
      {0x020C, 100, 100},                 // SETWINDOWEXT
      {0x020B, 0, 0},                     // SETWINDOWORG
      {0x02FA, 0, 1, 0, 0x00FF, 0},       // CREATEPENINDIRECT
      {0x012D, 0},                        // SELECTOBJECT
      {0x02FC, 0, 0x00FF, 0, 0},          // CREATEBRUSHINDIRECT
      {0x012D, 1},                        // SELECTOBJECT
      {0x0214, 5, 5},                     // MOVETO (y, x)
      {0x0213, 60, 80},                   // LINETO
      {0x041B, 40, 30, 10, 10},           // RECTANGLE (bottom, right, top, left)
      {0x0324, 3, 1, 1, 50, 5, 20, 40},   // POLYGON
      {0x0521, 3, 'a' | 'b' << 8, 'c', 10, 10},  // TEXTOUT
      {0x01F0, 0},                        // DELETEOBJECT
  };
  size_t words = 9 + 3;
  size_t biggest = 3;
  for (auto& r : records) words += 3 + r.size() - 1, biggest = std::max(biggest, 3 + r.size() - 1);
  w16(1), w16(9), w16(0x300), w32(uint32_t(words)), w16(2), w32(uint32_t(biggest)), w16(0);
  for (auto& r : records) {
    w32(uint32_t(3 + r.size() - 1));
    w16(r[0]);
    for (size_t i = 1; i < r.size(); ++i) w16(r[i]);
  }
  w32(3), w16(0);
  return out;
}

void Metafiles() {
  Put("emf_player", "recorded.emf", RecordedEmf(true));
  Put("emf_player", "shapes.emf", RecordedEmf(false));
  Put("wmf_player", "hand.wmf", HandWmf());
  Bytes emf_block;
  Append(emf_block, cs::MetafileBlock(1));
  Append(emf_block, cs::Data(19, RecordedEmf(false)));
  Put("metafile_block", "enhanced", emf_block);
  Bytes wmf_block;
  Append(wmf_block, cs::MetafileBlock(0));
  Append(wmf_block, cs::Data(19, HandWmf(), {.compress = true}));
  Put("metafile_block", "windows", wmf_block);
}

// A compound file written through the storage API into memory.
template <class Fill>
Bytes CompoundFile(Fill fill) {
  ComPtr<ILockBytes> bytes;
  CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put());
  {
    ComPtr<IStorage> root;
    StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, root.put());
    fill(root.get());
    root->Commit(0);
  }
  STATSTG stat{};
  bytes->Stat(&stat, STATFLAG_NONAME);
  Bytes out(size_t(stat.cbSize.QuadPart));
  ULARGE_INTEGER zero{};
  ULONG read = 0;
  bytes->ReadAt(zero, out.data(), ULONG(out.size()), &read);
  return out;
}

void WriteStream(IStorage* storage, const std::u16string& name, const Bytes& data) {
  ComPtr<IStream> stream;
  storage->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put());
  ULONG written = 0;
  if (stream) stream->Write(data.data(), ULONG(data.size()), &written);
}

void Storage() {
  Put("pen_table", "pens.kpt", CompoundFile([](IStorage* root) {
        ComPtr<IStorage> table;
        root->CreateStorage(u"Pen Table", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, table.put());
        for (int n : {0, 1, 2, 7}) {
          Bytes entry(16, 0);
          double width = 0.25 * n;
          std::memcpy(entry.data(), &width, 8);
          entry[8] = uint8_t(n % 3);
          entry[12] = uint8_t(n * 30);
          WriteStream(table.get(), lumen::Utf8ToUtf16("Pen " + std::to_string(n)), entry);
        }
      }));

  Put("cfb_file", "tree.cfb", CompoundFile([](IStorage* root) {
        WriteStream(root, u"small", Pattern(100));
        WriteStream(root, u"large", Pattern(5000));
        ComPtr<IStorage> child;
        root->CreateStorage(u"child", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, child.put());
        WriteStream(child.get(), u"inner", Pattern(10));
      }));

  // An Outlook message: string properties in Unicode and in the code page, the property table.
  Put("stellent_readers", "note.msg", CompoundFile([](IStorage* root) {
        auto unicode = [](std::u16string_view text) {
          Bytes bytes;
          for (char16_t c : text) {
            bytes.push_back(uint8_t(c & 0xFF));
            bytes.push_back(uint8_t(c >> 8));
          }
          return bytes;
        };
        const std::string body = "First line.\r\nSecond line.\r\n";
        WriteStream(root, u"__substg1.0_0037001F", unicode(u"Subject \u00FC"));
        WriteStream(root, u"__substg1.0_0C1A001F", unicode(u"Ada"));
        WriteStream(root, u"__substg1.0_1000001E", Bytes(body.begin(), body.end()));
        Bytes table(32, 0);
        const uint8_t entry[16] = {0x40, 0, 0x39, 0, 6, 0, 0, 0, 0, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01};
        table.insert(table.end(), entry, entry + 16);
        WriteStream(root, u"__properties_version1.0", table);
      }));

  // A summary-information stream with texts, numbers, a time and a vector.
  ComPtr<ILockBytes> scratch;
  Bytes summary;
  Bytes file = CompoundFile([&](IStorage* root) {
    ComPtr<IPropertySetStorage> sets;
    StgCreatePropSetStg(root, 0, sets.put());
    ComPtr<IPropertyStorage> properties;
    sets->Create(FMTID_SummaryInformation, nullptr, 0, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                 properties.put());
    PROPSPEC specs[3]{};
    PROPVARIANT values[3]{};
    specs[0].ulKind = specs[1].ulKind = specs[2].ulKind = PRSPEC_PROPID;
    specs[0].propid = PIDSI_TITLE;
    specs[1].propid = PIDSI_PAGECOUNT;
    specs[2].propid = PIDSI_APPNAME;
    char title[] = "Lumen seed";
    char app[] = "Lumen";
    values[0].vt = VT_LPSTR;
    values[0].pszVal = title;
    values[1].vt = VT_I4;
    values[1].lVal = 3;
    values[2].vt = VT_LPSTR;
    values[2].pszVal = app;
    properties->WriteMultiple(3, specs, values, 2);
    properties->Commit(0);
    properties = nullptr;
    ComPtr<IStream> stream;
    if (SUCCEEDED(root->OpenStream(u"\005SummaryInformation", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                   stream.put()))) {
      uint8_t buffer[4096];
      ULONG read = 0;
      while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0) summary.insert(summary.end(), buffer, buffer + read);
    }
  });
  Put("property_set", "summary", summary);
  Put("cfb_file", "summary.cfb", file);
}

// The property-set streams ("\005..." at the root) of the sample compound files.
void SampleSets(const fs::path& corpus) {
  for (const char* folder : {"solidworks", "solidedge", "visio", "inventor"}) {
    std::error_code error;
    for (const auto& file : fs::directory_iterator(corpus / folder, error)) {
      ComPtr<IStorage> root;
      const std::u16string path = lumen::Utf8ToUtf16(file.path().string());
      if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, root.put())))
        continue;
      ComPtr<IEnumSTATSTG> elements;
      if (FAILED(root->EnumElements(0, nullptr, 0, elements.put()))) continue;
      STATSTG stat{};
      ULONG fetched = 0;
      while (elements->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
        const std::u16string name = stat.pwcsName;
        CoTaskMemFree(stat.pwcsName);
        if (stat.type != STGTY_STREAM || name.empty() || name[0] != u'\005') continue;
        ComPtr<IStream> stream;
        if (FAILED(root->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.put())))
          continue;
        Bytes bytes(16384);
        ULONG read = 0;
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
        bytes.resize(read);
        Put("property_set", file.path().filename().string() + "." + lumen::Utf16ToUtf8(name.substr(1)), bytes);
      }
    }
  }
}

}  // namespace

// Symbol libraries written by the tests' own writer, and the replies of a symbol server on a socket.
void Symbols() {
  namespace lc = lumen::control;
  auto put_file = [](const std::string& name, const lc::KvslLibrary& library) {
    const fs::path path = g_root / "symbol_library_file" / name;
    fs::create_directories(path.parent_path());
    lc::WriteKvsl(path.string(), library);
  };
  lc::KvslSymbol named = lc::TestSymbol("valve", 200, 10, 10);
  named.flags = 8 | 1 | 2 | 4;
  named.name = "Gate valve";
  named.text1 = "V-1";
  named.text2 = "brass";
  named.text3 = "DN50";
  put_file("two.kvsl", {"Valves", {named, lc::TestSymbol("pump", 10, 200, 10)}, "process symbols"});
  put_file("empty.kvsl", {"Nothing"});

  // The greeting and one reply per command, split as the fuzz target's server reads them: Numlibs,
  // Selectlib 1, libname, Numsymbols, symbolname -1, Selectlib 0, libname, Numsymbols,
  // symbolname -1, then a preview and a drawing.
  std::string reply = "Server Ready\r\n";
  for (const char* piece : {"2", "OK", "Second", "1", "only", "OK", "First", "3", "a\r\nb\r\nc"}) {
    reply += std::string("\xff\xfe") + piece;
  }
  auto add_packed = [&](const std::string& bytes) {
    const std::string packed = lc::PackForTest(bytes);
    uint8_t size[4];
    lumen::little_endian::PutU32(size, uint32_t(std::max(bytes.size(), packed.size())));
    reply += "\xff\xfe";
    reply.append(reinterpret_cast<const char*>(size), 4);
    reply += packed;
  };
  add_packed(lc::TestPreviewDib(1, 2, 3));
  add_packed(lc::TestDrawingEmf());
  Put("symbol_socket_replies", "session.bin", Bytes(reply.begin(), reply.end()));
}

// Monikers as OleSaveToStream stores them: a file, an item, and a composite of the two.
void Monikers() {
  lumen::ComPtr<IMoniker> file, item, composite;
  CreateFileMoniker(reinterpret_cast<LPCOLESTR>(u"C:\\plans\\plan.dwg"), file.put());
  CreateItemMoniker(reinterpret_cast<LPCOLESTR>(u"!"), reinterpret_cast<LPCOLESTR>(u"Sheet 2"), item.put());
  if (file && item) CreateGenericComposite(file.get(), item.get(), composite.put());
  const std::pair<const char*, IMoniker*> made[] = {{"file.bin", file.get()}, {"item.bin", item.get()},
                                                    {"composite.bin", composite.get()}};
  for (const auto& [name, moniker] : made) {
    lumen::ComPtr<IStream> stream;
    if (!moniker || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
        FAILED(OleSaveToStream(moniker, stream.get())))
      continue;
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    Bytes bytes(size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    Put("moniker_stream", name, bytes);
  }
}

void SolidWorksSeeds(const fs::path& root, const char* samples);
void PrismSeeds(const fs::path& root, const char* samples);
void VrmlSeeds(const fs::path& root);

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seed_writer FOLDER [SAMPLE_FOLDER]\n");
    return 2;
  }
  g_root = argv[1];
  ContentStreams();
  Blocks();
  Metafiles();
  Storage();
  Symbols();
  Monikers();
  SolidWorksSeeds(g_root, argc == 3 ? argv[2] : nullptr);
  PrismSeeds(g_root, argc == 3 ? argv[2] : nullptr);
  VrmlSeeds(g_root);
  if (argc == 3) SampleSets(argv[2]);
  return 0;
}
