// Seeds of the SolidWorks target: writer-made archive streams of the records it reads, and the
// display lists and previews of the sample files, each behind the byte that picks its reader.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filters/solidworks/document_kind.h"
#include "filters/solidworks/storage_access.h"
#include "filters/solidworks/testing/archive_writer.h"
#include "storage/storage.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using lumen::solidworks::testing::ArchiveWriter;

namespace {

void Put(const fs::path& folder, const std::string& name, uint8_t reader, const Bytes& bytes) {
  fs::create_directories(folder);
  Bytes seed{reader};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()),
                                                        std::streamsize(seed.size()));
}

Bytes Archive(uint16_t version, const ArchiveWriter& w) {
  Bytes out{uint8_t(version & 0xFF), uint8_t(version >> 8)};
  out.insert(out.end(), w.bytes().begin(), w.bytes().end());
  return out;
}

void WriterSeeds(const fs::path& folder) {
  ArchiveWriter fonts;
  fonts.Byte(0);
  fonts.Object("uiLineFontMgr_c");
  fonts.Word(1).String("Hidden");
  fonts.Object("uiLFConfig_c");
  fonts.String("").Word(1).Word(0);
  Put(folder, "line_fonts", 0, Archive(3800, fonts));
  Put(folder, "line_fonts_190", 0, Archive(190, fonts));

  ArchiveWriter mixed;
  mixed.Byte(0);
  const uint32_t self = mixed.Object("suObArray", 1);
  mixed.Count(2).Reference(self).Null();
  const double dashes[] = {0.25, -0.125};
  mixed.Byte(1).DynArray(8, 10, 2, 2, dashes);
  mixed.Byte(2).Count(1).Long(12).Long(5).Long(0);
  mixed.Byte(3).Long(1);
  mixed.Object("moLineStyle_c");
  mixed.String("DASH").String("").Word(1).Double(1).Byte(0);
  mixed.Byte(4).String("BLANK").Long(-1).Long(-1).Long(1);
  mixed.Byte(5).Transform({2, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 2, 3, 1);
  mixed.Byte(0);
  mixed.Object("uiUserModelEnv_c");
  mixed.String("env").Word(1).Word(1);
  for (int i = 0; i < 6; ++i) mixed.Word(0);
  mixed.Transform({}, 0, 0, 0, 1).Transform({}, 0, 0, 0, 1).Word(0).Word(0).Double(1).String("");
  Put(folder, "mixed", 0, Archive(3800, mixed));

  ArchiveWriter exact;
  exact.Byte(0);
  exact.Object("gcFCTorus_c");
  exact.Count(1);
  exact.Object("gcFCEllipse_c");
  exact.Doubles({0, 0, 0, 1, 0, 0}).Long(0).Doubles({0, 0, 0, 1, 1, 1, -1, -1, -1, 2}).Long(0);
  exact.Doubles({0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 0}).Doubles({0, 0, 0, 5, 0, 0, 1, 2});
  Put(folder, "exact_faces", 0, Archive(3800, exact));
}

void SampleSeeds(const fs::path& folder, const fs::path& samples) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(samples / "solidworks", error)) {
    lumen::solidworks::suStorageAccess_c file;
    if (!file.OpenFile(entry.path().string())) continue;
    const std::string name = entry.path().filename().string();
    // The preview DIB without its byte count.
    lumen::ComPtr<IStream> preview;
    Bytes bytes;
    if (SUCCEEDED(file.Root()->OpenStream(u"Preview", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, preview.put())) &&
        lumen::solidworks::ReadWholeStream(preview.get(), 1 << 24, &bytes) && bytes.size() > 4)
      Put(folder, name + ".preview", 3, Bytes(bytes.begin() + 4, bytes.end()));
    // The display lists as the archive reader meets them, and as stored (the zlib reader's seed).
    file.OpenSubStorage("Contents");
    // A drawing's view buckets: the first one, read by the object step (0) at the file's version.
    if (file.OpenStream("VBLists") && file.StreamBytes().size() > 4) {
      const uint32_t version = file.FileVersion();
      Bytes buckets{uint8_t(version & 0xFF), uint8_t(version >> 8), 0};
      buckets.insert(buckets.end(), file.StreamBytes().begin() + 4, file.StreamBytes().end());
      Put(folder, name + ".vblists", 0, buckets);
    }
    if (!file.OpenStream("DisplayLists")) continue;
    Bytes decoded{0x70, 0x17};  // file version 6000
    decoded.insert(decoded.end(), file.StreamBytes().begin(), file.StreamBytes().end());
    Put(folder, name + ".displaylists", 0, decoded);
    // A part's or an assembly's display lists as its shaded reader takes them (steps 12 and 13).
    const lumen::solidworks::DisplayListKind kind = lumen::solidworks::DocumentKindOfName(entry.path().string()).reader;
    if (kind == lumen::solidworks::DisplayListKind::kPart || kind == lumen::solidworks::DisplayListKind::kAssembly) {
      const uint32_t version = file.FileVersion();
      Bytes shaded{uint8_t(version & 0xFF), uint8_t(version >> 8),
                   uint8_t(kind == lumen::solidworks::DisplayListKind::kPart ? 12 : 13)};
      shaded.insert(shaded.end(), file.StreamBytes().begin(), file.StreamBytes().end());
      Put(folder, name + ".shaded", 0, shaded);
    }
    lumen::ComPtr<IStream> stored;
    const std::u16string zlib = u"DisplayLists__ZLB";
    lumen::ComPtr<IStorage> contents;
    if (SUCCEEDED(file.Root()->OpenStorage(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                           contents.put())) &&
        SUCCEEDED(contents->OpenStream(zlib.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stored.put())) &&
        lumen::solidworks::ReadWholeStream(stored.get(), 1 << 24, &bytes))
      Put(folder, name + ".zlb", 1, bytes);
  }
}

}  // namespace

void SolidWorksSeeds(const fs::path& root, const char* samples) {
  const fs::path folder = root / "solidworks_streams";
  WriterSeeds(folder);
  Put(folder, "imploded", 2, Bytes{0, 4, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F});
  if (samples) SampleSeeds(folder, samples);
}
