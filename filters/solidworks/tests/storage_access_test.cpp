// Compound-file access over files the storage layer writes (cross-read by olefile): the file version
// from element names, the choice between the plain and compressed forms of a stream, and the load of
// the display lists with its failures kept inside.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <set>

#include "archive_context.h"
#include "archive_writer.h"
#include "display_lists.h"
#include "storage_access.h"
#include "testing/test_support.h"

namespace lumen::solidworks {
namespace {

using testing::CompoundFile;
using Bytes = std::vector<uint8_t>;

class StorageAccess : public ::testing::Test {
 protected:
  // Returns the path even if the write failed. Tests that make several files pass a name for each,
  // as the default would name the same file again.
  std::string Write(const CompoundFile& file, const std::string& name = "model.sldprt") {
    const std::string path = dir_ / name;
    EXPECT_TRUE(file.Write(path));
    return path;
  }
  lumen::testing::TempDir dir_;
};

// A zlib stream of one block holding `plain`, made by Python.
Bytes ZlibBlocks(const Bytes& plain) {
  // The layout is a 16-byte signature, an 8-byte block header (raw size, packed size), the zlib
  // data from byte 24, then eight zero bytes as the header that ends the blocks.
  lumen::testing::TempDir dir;
  lumen::testing::WriteBytes(dir / "plain", plain);
  lumen::testing::WriteText(dir / "make.py",
                            "import sys, zlib, struct\nd = open(sys.argv[1], 'rb').read()\nc = zlib.compress(d)\n"
                            "open(sys.argv[2], 'wb').write(bytes.fromhex('231dd571da8148a2a85898b21b89ef99') + "
                            "struct.pack('<II', len(d), len(c)) + c + bytes(8))\n");
  EXPECT_EQ(lumen::testing::RunCommand({"/usr/bin/python3", dir / "make.py", dir / "plain", dir / "packed"}).status, 0);
  return lumen::testing::ReadBytes(dir / "packed");
}

TEST_F(StorageAccess, FileVersionFromTheNamesOfRootElements) {
  struct Case {
    const char* what;
    std::vector<std::string> storages;
    uint32_t version;
  };
  // The rules behind the cases: fewer than four root elements give 0; a display-list version wins
  // over the model version, whichever is added first; a display-list version of 0 falls back to
  // the model version.
  const Case cases[] = {
      {"three elements", {"_DL_VERSION_900", "a", "b"}, 0},
      {"both prefixes", {"_MO_VERSION_700", "_DL_VERSION_900", "a", "b"}, 900},
      {"the model version only", {"_MO_VERSION_700", "a", "b", "c"}, 700},
      {"a display-list version of 0", {"_DL_VERSION_0", "_MO_VERSION_700", "a", "b"}, 700},
      {"no digits after the last underscore stops the search", {"_DL_VERSION_", "_DL_VERSION_5", "a", "b"}, 0},
      {"leading digits only", {"_DL_VERSION_3000x7", "a", "b", "c"}, 3000},
  };
  for (const Case& c : cases) {
    CompoundFile file;
    for (const std::string& s : c.storages) file.Storage(s);
    suStorageAccess_c access;
    // The index of the case names its file (v0.sldprt, v1.sldprt and so on). `c` must stay a
    // reference into the array for this subtraction to hold.
    ASSERT_TRUE(access.OpenFile(Write(file, std::string("v") + std::to_string(&c - cases) + ".sldprt"))) << c.what;
    EXPECT_EQ(access.FileVersion(), c.version) << c.what;
  }
  suStorageAccess_c none;
  lumen::testing::WriteText(dir_ / "text.sldprt", "not a compound file");
  EXPECT_FALSE(none.OpenFile(dir_ / "text.sldprt"));
  EXPECT_FALSE(none.OpenFile(""));
  EXPECT_FALSE(none.IsOpen());
}

TEST_F(StorageAccess, TheZlibFormComesFirstThenThePlainThenTheImploded) {
  const Bytes plain = {'p', 'l', 'a', 'i', 'n'};
  const Bytes packed = ZlibBlocks({'z', 'l', 'i', 'b'});
  // `method` and `read` are compared only where `opens` is true; in the other cases their values
  // are fillers.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> streams;
    bool opens;
    StreamMethod method;
    Bytes read;
  };
  // Neither case with a __Zip stream opens. In the first of them that stream has 6 bytes, so it is
  // the short __ZLB stream, not the size of the imploded one, that ends the search.
  const Case cases[] = {
      {"plain and zlib", {{"Contents/DisplayLists", plain}, {"Contents/DisplayLists__ZLB", packed}}, true,
       StreamMethod::kZlib, {'z', 'l', 'i', 'b'}},
      {"a zlib form under 4 bytes takes the plain one",
       {{"Contents/DisplayLists", plain}, {"Contents/DisplayLists__ZLB", {1, 2, 3}}}, true, StreamMethod::kPlain, plain},
      {"a short zlib form without a plain one does not look for the imploded form",
       {{"Contents/DisplayLists__ZLB", {1, 2, 3}}, {"Contents/DisplayLists__Zip", {0, 4, 1, 2, 3, 4}}}, false,
       StreamMethod::kPlain, {}},
      {"an imploded form of under 4 bytes is not used", {{"Contents/DisplayLists__Zip", {0, 4, 1}}}, false,
       StreamMethod::kPlain, {}},
      {"names match without regard to case", {{"Contents/DISPLAYLISTS", plain}}, true, StreamMethod::kPlain, plain},
      {"no Contents storage: the root", {{"DisplayLists", plain}}, true, StreamMethod::kPlain, plain},
  };
  for (const Case& c : cases) {
    CompoundFile file;
    for (const auto& [path, bytes] : c.streams) file.Stream(path, bytes);
    suStorageAccess_c access;
    ASSERT_TRUE(access.OpenFile(Write(file, "probe" + std::to_string(&c - cases) + ".sldprt")));
    EXPECT_EQ(OpenDisplayListStream(access), c.opens) << c.what << ": " << access.Failure();
    if (!c.opens) continue;
    EXPECT_EQ(access.Method(), c.method) << c.what;
    // StreamBytes gives the decoded bytes: the four letters for the zlib form, not the block that
    // holds them.
    EXPECT_EQ(access.StreamBytes(), c.read) << c.what;
  }
  // Asking for an archive with nothing open is an error, not an empty archive.
  suStorageAccess_c closed;
  EXPECT_THROW(closed.GetArchive(), ArchiveError);
}

// olefile reads what the fixtures hold: the same tree as the storage layer wrote.
TEST_F(StorageAccess, FixturesReadTheSameInOlefile) {
  CompoundFile file;
  file.Storage("_DL_VERSION_3000").Storage("_MO_VERSION_2900").Stream("Header2", testing::HeaderStream());
  file.Stream("Contents/DisplayLists__ZLB", ZlibBlocks({1, 2, 3}));
  const std::string path = Write(file);
  const auto run = lumen::testing::RunCommand(
      {"/usr/bin/python3", "-c",
       "import olefile, sys\no = olefile.OleFileIO(sys.argv[1])\n"
       "print(sorted('/'.join(e) for e in o.listdir(streams=True, storages=True)))",
       path});
  ASSERT_EQ(run.status, 0) << run.err;
  // Contents is listed though no call made it by name: writing a stream creates the storage on its
  // path. It also counts as the fourth root element, which the version check below needs.
  EXPECT_EQ(run.out, "['Contents', 'Contents/DisplayLists__ZLB', 'Header2', '_DL_VERSION_3000', '_MO_VERSION_2900']\n");
  suStorageAccess_c access;
  ASSERT_TRUE(access.OpenFile(path));
  EXPECT_EQ(access.FileVersion(), 3000u);
}

// An empty folder gives "." and "..", while one that cannot be opened gives an empty set.
// Comparing with the two dots therefore also proves that the folder was read.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST_F(StorageAccess, DisplayListFailuresNameTheStreamAndTheOffsetAndLeaveNoFiles) {
  CompoundFile file;
  // The storages a, b and c only raise the number of root elements, so that the version is read as
  // 3000.
  file.Storage("_DL_VERSION_3000").Storage("a").Storage("b").Storage("c");
  file.Stream("Contents/DisplayLists__ZLB", ZlibBlocks({1, 2, 3, 4, 5, 6}));
  const std::string path = Write(file, "part.SLDPRT");
  // The load runs with empty temporary and current folders of its own, which must stay empty.
  lumen::testing::TempDir tmp, work;
  // Sets each of the three spellings of the variable, so that a temporary file would land in the
  // watched folder whichever one is consulted.
  lumen::testing::ScopedEnv tmpdir("TMPDIR", tmp.path().c_str()), temp("temp", tmp.path().c_str()),
      tmpVar("tmp", tmp.path().c_str());
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The current folder belongs to the whole process. The checks from here to the chdir back are
  // EXPECT, because an ASSERT that returned early would leave later tests in a removed folder.
  ASSERT_EQ(chdir(work.path().c_str()), 0);
  // Taken after the input file is written, so that only what the load leaves behind can differ.
  const auto dirBefore = Entries(dir_.path());

  // Static, so that the lambda can set it without a capture.
  static const ArchiveReader* seen;
  DisplayListReaders readers;
  readers.part = [](ArchiveReader& ar, void*) {
    seen = &ar;
    EXPECT_EQ(FileVersionOf(ar), 3000);
    // Takes bytes 0 to 3. The next read wants four bytes where two are left and throws;
    // LoadDisplayLists turns that into the failure text.
    ar.ReadDword();
    ar.ReadDword();  // past the 6 bytes: end of file at byte 4
  };
  DisplayListLoad load;
  EXPECT_FALSE(LoadDisplayLists(path, readers, &load));
  // Tells this failure from that of a file which could not be opened at all.
  EXPECT_TRUE(load.opened);
  EXPECT_EQ(load.failure, "DisplayLists__ZLB: end of file at byte 4: 4 bytes wanted, 2 left");
  // The archive's address serves only as a key here. A null result shows that the context was
  // taken off the register although the reader ended by an exception.
  EXPECT_EQ(suArchiveContext_c::Lookup(seen), nullptr);

  // A damaged stream fails before any reader runs; an old file reads nothing.
  CompoundFile damaged;
  Bytes flipped = ZlibBlocks({1, 2, 3, 4, 5, 6});
  // The zlib data starts at byte 24 with its two header bytes, so byte 26 is the first of the
  // compressed data.
  flipped[26] ^= 0x55;
  damaged.Storage("_DL_VERSION_3000").Storage("a").Storage("b").Storage("c").Stream("Contents/DisplayLists__ZLB", flipped);
  EXPECT_FALSE(LoadDisplayLists(Write(damaged, "damaged.sldprt"), readers, &load));
  // Byte 16 is where the block's header starts, not the flipped byte. Only the start of the
  // message is compared.
  EXPECT_EQ(load.failure.rfind("DisplayLists__ZLB: zlib data at byte 16", 0), 0u) << load.failure;

  CompoundFile old;
  old.Storage("_DL_VERSION_628").Storage("a").Storage("b").Storage("c").Stream("Contents/DisplayLists", Bytes{1});
  // Version 628 counts as success with the stream left unread, so its single byte is never a
  // problem. `load` still holds the earlier results, and the checks show that they are
  // overwritten.
  EXPECT_TRUE(LoadDisplayLists(Write(old, "old.sldprt"), readers, &load));
  EXPECT_EQ(load.fileVersion, 628u);
  EXPECT_FALSE(load.streamRead);

  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(Entries(tmp.path()), (std::set<std::string>{".", ".."}));
  EXPECT_EQ(Entries(work.path()), (std::set<std::string>{".", ".."}));
  auto dirAfter = Entries(dir_.path());
  // These two were written by the test itself after the first listing.
  for (const char* made : {"damaged.sldprt", "old.sldprt"}) dirAfter.erase(made);
  EXPECT_EQ(dirAfter, dirBefore);
}

}  // namespace
}  // namespace lumen::solidworks
