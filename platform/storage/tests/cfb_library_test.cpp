// The compound-file library checked against python3-olefile and gsf, real files of the corpus, and
// file layouts computed by hand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "storage/cfb.h"
#include "storage_test_support.h"

namespace lumen::storage_test {
namespace {

// Bytes are joined least significant first, so 34 12 00 00 gives 0x1234. Each byte is widened to
// unsigned before its shift; a plain int would overflow for a top byte of 0x80 or more. There is
// no bounds check: at + 3 must lie inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// The inverse of U32. It overwrites four bytes in place and does not grow the vector, so at + 3
// must already exist.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes a file through the library: streams by path ("a/b/c" makes storages a and b).
void WriteTree(const std::string& path, const std::map<std::string, std::vector<uint8_t>>& streams,
               uint32_t sector_size = 0) {
  // A failed ASSERT returns from this helper only, which is why it must stay void; the calling
  // test runs on after it.
  CfbFile* file = nullptr;
  ASSERT_EQ(cfb_create_file(Wide(path).c_str(), CFB_MODE_READWRITE, &file, sector_size), CFB_OK);
  CfbStorage* root = nullptr;
  ASSERT_EQ(cfb_get_root_storage(file, &root), CFB_OK);
  // The map hands out paths in byte order, so the order of creation is the same on every run,
  // whatever order the test listed them in.
  for (const auto& [name, data] : streams) {
    CfbStorage* at = root;
    std::vector<CfbStorage*> opened;
    size_t from = 0;
    // Each slash ends one storage name. "edge/deeper/large" has slashes at 4 and 11, so "edge" and
    // then "deeper" are entered and from ends at 12, the start of the stream's own name. A name
    // with no slash skips the loop and lands in the root.
    for (size_t slash; (slash = name.find('/', from)) != std::string::npos; from = slash + 1) {
      std::u16string part = Wide(name.substr(from, slash - from));
      CfbStorage* next = nullptr;
      // Opening comes first because an earlier path may have made this storage already, and
      // creating an existing name is refused with CFB_ERR_MODE.
      if (cfb_open_storage(at, part.c_str(), &next) != CFB_OK) {
        ASSERT_EQ(cfb_create_storage(at, part.c_str(), &next), CFB_OK);
      }
      opened.push_back(next);
      at = next;
    }
    CfbStream* stream = nullptr;
    ASSERT_EQ(cfb_create_stream(at, Wide(name.substr(from)).c_str(), &stream), CFB_OK);
    uint32_t n = static_cast<uint32_t>(data.size());
    // For an empty stream n is 0 and data() may be null; the call must still return CFB_OK.
    ASSERT_EQ(cfb_write(stream, data.data(), &n), CFB_OK);
    ASSERT_EQ(n, data.size());
    ASSERT_EQ(cfb_close_stream(&stream), CFB_OK);
    // Inner storages are closed before the ones that hold them. The root is left out because it
    // belongs to the file, and closing it by itself gives CFB_ERR_ARGUMENT.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) ASSERT_EQ(cfb_close_storage(&*it), CFB_OK);
  }
  // The target path gets its finished content at this close, so tests may read the file only after
  // it.
  ASSERT_EQ(cfb_close_file(&file), CFB_OK);
}

// The dump the tree should give, computed from the data put in.
std::string ExpectedDump(const std::map<std::string, std::vector<uint8_t>>& streams) {
  // One line per storage and per stream is collected, then put into a fixed order, so the result
  // depends neither on sector size nor on the order of directory entries.
  std::vector<std::string> lines;
  for (const auto& [name, data] : streams) {
    // Every prefix that ends before a slash is a storage: "edge/deeper/large" adds "D edge" and "D
    // edge/deeper".
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      lines.push_back("D " + DumpName(Wide(name.substr(0, slash))));
    // The longest tail is two spaces, 20 digits, 8 hex digits and the terminator, 31 bytes in all,
    // so nothing is cut.
    char tail[64];
    std::snprintf(tail, sizeof tail, " %zu %08x", data.size(), Crc32(data));
    lines.push_back("S " + DumpName(Wide(name)) + tail);
  }
  // Streams that share a storage each add its line, and unique drops only equal neighbours, so the
  // sort has to come first. It also puts all D lines before the S lines.
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(CfbCorpus, EveryCompoundFileListsAsOlefileShowsIt) {
  if (OlefilePython().empty()) GTEST_SKIP() << "python3-olefile is not installed";
  std::vector<std::string> files = CompoundFilesInCorpus();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  for (const std::string& path : files) {
    std::string ours = DumpWithLibrary(path);
    EXPECT_EQ(ours, OlefileDump(path)) << path;
    // Two dumps without any stream would compare equal as well, so each file must also show at
    // least one stream line.
    EXPECT_NE(ours.find("S "), std::string::npos) << path;
  }
}

// The sizes lie around the format's borders: 4095 and 4096 bytes on the two sides of the mini
// stream cutoff, 513 as eight whole 64-byte mini sectors plus one byte, and an empty stream. The
// names add a non-ASCII letter and a leading control character.
TEST(CfbWriter, NestedTreeReadsTheSameInOlefileAndGsf) {
  TempDir dir;
  std::map<std::string, std::vector<uint8_t>> streams = {
      {"small", Pattern(10, 1)},
      {"edge/below cutoff", Pattern(4095, 2)},
      {"edge/at cutoff", Pattern(4096, 3)},
      {"edge/deeper/large", Pattern(100000, 4)},
      {"edge/deeper/empty", {}},
      {"Stor\xC3\xA9/\x05SummaryLike", Pattern(300, 5)},
      {"Z", Pattern(513, 6)},
  };
  // Size 0 asks for the library's default. The expected dump is the same for both sizes, as the
  // sector size must not show in the content.
  for (uint32_t sector_size : {0u, 4096u}) {
    std::string path = dir / ("tree" + std::to_string(sector_size) + ".cfb");
    WriteTree(path, streams, sector_size);
    std::string expected = ExpectedDump(streams);
    EXPECT_EQ(DumpWithLibrary(path), expected);
    if (!OlefilePython().empty()) {
      EXPECT_EQ(OlefileDump(path), expected) << sector_size;
    }
    if (HaveGsf()) {
      CommandResult list = RunCommand({"gsf", "list", path});
      ASSERT_EQ(list.status, 0);
      EXPECT_NE(list.out.find("edge/deeper/large"), std::string::npos) << list.out;
      for (const auto& [name, data] : streams) {
        if (name.find('\x05') != std::string::npos) continue;  // gsf cat cannot name it
        CommandResult cat = RunCommand({"gsf", "cat", path, name});
        // The bytes themselves are compared here, not a checksum. Building the string from
        // iterators keeps zero bytes that a C string would end at.
        EXPECT_EQ(cat.out, std::string(data.begin(), data.end())) << name << " " << sector_size;
      }
    }
  }
}

// The opposite direction to the writer tests: the library has to read a layout it did not produce.
// 4000 bytes and 1 byte fall below the cutoff, 70000 above it.
TEST(CfbReader, FilesMadeByGsfReadBackByteForByte) {
  if (!HaveGsf()) GTEST_SKIP() << "gsf is not installed";
  TempDir dir;
  std::map<std::string, std::vector<uint8_t>> streams = {
      {"alpha.bin", Pattern(7, 11)},      {"sub/mini", Pattern(4000, 12)},
      {"sub/regular", Pattern(70000, 13)}, {"sub/inner/tiny", Pattern(1, 14)},
  };
  std::filesystem::create_directories(dir / "src/sub/inner");
  for (const auto& [name, data] : streams) WriteBytes(dir / ("src/" + name), data);
  std::string out = dir / "made-by-gsf.ole";
  // Running inside src keeps the arguments relative, so the storages in the file begin at "sub"
  // and match the keys of the map.
  ASSERT_EQ(RunCommand({"gsf", "createole", out, "alpha.bin", "sub"}, {.workDir = dir / "src"}).status, 0);
  EXPECT_EQ(DumpWithLibrary(out), ExpectedDump(streams));
}

// ---- Layouts computed by hand ----------------------------------------------------------------------

TEST(CfbWriter, OneTenByteStreamMakesHeaderAndFourSectors) {
  TempDir dir;
  std::string path = dir / "ten.cfb";
  WriteTree(path, {{"s", Pattern(10, 1)}});
  std::vector<uint8_t> b = ReadBytes(path);
  // Ten bytes need one mini sector, so one sector each is enough for the mini stream and its
  // table, and one FAT sector maps up to 128 sectors. That makes 5 * 512 = 2560 bytes.
  ASSERT_EQ(b.size(), 512u * 5);  // header, directory, mini stream, mini FAT, FAT
  EXPECT_EQ(U32(b, 44), 1u);       // FAT sectors
  EXPECT_EQ(U32(b, 64), 1u);       // mini FAT sectors
  EXPECT_EQ(U32(b, 72), 0u);       // DIFAT sectors
  EXPECT_EQ(U32(b, 40), 0u);       // directory sector count stays 0 in version 3
  // The root's creation time is never set; its modification time is the close.
  size_t root = 512 * (1 + U32(b, 48));
  // The root is the first directory entry, and sector n starts at 512 * (n + 1) because the header
  // takes the first 512 bytes. A time is two 32-bit halves; their OR is zero only if both are.
  EXPECT_EQ(U32(b, root + 100) | U32(b, root + 104), 0u);
  EXPECT_NE(U32(b, root + 108) | U32(b, root + 112), 0u);
}

// Counts the names holding ".tmp-" directly in this directory, without going into subdirectories.
// It relies on the library placing its temporary file beside the target under such a name.
size_t TempFilesIn(const std::string& dir) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++n;
  return n;
}

// The old file is checked twice: after a writer dies halfway, and after a full replacement made
// through a symbolic link.
TEST(CfbWriter, CreatingOverAFileKeepsItWholeUntilTheNewOneIsClosed) {
  TempDir dir;
  const std::string path = dir / "plan.dgn";
  WriteTree(path, {{"old", Pattern(6000, 1)}, {"keep/small", Pattern(100, 2)}});
  const std::string old_dump = DumpWithLibrary(path);
  // A mode unlike the common 0644 shows later whether the replacement took it over from the old
  // file.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // A process killed before its close leaves the old file.
  const pid_t pid = ::fork();
  // The child uses no test macros and leaves by _exit or a signal, so it neither reports results
  // nor runs destructors; a normal exit path could remove the directory the parent still needs.
  if (pid == 0) {
    CfbFile* f = nullptr;
    CfbStorage* root = nullptr;
    CfbStream* s = nullptr;
    uint32_t n = 10;
    if (cfb_create_file(Wide(path).c_str(), CFB_MODE_READWRITE, &f, 0) != CFB_OK ||
        cfb_get_root_storage(f, &root) != CFB_OK || cfb_create_stream(root, u"new", &s) != CFB_OK ||
        cfb_write(s, "0123456789", &n) != CFB_OK)
      ::_exit(1);
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // SIGKILL cannot be caught, so no cleanup runs in the child. Had one of its library calls
  // failed, it would have left through _exit(1) and this check would fail.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(DumpWithLibrary(path), old_dump);
  if (!OlefilePython().empty()) { EXPECT_EQ(OlefileDump(path), old_dump); }

  // Created through a link, the close puts the new file in the old one's place: the link stays a
  // link, the file keeps its mode, and no temporary file is left.
  ASSERT_EQ(::symlink("plan.dgn", (dir / "link.dgn").c_str()), 0);
  // The killed child may have left its temporary file behind, so the count is compared with this
  // starting value and not with zero.
  const size_t litter = TempFilesIn(dir.path());
  WriteTree(dir / "link.dgn", {{"new", Pattern(10, 3)}});
  struct stat st {};
  // lstat looks at the link itself, while the stat of path below looks at the real file.
  ASSERT_EQ(::lstat((dir / "link.dgn").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Reading by the real name, not through the link, proves that the new content took the place of
  // the old file.
  EXPECT_EQ(DumpWithLibrary(path), ExpectedDump({{"new", Pattern(10, 3)}}));
  EXPECT_EQ(TempFilesIn(dir.path()), litter);
}

TEST(CfbWriter, ANewFileAppearsOnlyWhenCompleteAndAnAbandonedOneLeavesNothing) {
  TempDir dir;
  const std::string path = dir / "new.dgn";
  // With mask 027 a file made with 0666 becomes 0640. The old mask is restored right after the
  // create call, so the mode found after the close must come from the moment of creation.
  const mode_t mask = ::umask(027);
  CfbFile* f = nullptr;
  CfbStorage* root = nullptr;
  CfbStream* s = nullptr;
  uint32_t n = 10;
  ASSERT_EQ(cfb_create_file(Wide(path).c_str(), CFB_MODE_READWRITE, &f, 0), CFB_OK);
  ::umask(mask);
  ASSERT_EQ(cfb_get_root_storage(f, &root), CFB_OK);
  ASSERT_EQ(cfb_create_stream(root, u"new", &s), CFB_OK);
  ASSERT_EQ(cfb_write(s, "0123456789", &n), CFB_OK);
  // Written under a temporary name until the close.
  struct stat st {};
  EXPECT_NE(::lstat(path.c_str(), &st), 0);
  EXPECT_EQ(TempFilesIn(dir.path()), 1u);
  // The stream is still open here; closing the file has to finish it and include its ten bytes.
  // After that the stream and root handles must not be used again.
  ASSERT_EQ(cfb_close_file(&f), CFB_OK);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(TempFilesIn(dir.path()), 0u);
  const std::string dump = DumpWithLibrary(path);

  // Abandoned: neither over the file now there nor at a new path does anything remain.
  for (const std::string& target : {path, dir / "other.dgn"}) {
    ASSERT_EQ(cfb_create_file(Wide(target).c_str(), CFB_MODE_READWRITE, &f, 0), CFB_OK);
    ASSERT_EQ(cfb_get_root_storage(f, &root), CFB_OK);
    ASSERT_EQ(cfb_create_stream(root, u"lost", &s), CFB_OK);
    // Abandoning ends the file with a stream still open and sets the caller's pointer to null, as
    // a close does.
    ASSERT_EQ(cfb_abandon_file(&f), CFB_OK);
    EXPECT_EQ(f, nullptr);
  }
  EXPECT_EQ(DumpWithLibrary(path), dump);
  EXPECT_NE(::lstat((dir / "other.dgn").c_str(), &st), 0);
  EXPECT_EQ(TempFilesIn(dir.path()), 0u);
}

TEST(CfbWriter, StreamsBelowTheCutoffGoToTheMiniStream) {
  TempDir dir;
  // 4095 is the largest size kept in the mini stream and 4096 the first one outside it. An empty
  // stream has no data chain, so it needs no mini FAT either. 4095 bytes take 64 mini sectors,
  // which fit the 128 entries of one mini FAT sector.
  struct Case {
    size_t size;
    uint32_t minifat_sectors;
  } cases[] = {{4095, 1}, {4096, 0}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    std::string path = dir / ("cut" + std::to_string(c.size));
    WriteTree(path, {{"s", Pattern(c.size, 7)}});
    std::vector<uint8_t> b = ReadBytes(path);
    EXPECT_EQ(U32(b, 64), c.minifat_sectors) << c.size;
    // Header offset 48 gives the first directory sector, and the root entry stands at its start.
    // Its size field at 120 counts padded mini sectors: 4095 bytes become 4096, 1 byte becomes 64.
    size_t root = 512 * (1 + U32(b, 48));
    // The mini stream is the root entry's data: whole 64-byte mini sectors.
    EXPECT_EQ(U32(b, root + 120), c.minifat_sectors ? (c.size + 63) / 64 * 64 : 0) << c.size;
    EXPECT_EQ(DumpWithLibrary(path), ExpectedDump({{"s", Pattern(c.size, 7)}}));
  }
}

TEST(CfbWriter, AFatOf110SectorsGetsOneDifatSector) {
  TempDir dir;
  std::string path = dir / "difat.cfb";
  // 109 FAT sectors map 13,952 sectors; a 7,150,000-byte stream needs 13,965 of them.
  std::vector<uint8_t> data = Pattern(7150000, 9);
  WriteTree(path, {{"big", data}});
  std::vector<uint8_t> b = ReadBytes(path);
  // The FAT also maps itself and the other tables: 13,965 data sectors, 1 directory, 110 FAT and 1
  // DIFAT sector make 14,077. 110 FAT sectors map 14,080, so the count just fits.
  uint32_t fat_sectors = U32(b, 44);
  EXPECT_EQ(fat_sectors, 110u);
  EXPECT_EQ(U32(b, 72), 1u);
  uint32_t difat = U32(b, 68);
  // The header lists the first 109 FAT sectors; this sector carries on the list with 127 entries
  // and, at byte 4 * 127 = 508, the number of the next DIFAT sector. Only the first entry is in
  // use here.
  size_t at = 512 * (static_cast<size_t>(difat) + 1);
  EXPECT_NE(U32(b, at), 0xFFFFFFFFu);           // the 110th FAT sector
  for (size_t i = 1; i < 127; ++i) EXPECT_EQ(U32(b, at + 4 * i), 0xFFFFFFFFu) << i;
  EXPECT_EQ(U32(b, at + 508), 0xFFFFFFFEu);     // no next DIFAT sector
  EXPECT_EQ(DumpWithLibrary(path), ExpectedDump({{"big", data}}));
  if (!OlefilePython().empty()) {
    EXPECT_EQ(OlefileDump(path), ExpectedDump({{"big", data}}));
  }
}

// ---- Result codes ----------------------------------------------------------------------------------

TEST(CfbResultCodes, OpenCreateAndNameChecks) {
  TempDir dir;
  std::string good = dir / "good.cfb";
  WriteTree(good, {{"abc", Pattern(20, 1)}});
  // 600 bytes are more than a 512-byte header, so the file is refused for its content and not for
  // being short.
  WriteBytes(dir / "text.txt", std::vector<uint8_t>(600, 'x'));
  WriteBytes(dir / "empty", {});
  std::vector<uint8_t> bom = ReadBytes(good);
  bom[28] = 0xFF;  // a big-endian mark
  bom[29] = 0xFE;
  WriteBytes(dir / "bom.cfb", bom);

  CfbFile* f = nullptr;
  struct OpenCase {
    std::string path;
    int32_t mode;
    int32_t code;
  } opens[] = {
      {dir / "text.txt", CFB_MODE_READ, CFB_ERR_NOT_COMPOUND},
      {dir / "bom.cfb", CFB_MODE_READ, CFB_ERR_NOT_COMPOUND},
      {dir / "empty", CFB_MODE_READ, CFB_ERR_IO},
      {good, CFB_MODE_WRITE, CFB_ERR_MODE},
      {dir / "missing.cfb", CFB_MODE_READ, CFB_ERR_OPEN},
      {"", CFB_MODE_READ, CFB_ERR_ARGUMENT},
  };
  // Each kind of failure has its own code, and none of them may leave a handle in f. The close of
  // a null file further down depends on that.
  for (const auto& c : opens) {
    EXPECT_EQ(cfb_open_file(Wide(c.path).c_str(), c.mode, &f), c.code) << c.path;
    EXPECT_EQ(f, nullptr);
  }
  // Creating needs a writable mode, and a sector size of 3 is refused with a different code than a
  // wrong mode.
  EXPECT_EQ(cfb_create_file(Wide(dir / "n.cfb").c_str(), CFB_MODE_READ, &f, 0), CFB_ERR_MODE);
  EXPECT_EQ(cfb_create_file(Wide(dir / "n.cfb").c_str(), CFB_MODE_READWRITE, &f, 3), CFB_ERR_ARGUMENT);
  EXPECT_EQ(cfb_close_file(&f), CFB_ERR_ARGUMENT);

  ASSERT_EQ(cfb_create_file(Wide(dir / "names.cfb").c_str(), CFB_MODE_READWRITE, &f, 0), CFB_OK);
  CfbStorage* root = nullptr;
  ASSERT_EQ(cfb_get_root_storage(f, &root), CFB_OK);
  CfbStream* s = nullptr;
  // A directory entry has 64 bytes for the name, which is 31 UTF-16 units and a terminator. 31 is
  // therefore the longest name accepted and 32 the first refused.
  std::u16string name31(31, u'n'), name32(32, u'n');
  EXPECT_EQ(cfb_create_stream(root, name31.c_str(), &s), CFB_OK);
  EXPECT_EQ(cfb_close_stream(&s), CFB_OK);
  EXPECT_EQ(cfb_create_stream(root, name32.c_str(), &s), CFB_ERR_ARGUMENT);
  CfbStorage* st = nullptr;
  EXPECT_EQ(cfb_create_storage(root, u"Data", &st), CFB_OK);
  EXPECT_EQ(cfb_close_storage(&st), CFB_OK);
  // Storages and streams share one set of names within a storage, and names differing only in
  // letter case collide, so both calls are refused.
  EXPECT_EQ(cfb_create_storage(root, u"dATA", &st), CFB_ERR_MODE);
  EXPECT_EQ(cfb_create_stream(root, u"DATA", &s), CFB_ERR_MODE);
  EXPECT_EQ(cfb_open_storage(root, u"data", &st), CFB_OK);  // a-z case is ignored
  EXPECT_EQ(cfb_close_storage(&st), CFB_OK);
  // The name is found but has the wrong kind, which gives a code of its own, distinct from
  // CFB_ERR_NOT_FOUND for a name that does not exist.
  EXPECT_EQ(cfb_open_stream(root, u"data", &s), CFB_ERR_NOT_STREAM);
  EXPECT_EQ(cfb_open_storage(root, name31.c_str(), &st), CFB_ERR_NOT_STORAGE);
  EXPECT_EQ(cfb_open_stream(root, u"nothing", &s), CFB_ERR_NOT_FOUND);
  // The root handle is owned by the file and ends with it.
  EXPECT_EQ(cfb_close_storage(&root), CFB_ERR_ARGUMENT);
  EXPECT_EQ(cfb_close_file(&f), CFB_OK);
  EXPECT_EQ(f, nullptr);
}

TEST(CfbResultCodes, ReadsAtTheEndAndModes) {
  TempDir dir;
  std::string path = dir / "r.cfb";
  WriteTree(path, {{"s", Pattern(5000, 3)}});
  CfbFile* f = nullptr;
  ASSERT_EQ(cfb_open_file(Wide(path).c_str(), CFB_MODE_READ, &f), CFB_OK);
  CfbStorage* root = nullptr;
  cfb_get_root_storage(f, &root);
  CfbStream* s = nullptr;
  ASSERT_EQ(cfb_open_stream(root, u"s", &s), CFB_OK);
  uint32_t remaining = 0;
  EXPECT_EQ(cfb_remaining(s, &remaining), CFB_OK);
  EXPECT_EQ(remaining, 5000u);
  EXPECT_EQ(cfb_seek(s, -4, CFB_SEEK_END), CFB_OK);
  uint8_t buf[10];
  uint32_t n = 10;
  // A read that reaches the end after some bytes still succeeds: from position 4996 it delivers 4
  // of the 10 bytes asked for and reports that in n. Only the next read, which finds nothing,
  // returns the end code.
  EXPECT_EQ(cfb_read(s, buf, &n), CFB_OK);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::memcmp(buf, Pattern(5000, 3).data() + 4996, 4), 0);
  n = 10;
  EXPECT_EQ(cfb_read(s, buf, &n), CFB_ERR_END_OF_STREAM);
  EXPECT_EQ(n, 0u);
  n = 1;
  EXPECT_EQ(cfb_write(s, buf, &n), CFB_ERR_ARGUMENT);  // read-only
  // A position before the start is refused, and so is an origin value of 3.
  EXPECT_EQ(cfb_seek(s, -1, CFB_SEEK_SET), CFB_ERR_ARGUMENT);
  EXPECT_EQ(cfb_seek(s, 0, 3), CFB_ERR_ARGUMENT);
  CfbStorage* st = nullptr;
  // In a file opened for reading, creating a storage gives CFB_ERR_ARGUMENT, the same code as a
  // write, and not CFB_ERR_MODE.
  EXPECT_EQ(cfb_create_storage(root, u"x", &st), CFB_ERR_ARGUMENT);
  EXPECT_EQ(cfb_close_file(&f), CFB_OK);
}

// ---- Damaged files ---------------------------------------------------------------------------------

// Opens a file and reads every stream; the first failing code.
int32_t OpenAndReadAll(const std::string& path) {
  // Failures come back from the dump as text that begins with "error " and the code. A good dump
  // begins with D or S, so the prefix cannot be mistaken, and substr(6) leaves the number for
  // stoi.
  std::string dump = DumpWithLibrary(path);
  if (dump.rfind("error ", 0) == 0) return std::stoi(dump.substr(6));
  return CFB_OK;
}

TEST(CfbDamage, BrokenChainsAndLinksAreRefused) {
  TempDir dir;
  std::string base = dir / "base.cfb";
  // Only "b" is at or above 4096 bytes, so it alone has a chain in the regular FAT, 18 sectors
  // long; "a" and "c" live in the mini stream. The chain cases below need such a stream.
  WriteTree(base, {{"a", Pattern(3000, 1)}, {"b", Pattern(9000, 2)}, {"c", Pattern(100, 3)}});
  const std::vector<uint8_t> good = ReadBytes(base);
  ASSERT_EQ(OpenAndReadAll(base), CFB_OK);
  const uint32_t fat0 = U32(good, 76);
  const uint32_t dir0 = U32(good, 48);
  // Gives the file offset of a sector's FAT entry. It looks only at the first FAT sector, whose
  // number is in the header at 76, so it holds for sectors 0 to 127; this file stays well below
  // that.
  auto fat_entry = [&](uint32_t sector) { return 512 * (static_cast<size_t>(fat0) + 1) + 4 * sector; };
  // Directory entries are 128 bytes long, so the root and the three streams fill exactly the first
  // 512-byte directory sector. The offset is valid for n from 0 to 3.
  auto entry = [&](int n) { return 512 * (static_cast<size_t>(dir0) + 1) + 128 * n; };
  // The entry of stream "b" (the only regular one): find it by its name.
  int b_entry = -1;
  // Names are stored as UTF-16 with the low byte first, so "b" is the byte 'b' followed by 0. The
  // search avoids relying on the order in which entries were written.
  for (int n = 0; n < 4; ++n)
    if (good[entry(n)] == 'b' && good[entry(n) + 1] == 0) b_entry = n;
  ASSERT_GE(b_entry, 0);
  const uint32_t b_start = U32(good, entry(b_entry) + 116);

  // Each damage changes one thing in a good file. Ending the chain at b_start + 1, for example,
  // leaves 2 sectors, 1024 bytes, for a stream that claims 9000; a size of 0x7FFFFFFF asks for
  // over four million sectors from a table that maps 128.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int32_t code;
  } cases[] = {
      {"directory chain loops", [&](auto& f) { PutU32(f, fat_entry(dir0), dir0); }, CFB_ERR_DAMAGED},
      {"left sibling 0xFFFFFFF0", [&](auto& f) { PutU32(f, entry(1) + 68, 0xFFFFFFF0); }, CFB_ERR_DAMAGED},
      {"child past the directory", [&](auto& f) { PutU32(f, entry(0) + 76, 400); }, CFB_ERR_DAMAGED},
      {"sibling points at its parent", [&](auto& f) { PutU32(f, entry(U32(good, entry(0) + 76)) + 68, U32(good, entry(0) + 76)); },
       CFB_ERR_DAMAGED},
      {"stream chain loops", [&](auto& f) { PutU32(f, fat_entry(b_start + 1), b_start); }, CFB_ERR_DAMAGED},
      {"stream chain hits a free sector", [&](auto& f) { PutU32(f, fat_entry(b_start), 0xFFFFFFFF); },
       CFB_ERR_DAMAGED},
      {"stream chain ends early", [&](auto& f) { PutU32(f, fat_entry(b_start + 1), 0xFFFFFFFE); }, CFB_ERR_DAMAGED},
      {"stream size past the table", [&](auto& f) { PutU32(f, entry(b_entry) + 120, 0x7FFFFFFF); }, CFB_ERR_DAMAGED},
      {"FAT sector count beyond the file", [&](auto& f) { PutU32(f, 44, 0x00FFFFFF); }, CFB_ERR_DAMAGED},
      {"sector shift 20", [&](auto& f) { f[30] = 20; }, CFB_ERR_DAMAGED},
      {"mini FAT count beyond the table", [&](auto& f) { PutU32(f, 64, 5000); }, CFB_ERR_DAMAGED},
      {"entry 0 is a stream", [&](auto& f) { f[entry(0) + 66] = 2; }, CFB_ERR_NOT_STORAGE},
      {"truncated after the header", [&](auto& f) { f.resize(512); }, CFB_ERR_DAMAGED},
  };
  for (const Case& c : cases) {
    // A fresh copy for every case, so that damages do not add up and the code belongs to this one
    // change.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    std::string path = dir / "damaged.cfb";
    WriteBytes(path, bytes);
    EXPECT_EQ(OpenAndReadAll(path), c.code) << c.what;
  }
}

TEST(CfbDamage, RandomCorruptionNeverCrashes) {
  TempDir dir;
  std::string base = dir / "base.cfb";
  WriteTree(base, {{"x/a", Pattern(3000, 1)}, {"b", Pattern(20000, 2)}, {"x/y/c", Pattern(100, 3)}});
  const std::vector<uint8_t> good = ReadBytes(base);
  // Pattern repeats its bytes for the same arguments, so every run damages the files in the same
  // way and a failing round can be repeated.
  std::vector<uint8_t> noise = Pattern(4000, 99);
  std::string path = dir / "fuzz.cfb";
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes = good;
    // One to eight bytes are changed. Round 9 changes two: their offsets come from noise bytes 72
    // to 74, their values from bytes 117 and 118.
    for (int k = 0; k < 1 + round % 8; ++k) {
      // Two neighbouring noise bytes form a number up to 65,535, reduced to the file size. The
      // file is smaller than that, so damage can reach its end, which a single byte could not.
      size_t at = (static_cast<size_t>(noise[(round * 8 + k) % noise.size()]) << 8 |
                   noise[(round * 8 + k + 1) % noise.size()]) % bytes.size();
      bytes[at] = noise[(round * 13 + k) % noise.size()];
    }
    WriteBytes(path, bytes);
    OpenAndReadAll(path);  // any code, but no crash, hang or huge allocation
    // Opening read-write and closing must not crash either.
    CfbFile* f = nullptr;
    if (cfb_open_file(Wide(path).c_str(), CFB_MODE_READWRITE, &f) == CFB_OK) {
      CfbStorage* root = nullptr;
      cfb_get_root_storage(f, &root);
      CfbStream* s = nullptr;
      // Adding a stream makes the library search and change the damaged directory, and the close
      // must then write the file out. Results are not checked, since any of these steps may
      // rightly be refused.
      if (cfb_create_stream(root, u"new", &s) == CFB_OK) {
        uint32_t n = static_cast<uint32_t>(noise.size());
        cfb_write(s, noise.data(), &n);
        cfb_close_stream(&s);
      }
      cfb_close_file(&f);
    }
  }
}

// ---- Stream behaviour ------------------------------------------------------------------------------

TEST(CfbStreams, WritingPastTheEndFillsZeros) {
  TempDir dir;
  std::string path = dir / "gap.cfb";
  CfbFile* f = nullptr;
  ASSERT_EQ(cfb_create_file(Wide(path).c_str(), CFB_MODE_READWRITE, &f, 0), CFB_OK);
  CfbStorage* root = nullptr;
  cfb_get_root_storage(f, &root);
  CfbStream* s = nullptr;
  ASSERT_EQ(cfb_create_stream(root, u"gap", &s), CFB_OK);
  // Seeking beyond the end of a stream is allowed. The write that follows makes the length 1010,
  // with zeros in the first 1000 bytes.
  ASSERT_EQ(cfb_seek(s, 1000, CFB_SEEK_SET), CFB_OK);
  uint32_t n = 10;
  ASSERT_EQ(cfb_write(s, "0123456789", &n), CFB_OK);
  ASSERT_EQ(cfb_close_stream(&s), CFB_OK);
  // Extending a stream whose last sector is partly used must clear the rest of that sector too.
  ASSERT_EQ(cfb_create_stream(root, u"grow", &s), CFB_OK);
  std::vector<uint8_t> head = Pattern(5000, 4);
  n = 5000;
  ASSERT_EQ(cfb_write(s, head.data(), &n), CFB_OK);
  ASSERT_EQ(cfb_seek(s, 0, CFB_SEEK_SET), CFB_OK);
  n = 5000;
  // Overwriting from position 0 with the same length replaces the content and leaves the size at
  // 5000. The temporary vector lives until the statement ends, long enough for the call.
  ASSERT_EQ(cfb_write(s, std::vector<uint8_t>(5000, 0xAA).data(), &n), CFB_OK);  // fills sector 9 past 5000
  ASSERT_EQ(cfb_close_stream(&s), CFB_OK);
  ASSERT_EQ(cfb_close_file(&f), CFB_OK);

  std::vector<uint8_t> gap(1010, 0);
  std::memcpy(gap.data() + 1000, "0123456789", 10);
  EXPECT_EQ(DumpWithLibrary(path), ExpectedDump({{"gap", gap}, {"grow", std::vector<uint8_t>(5000, 0xAA)}}));

  ASSERT_EQ(cfb_open_file(Wide(path).c_str(), CFB_MODE_READWRITE, &f), CFB_OK);
  cfb_get_root_storage(f, &root);
  ASSERT_EQ(cfb_open_stream(root, u"grow", &s), CFB_OK);
  // Shorten by rewriting is not possible through the library; extend from the middle of a sector.
  ASSERT_EQ(cfb_seek(s, 6000, CFB_SEEK_SET), CFB_OK);
  n = 1;
  ASSERT_EQ(cfb_write(s, "!", &n), CFB_OK);
  ASSERT_EQ(cfb_close_file(&f), CFB_OK);
  // Bytes 5000 to 5999 are the gap and must read as zero. Those up to 5119 lie in the sector the
  // stream already used in part, the rest in sectors added by the write.
  std::vector<uint8_t> grown(6001, 0);
  std::fill(grown.begin(), grown.begin() + 5000, 0xAA);
  grown[6000] = '!';
  EXPECT_EQ(DumpWithLibrary(path), ExpectedDump({{"gap", gap}, {"grow", grown}}));
  if (!OlefilePython().empty()) {
    EXPECT_EQ(OlefileDump(path), ExpectedDump({{"gap", gap}, {"grow", grown}}));
  }
}

TEST(CfbStreams, GrowthPastTheFormatOrTheDiscIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  struct statvfs fs {};
  ASSERT_EQ(::statvfs(dir.path().c_str(), &fs), 0);
  // The block count is widened before the multiplication, so the free space does not overflow
  // where the fields are 32 bits wide.
  const uint64_t room = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  // Files of 512-byte sectors hold streams of at most 2 GB, files of 4096-byte sectors 16 GB; below
  // that the free space of the disc stops a write far past the end.
  struct Case {
    uint32_t sector_size;
    uint64_t position;
    // The end of a write counts, not only its start: position 0x7FFFFFFF is still within 2 GB, but
    // two bytes from there would end one byte past it. The last case does the same at 16 GB.
    uint32_t length;
  } cases[] = {{0, 0x80000000ull, 1},  {0, 0x7FFFFFFFull, 2},     {0, 1ull << 40, 1}, {4096, room + (1ull << 30), 1},
               {4096, 50000000000ull, 1}, {4096, (16ull << 30) - 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    std::string path = dir / "far.cfb";
    CfbFile* f = nullptr;
    ASSERT_EQ(cfb_create_file(Wide(path).c_str(), CFB_MODE_READWRITE, &f, c.sector_size), CFB_OK);
    CfbStorage* root = nullptr;
    cfb_get_root_storage(f, &root);
    CfbStream* s = nullptr;
    ASSERT_EQ(cfb_create_stream(root, u"far", &s), CFB_OK);
    uint32_t n = 10;
    ASSERT_EQ(cfb_write(s, "0123456789", &n), CFB_OK);
    // These positions do not fit 32 bits signed, hence the 64-bit seek. The seek itself succeeds;
    // the refusal belongs to the write.
    ASSERT_EQ(cfb_seek64(s, static_cast<int64_t>(c.position), CFB_SEEK_SET), CFB_OK);
    n = c.length;
    EXPECT_EQ(cfb_write(s, "!!", &n), CFB_ERR_MODE);
    // A refused write must report 0 bytes written, and the checks after it show that the stream
    // kept its length of 10.
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(cfb_seek(s, 0, CFB_SEEK_SET), CFB_OK);
    uint32_t left = 0;
    ASSERT_EQ(cfb_remaining(s, &left), CFB_OK);
    EXPECT_EQ(left, 10u);
    ASSERT_EQ(cfb_close_stream(&s), CFB_OK);
    ASSERT_EQ(cfb_close_file(&f), CFB_OK);
    // Had the write reserved sectors before failing, the file would be huge. Ten bytes with
    // 4096-byte sectors need a header and a few sectors, far below 64 KB.
    EXPECT_LT(ReadBytes(path).size(), 64u * 1024);
    EXPECT_EQ(DumpWithLibrary(path), ExpectedDump({{"far", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}}}));
  }
}

TEST(CfbStreams, ReadWriteOpenOfASmallStreamRewritesTheFile) {
  TempDir dir;
  std::string path = dir / "rw.cfb";
  WriteTree(path, {{"hundred", Pattern(100, 5)}, {"big", Pattern(10000, 6)}});
  std::vector<uint8_t> before = ReadBytes(path);
  // Without a modification time on the root, a rewrite shows even within the same second.
  const size_t root_at = 512 * (1 + U32(before, 48));
  // Clears the eight bytes of the root's modification time, so that any nonzero value found
  // afterwards must have been set by the library.
  std::fill(before.begin() + root_at + 108, before.begin() + root_at + 116, 0);
  WriteBytes(path, before);
  CfbFile* f = nullptr;
  ASSERT_EQ(cfb_open_file(Wide(path).c_str(), CFB_MODE_READWRITE, &f), CFB_OK);
  CfbStorage* root = nullptr;
  cfb_get_root_storage(f, &root);
  CfbStream* s = nullptr;
  // Nothing is written to the stream. Opening and closing it in a read-write file is enough to
  // make the close write the file anew.
  ASSERT_EQ(cfb_open_stream(root, u"hundred", &s), CFB_OK);
  ASSERT_EQ(cfb_close_stream(&s), CFB_OK);
  ASSERT_EQ(cfb_close_file(&f), CFB_OK);
  std::vector<uint8_t> after = ReadBytes(path);
  // The directory is written anew into other sectors than the ones the old file used.
  const size_t new_root_at = 512 * (1 + U32(after, 48));
  EXPECT_NE(new_root_at, root_at);
  EXPECT_NE(U32(after, new_root_at + 108) | U32(after, new_root_at + 112), 0u);  // written back
  EXPECT_EQ(U32(after, 64), 1u);  // the stream is in the mini stream again
  EXPECT_EQ(DumpWithLibrary(path), ExpectedDump({{"hundred", Pattern(100, 5)}, {"big", Pattern(10000, 6)}}));

  // A read-only open leaves the file as it was.
  ASSERT_EQ(cfb_open_file(Wide(path).c_str(), CFB_MODE_READ, &f), CFB_OK);
  cfb_get_root_storage(f, &root);
  ASSERT_EQ(cfb_open_stream(root, u"hundred", &s), CFB_OK);
  ASSERT_EQ(cfb_close_file(&f), CFB_OK);
  // The whole file is compared byte for byte, so not even the modification time may change.
  EXPECT_EQ(ReadBytes(path), after);
}

TEST(CfbStreams, ModifyingAnOpenedFileKeepsEveryOtherStream) {
  TempDir dir;
  std::string path = dir / "edit.cfb";
  std::map<std::string, std::vector<uint8_t>> streams = {
      {"keep/one", Pattern(50, 1)}, {"keep/two", Pattern(6000, 2)}, {"edit", Pattern(3000, 3)}};
  WriteTree(path, streams);
  CfbFile* f = nullptr;
  ASSERT_EQ(cfb_open_file(Wide(path).c_str(), CFB_MODE_READWRITE, &f), CFB_OK);
  CfbStorage* root = nullptr;
  cfb_get_root_storage(f, &root);
  CfbStream* s = nullptr;
  ASSERT_EQ(cfb_open_stream(root, u"edit", &s), CFB_OK);
  std::vector<uint8_t> more = Pattern(20000, 4);
  // Appending 20,000 bytes to 3000 takes the stream over the 4096 cutoff, so its old content has
  // to move out of the mini stream into regular sectors.
  ASSERT_EQ(cfb_seek(s, 0, CFB_SEEK_END), CFB_OK);
  uint32_t n = static_cast<uint32_t>(more.size());
  ASSERT_EQ(cfb_write(s, more.data(), &n), CFB_OK);
  ASSERT_EQ(cfb_close_stream(&s), CFB_OK);
  CfbStorage* st = nullptr;
  ASSERT_EQ(cfb_create_storage(root, u"added", &st), CFB_OK);
  ASSERT_EQ(cfb_create_stream(st, u"tiny", &s), CFB_OK);
  n = 3;
  ASSERT_EQ(cfb_write(s, "abc", &n), CFB_OK);
  // The new storage and its stream are still open, and the close of the file must save both.
  ASSERT_EQ(cfb_close_file(&f), CFB_OK);
  streams["edit"].insert(streams["edit"].end(), more.begin(), more.end());
  streams["added/tiny"] = {'a', 'b', 'c'};
  EXPECT_EQ(DumpWithLibrary(path), ExpectedDump(streams));
  if (!OlefilePython().empty()) {
    EXPECT_EQ(OlefileDump(path), ExpectedDump(streams));
  }
}

// ---- Property sets ---------------------------------------------------------------------------------

TEST(CfbPropertySets, SummaryTitleLayoutAndOlefileMetadata) {
  TempDir dir;
  std::string path = dir / "props.cfb";
  CfbFile* f = nullptr;
  ASSERT_EQ(cfb_create_file(Wide(path).c_str(), CFB_MODE_READWRITE, &f, 0), CFB_OK);
  CfbStorage* root = nullptr;
  cfb_get_root_storage(f, &root);
  CfbStream* summary = nullptr;
  CfbStream* doc = nullptr;
  ASSERT_EQ(cfb_create_stream(root, u"\x05SummaryInformation", &summary), CFB_OK);
  // The literal is split because D is a hexadecimal digit and would otherwise be read as part of
  // the \x05 escape. S is not one, so the name above needs no split.
  ASSERT_EQ(cfb_create_stream(root, u"\x05" "DocumentSummaryInformation", &doc), CFB_OK);
  CfbPropertySet* set = nullptr;
  ASSERT_EQ(cfb_property_set_new(CFB_PROPSET_SUMMARY, &set), CFB_OK);
  ASSERT_EQ(cfb_property_set_add_i32(set, 1, 1252), CFB_OK);  // identifier 1 has no type: dropped
  ASSERT_EQ(cfb_property_set_add_string(set, 2, "abc"), CFB_OK);
  // The test never writes to the stream itself; the library must have put the set's bytes there by
  // the time the file is closed.
  ASSERT_EQ(cfb_attach_property_set(f, set, summary), CFB_OK);
  CfbPropertySet* docset = nullptr;
  ASSERT_EQ(cfb_property_set_new(CFB_PROPSET_DOCUMENT_SUMMARY, &docset), CFB_OK);
  ASSERT_EQ(cfb_attach_property_set(f, docset, doc), CFB_OK);
  ASSERT_EQ(cfb_close_file(&f), CFB_OK);

  ASSERT_EQ(cfb_open_file(Wide(path).c_str(), CFB_MODE_READ, &f), CFB_OK);
  cfb_get_root_storage(f, &root);
  // The lambda returns a value, so it can use only EXPECT, not ASSERT. The 1000-byte buffer is
  // larger than either stream, and n gives the real length.
  auto read_all = [&](const char16_t* name) {
    CfbStream* s = nullptr;
    EXPECT_EQ(cfb_open_stream(root, name, &s), CFB_OK);
    std::vector<uint8_t> out(1000);
    uint32_t n = 1000;
    cfb_read(s, out.data(), &n);
    out.resize(n);
    cfb_close_stream(&s);
    return out;
  };
  std::vector<uint8_t> si = read_all(u"\x05SummaryInformation");
  std::vector<uint8_t> dsi = read_all(u"\x05" "DocumentSummaryInformation");
  cfb_close_file(&f);
  // Offsets within a section count from its start: the value stands at 48 + 16 = 64. Its length of
  // 4 includes the terminating zero. The section is 4 + 4 + 8 + 12 = 28 bytes, the stream 76.
  const uint8_t expected_si[] = {
      0xFE, 0xFF, 0x00, 0x00, 0x04, 0x02, 0x00, 0x00,  // byte order, format, 0x00000204
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // class id
      0x01, 0x00, 0x00, 0x00,                          // one section
      0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9,
      0x30, 0x00, 0x00, 0x00,                          // at 48
      0x1C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // size 28, one property
      0x02, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,  // (2, 16)
      0x1E, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00};
  EXPECT_EQ(si, std::vector<uint8_t>(std::begin(expected_si), std::end(expected_si)));
  // The header leaves room for two section entries, 28 + 2 * 20 = 68, though the count is 1. The
  // section at 68 is just its size of 8 and a count of 0, and the second offset, 76, is the end of
  // the stream.
  ASSERT_EQ(dsi.size(), 76u);
  EXPECT_EQ(U32(dsi, 24), 1u);
  EXPECT_EQ(U32(dsi, 44), 68u);
  EXPECT_EQ(U32(dsi, 64), 76u);
  EXPECT_EQ(U32(dsi, 68), 8u);
  EXPECT_EQ(U32(dsi, 72), 0u);
  if (!OlefilePython().empty()) {
    CommandResult r = RunCommand({OlefilePython(), OlefileDumpScript(), path, "--title"});
    EXPECT_NE(r.out.find("title=abc\n"), std::string::npos) << r.out;
  }
}

// ---- Storage stack ---------------------------------------------------------------------------------

TEST(CfbStorageStackTest, WritesNestedStoragesAndEnumeratesThem) {
  TempDir dir;
  std::u16string path = Wide(dir / "stack.cfb");
  CfbStorageStack* stack = cfb_stack_create(path.c_str());
  ASSERT_NE(stack, nullptr);
  EXPECT_TRUE(stack->IsOpen());
  // Each storage created becomes the current one, so the second is made inside the first and the
  // stream inside the second.
  ASSERT_TRUE(stack->CreateStorageA("Dgn-Md"));
  ASSERT_TRUE(stack->CreateStorageA("#000000"));
  ASSERT_TRUE(stack->CreateStreamA("$1"));
  ASSERT_TRUE(stack->Write("hello", 5));
  // The stream "$1" is still open; closing the storage ends it too and makes "Dgn-Md" current
  // again.
  ASSERT_TRUE(stack->CloseStorage());
  // An index of 0 starts the listing of the current storage and each call moves it on. The result
  // is 1 for a storage, 2 for a stream and 0 when nothing is left.
  int32_t index = 0;
  char name[32];
  EXPECT_EQ(stack->NextEntry(&index, name, sizeof name), 1);
  EXPECT_STREQ(name, "#000000");
  EXPECT_EQ(stack->NextEntry(&index, name, sizeof name), 0);
  ASSERT_TRUE(stack->CloseStorage());
  ASSERT_TRUE(stack->CreateStreamA("a"));
  // Created while "a" is still open. It must become a sibling of "a" in the root, as the listing
  // below confirms.
  ASSERT_TRUE(stack->CreateStreamA("b"));
  ASSERT_TRUE(stack->CloseStream());
  // Ends the stack and completes the file, which is opened again right after.
  stack->Destroy();

  stack = cfb_stack_open(path.c_str(), 0);
  ASSERT_NE(stack, nullptr);
  std::map<std::string, int32_t> seen;
  index = 0;
  // Entries are gathered in a map because the test does not fix the order in which they are
  // listed.
  for (int32_t kind; (kind = stack->NextEntry(&index, name, sizeof name)) != 0;) seen[name] = kind;
  EXPECT_EQ(seen, (std::map<std::string, int32_t>{{"Dgn-Md", 1}, {"a", 2}, {"b", 2}}));
  index = 0;
  EXPECT_NE(stack->NextEntry(&index, name, sizeof name), 0);  // begins anew
  ASSERT_TRUE(stack->OpenStorageA("dgn-md"));
  ASSERT_TRUE(stack->OpenStorageA("#000000"));
  EXPECT_FALSE(stack->CreateStreamA("refused"));  // not writable
  index = 0;
  EXPECT_EQ(stack->NextEntry(&index, name, sizeof name), 2);
  ASSERT_TRUE(stack->OpenStreamA("$1"));
  EXPECT_EQ(stack->RemainingSize(), 5u);
  // Zero-filled and longer than the five bytes read, so the text is terminated when it is compared
  // as a string.
  char buf[8] = {};
  uint32_t count = 0;
  EXPECT_TRUE(stack->Read(buf, 8, &count));
  EXPECT_EQ(count, 5u);
  EXPECT_STREQ(buf, "hello");
  // A short read counts as success; only a read that gets nothing returns false, with the count
  // set to 0.
  EXPECT_FALSE(stack->Read(buf, 8, &count));
  EXPECT_EQ(count, 0u);
  ASSERT_TRUE(stack->CloseStorage());
  ASSERT_TRUE(stack->CloseStorage());
  // Two closes lead from "#000000" back to the root, which this open proves, since "Dgn-Md" exists
  // only there.
  ASSERT_TRUE(stack->OpenStorageA("Dgn-Md"));
  ASSERT_TRUE(stack->CloseStorage());
  stack->Destroy();
  EXPECT_EQ(cfb_stack_open(Wide(dir / "missing").c_str(), 0), nullptr);
}

}  // namespace
}  // namespace lumen::storage_test
