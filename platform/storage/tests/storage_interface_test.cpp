// IStorage, IStream, ILockBytes and the Stg* functions, checked against python3-olefile and gsf and
// against the error codes the calls promise.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "storage/cfb.h"
#include "storage/property_storage.h"
#include "storage/storage.h"
#include "storage_test_support.h"

namespace lumen::storage_test {
namespace {

// The tests build compound files through the storage calls, release the pointers so that the
// contents reach disk, then compare a text dump of the tree with one made from the test's own
// data. WriteStream and ReadStream move stream contents, while Line and Sorted build the expected
// dump from names, sizes and checksums. Release order matters throughout: an open child blocks
// renaming or destroying it, and an exclusive root blocks a second open. StreamLockBytes lets a
// storage live inside a stream of another storage. Comparisons that need olefile or gsf run where
// those tools are installed.
constexpr DWORD kCreateRW = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Without STGM_CREATE a create call refuses a name that is already taken, where kCreateRW replaces
// it. ErrorCodes depends on that difference.
constexpr DWORD kRW = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// This mode is exclusive even though it only reads. A file opened with it refuses a second reader
// too, so tests that need two readers use STGM_SHARE_DENY_WRITE.
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// Replaces a stream of the same name, because kCreateRW carries STGM_CREATE. A failed ASSERT
// returns from this helper alone, and the calling test goes on. The stream is released on return,
// so the caller may rename or destroy it afterwards.
void WriteStream(IStorage* stg, const char16_t* name, const std::vector<uint8_t>& data) {
  ComPtr<IStream> s;
  ASSERT_EQ(stg->CreateStream(name, kCreateRW, 0, 0, s.put()), S_OK);
  ULONG put = 0;
  ASSERT_EQ(s->Write(data.data(), static_cast<ULONG>(data.size()), &put), S_OK);
  ASSERT_EQ(put, data.size());
}

// EXPECT is used because ASSERT needs a function that returns void. A stream that won't open gives
// an empty vector along with the recorded failure.
std::vector<uint8_t> ReadStream(IStorage* stg, const char16_t* name) {
  ComPtr<IStream> s;
  EXPECT_EQ(stg->OpenStream(name, nullptr, kRead, 0, s.put()), S_OK);
  if (!s) return {};
  std::vector<uint8_t> out;
  uint8_t buf[8192];
  // The test of the result comes first, so got is not looked at after a failed read. A failure
  // part way ends the loop like the end of the stream does, and shows up as data that is too
  // short.
  for (ULONG got; SUCCEEDED(s->Read(buf, sizeof buf, &got)) && got > 0;) out.insert(out.end(), buf, buf + got);
  return out;
}

// Dump lines in the sorted order of the dumps.
std::string Sorted(const std::string& lines) {
  std::vector<std::string> all;
  size_t from = 0;
  // Each piece keeps its newline, so the sorted pieces join without separators: "S b\nD a\n"
  // becomes "D a\nS b\n". Text after the last newline would be dropped, so the input must end with
  // one.
  for (size_t nl; (nl = lines.find('\n', from)) != std::string::npos; from = nl + 1)
    all.push_back(lines.substr(from, nl + 1 - from));
  std::sort(all.begin(), all.end());
  std::string out;
  for (const auto& l : all) out += l;
  return out;
}

// Builds one dump line. A stream of 100 bytes named A gives "S A 100 " and eight hex digits of
// checksum, while a storage gives its path alone and ignores data.
std::string Line(const std::string& kind, const std::string& path, const std::vector<uint8_t>& data) {
  if (kind == "D") return "D " + path + "\n";
  // The path is joined outside this buffer, so a long path can't be cut. A 20-digit size, the
  // checksum, two spaces, the newline and the final zero need 32 bytes.
  char tail[64];
  std::snprintf(tail, sizeof tail, " %zu %08x\n", data.size(), Crc32(data));
  return "S " + path + tail;
}

TEST(StorageFiles, NestedTreeWrittenThroughIStorageReadsInOlefileAndGsf) {
  TempDir dir;
  std::string path = dir / "tree.stg";
  // The sizes fall on both sides of the format's 4096-byte limit for the mini stream: 100 and 4095
  // bytes are stored there, 70000 bytes in ordinary sectors.
  std::vector<uint8_t> a = Pattern(100, 1), b = Pattern(70000, 2), c = Pattern(4095, 3);
  {
    // There is no Commit in this block. The pointers are released in reverse order, deep, then
    // pens, then root, and the file must be complete after that.
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreateRW, 0, root.put()), S_OK);
    WriteStream(root.get(), u"A", a);
    ComPtr<IStorage> pens;
    ASSERT_EQ(root->CreateStorage(u"Pen Table", kCreateRW, 0, 0, pens.put()), S_OK);
    WriteStream(pens.get(), u"Pen 1", b);
    ComPtr<IStorage> deep;
    ASSERT_EQ(pens->CreateStorage(u"deep", kCreateRW, 0, 0, deep.put()), S_OK);
    WriteStream(deep.get(), u"c", c);
  }
  // Paths in the dump join nested names with a slash and leave the root out. The lines are written
  // here in tree order, so they need sorting before the comparison.
  std::string expected = Sorted(Line("S", "A", a) + Line("D", "Pen Table", {}) + Line("S", "Pen Table/Pen 1", b) +
                                Line("D", "Pen Table/deep", {}) + Line("S", "Pen Table/deep/c", c));
  EXPECT_EQ(DumpWithLibrary(path), expected);
  if (!OlefilePython().empty()) {
    EXPECT_EQ(OlefileDump(path), expected);
  }
  if (HaveGsf()) {
    EXPECT_EQ(RunCommand({"gsf", "cat", path, "Pen Table/deep/c"}).out, std::string(c.begin(), c.end()));
  }

  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, root.put()),
            S_OK);
  STATSTG st;
  ASSERT_EQ(root->Stat(&st, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(std::u16string(st.pwcsName), Wide(path));  // the root is named by the file's path
  EXPECT_EQ(st.type, STGTY_STORAGE);
  // The caller owns the name that Stat allocates, so it is freed here before st is used again for
  // the stream.
  CoTaskMemFree(st.pwcsName);
  ComPtr<IEnumSTATSTG> e;
  ASSERT_EQ(root->EnumElements(0, nullptr, 0, e.put()), S_OK);
  STATSTG items[3];
  ULONG fetched = 0;
  // Asking for three elements when the root has two gives S_FALSE and fetched set to 2. Only that
  // many entries of items are filled in, which is why the freeing loop stops at fetched.
  EXPECT_EQ(e->Next(3, items, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(std::u16string(items[0].pwcsName), u"A");
  EXPECT_EQ(items[0].type, STGTY_STREAM);
  EXPECT_EQ(items[0].cbSize.QuadPart, 100u);
  EXPECT_EQ(std::u16string(items[1].pwcsName), u"Pen Table");
  EXPECT_EQ(items[1].type, STGTY_STORAGE);
  for (ULONG i = 0; i < fetched; ++i) CoTaskMemFree(items[i].pwcsName);
  EXPECT_EQ(e->Reset(), S_OK);
  // Skipping five of two elements reports S_FALSE and leaves the enumerator at the end, so the
  // following Next fetches nothing.
  EXPECT_EQ(e->Skip(5), S_FALSE);
  EXPECT_EQ(e->Next(1, items, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);

  ComPtr<IStorage> pens;
  // Names are matched without regard to case. The storage was created as "Pen Table" and its
  // stream as "Pen 1", yet Stat on the stream still gives the stored spelling.
  ASSERT_EQ(root->OpenStorage(u"pen table", nullptr, kRead, nullptr, 0, pens.put()), S_OK);
  EXPECT_EQ(ReadStream(pens.get(), u"PEN 1"), b);
  ComPtr<IStream> s;
  ASSERT_EQ(pens->OpenStream(u"Pen 1", nullptr, kRead, 0, s.put()), S_OK);
  ASSERT_EQ(s->Stat(&st, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(std::u16string(st.pwcsName), u"Pen 1");
  EXPECT_EQ(st.cbSize.QuadPart, b.size());
  CoTaskMemFree(st.pwcsName);
  LARGE_INTEGER at;
  at.QuadPart = -10;
  ULARGE_INTEGER pos;
  // Ten bytes back from the end of 70000 is position 69990.
  ASSERT_EQ(s->Seek(at, STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, b.size() - 10);
  uint8_t tail[20];
  ULONG got = 0;
  // A read that meets the end still returns S_OK. The count is what tells the caller that 10 of
  // the 20 bytes came.
  EXPECT_EQ(s->Read(tail, 20, &got), S_OK);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(std::memcmp(tail, b.data() + b.size() - 10, 10), 0);
  at.QuadPart = -1;
  // A seek to before the start is refused and must leave the position at the end. Had it moved to
  // 0, the clone below would read 20 bytes instead of none.
  EXPECT_EQ(s->Seek(at, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
  ComPtr<IStream> clone;
  ASSERT_EQ(s->Clone(clone.put()), S_OK);
  EXPECT_EQ(clone->Read(tail, 20, &got), S_OK);
  EXPECT_EQ(got, 0u);  // the clone starts where the original stands
}

TEST(StorageFiles, ErrorCodes) {
  TempDir dir;
  std::string good = dir / "good.stg";
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Wide(good).c_str(), kCreateRW, 0, root.put()), S_OK);
    WriteStream(root.get(), u"s", Pattern(10, 1));
    ComPtr<IStorage> sub;
    ASSERT_EQ(root->CreateStorage(u"sub", kCreateRW, 0, 0, sub.put()), S_OK);
  }
  WriteBytes(dir / "flat.txt", std::vector<uint8_t>(1000, 'x'));
  // The copy is taken after the block above has released the storage, so it holds the finished
  // file.
  std::vector<uint8_t> damaged = ReadBytes(good);
  damaged[512 * 2 + 68] = 0xF0;  // a sibling number below -1 somewhere in the directory
  // Byte 48 of the header is the low byte of the first directory sector's number, and sector n
  // begins at 512 * (1 + n). A sector holds four entries of 128 bytes with the left sibling at
  // offset 68. For sector 1 the bytes changed are 1092, 1220, 1348 and 1476, so the damage doesn't
  // depend on which entry is used.
  for (size_t i = 0; i < 4; ++i) damaged[512 * (1 + damaged[48]) + 128 * i + 68] = 0xF0;
  WriteBytes(dir / "damaged.stg", damaged);

  ComPtr<IStorage> stg;
  // Pairs a path with the code its open must give. A missing file and a missing folder have
  // different codes, and a file that is no compound file at all differs from one whose directory
  // is broken.
  struct Case {
    std::string path;
    HRESULT hr;
  } opens[] = {
      {dir / "missing.stg", STG_E_FILENOTFOUND},
      {dir / "nodir/missing.stg", STG_E_PATHNOTFOUND},
      {dir / "flat.txt", STG_E_FILEALREADYEXISTS},
      {dir / "damaged.stg", STG_E_DOCFILECORRUPT},
  };
  for (const auto& c : opens)
    EXPECT_EQ(StgOpenStorage(Wide(c.path).c_str(), nullptr, kRead, nullptr, 0, stg.put()), c.hr) << c.path;
  EXPECT_EQ(StgIsStorageFile(Wide(good).c_str()), S_OK);
  // For the same plain file the open above fails with an error, but this question has a valid
  // answer, so it is S_FALSE and not a failure code.
  EXPECT_EQ(StgIsStorageFile(Wide(dir / "flat.txt").c_str()), S_FALSE);
  EXPECT_EQ(StgIsStorageFile(Wide(dir / "missing.stg").c_str()), STG_E_FILENOTFOUND);
  // The file exists and STGM_CREATE is absent, so it must not be overwritten. The later opens of
  // good.stg rely on that.
  EXPECT_EQ(StgCreateDocfile(Wide(good).c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put()),
            STG_E_FILEALREADYEXISTS);
  // A new file can't be created for reading alone, so the flags are refused even though the path
  // is usable.
  EXPECT_EQ(StgCreateDocfile(Wide(dir / "n.stg").c_str(), STGM_READ | STGM_CREATE, 0, stg.put()),
            STG_E_INVALIDFLAG);
  EXPECT_EQ(StgOpenStorage(Wide(good).c_str(), nullptr, kRead, nullptr, 0, nullptr), STG_E_INVALIDPOINTER);

  ASSERT_EQ(StgOpenStorage(Wide(good).c_str(), nullptr, kRead, nullptr, 0, stg.put()), S_OK);
  ComPtr<IStream> s;
  ComPtr<IStorage> sub;
  EXPECT_EQ(stg->CreateStream(u"new", kCreateRW, 0, 0, s.put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(stg->OpenStream(u"missing", nullptr, kRead, 0, s.put()), STG_E_FILENOTFOUND);
  // An element of the wrong kind counts as not found: "sub" is a storage and "s" is a stream, so
  // opening either as the other gives the same code as a name that isn't there.
  EXPECT_EQ(stg->OpenStream(u"sub", nullptr, kRead, 0, s.put()), STG_E_FILENOTFOUND);
  EXPECT_EQ(stg->OpenStorage(u"s", nullptr, kRead, nullptr, 0, sub.put()), STG_E_FILENOTFOUND);
  // A child can't be given more access than its parent, and stg was opened for reading.
  EXPECT_EQ(stg->OpenStream(u"s", nullptr, kRW, 0, s.put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(stg->DestroyElement(u"s"), STG_E_ACCESSDENIED);
  // The file is open for reading with writers shut out: a writer is refused, a reader is not.
  ComPtr<IStorage> other;
  EXPECT_EQ(StgOpenStorage(Wide(good).c_str(), nullptr, kRW, nullptr, 0, other.put()), STG_E_SHAREVIOLATION);
  EXPECT_EQ(StgOpenStorage(Wide(good).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, other.put()),
            STG_E_SHAREVIOLATION);  // the first open is exclusive
  // Releasing the exclusive open gives up its hold on the file. Without this, the two shared opens
  // that follow would be refused.
  stg = nullptr;
  ASSERT_EQ(StgOpenStorage(Wide(good).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, stg.put()),
            S_OK);
  EXPECT_EQ(StgOpenStorage(Wide(good).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, other.put()),
            S_OK);
  stg = nullptr;
  other = nullptr;

  ASSERT_EQ(StgOpenStorage(Wide(good).c_str(), nullptr, kRW, nullptr, 0, stg.put()), S_OK);
  EXPECT_EQ(stg->CreateStream(u"a/b", kCreateRW, 0, 0, s.put()), STG_E_INVALIDNAME);
  // A name holds at most 31 characters, since the directory entry has 64 bytes for it including
  // the closing zero. 32 is the first length that must fail.
  EXPECT_EQ(stg->CreateStream(std::u16string(32, u'x').c_str(), kCreateRW, 0, 0, s.put()), STG_E_INVALIDNAME);
  // The taken name is "s", so the clash is found without regard to case. kRW is used because
  // kCreateRW would replace the stream and succeed.
  EXPECT_EQ(stg->CreateStream(u"S", kRW, 0, 0, s.put()), STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(stg->CreateStorage(u"SUB", kRW, 0, 0, sub.put()), STG_E_FILEALREADYEXISTS);
  ASSERT_EQ(stg->OpenStream(u"s", nullptr, kRW, 0, s.put()), S_OK);
  EXPECT_EQ(stg->DestroyElement(u"s"), STG_E_ACCESSDENIED);  // open
  EXPECT_EQ(stg->RenameElement(u"s", u"t"), STG_E_ACCESSDENIED);
  // Closing the stream lifts the refusal above, so the next rename fails for its own reason: the
  // target name is taken, here by a storage.
  s = nullptr;
  EXPECT_EQ(stg->RenameElement(u"s", u"sub"), STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(stg->RenameElement(u"nothing", u"t"), STG_E_FILENOTFOUND);
  EXPECT_EQ(stg->DestroyElement(u"nothing"), STG_E_FILENOTFOUND);
  EXPECT_EQ(stg->EnumElements(1, nullptr, 0, nullptr), STG_E_INVALIDPOINTER);
}

// A FIFO that no one writes, a device and a folder are refused at once, not waited on.
TEST(StorageFiles, PathsThatAreNoFilesAreRefusedAtOnce) {
  // Opening a FIFO for reading normally blocks until a writer appears, so a wrong open would hang
  // this test and not merely fail it.
  TempDir dir;
  const std::string fifo = dir / "pipe.dgn";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), dir.path()}) {
    SCOPED_TRACE(path);
    CfbFile* file = nullptr;
    // The plain C call and the two Stg functions are all tried on each path, since each is a way
    // in that must not wait.
    EXPECT_EQ(cfb_open_file(Wide(path).c_str(), CFB_MODE_READ, &file), CFB_ERR_OPEN);
    EXPECT_EQ(StgIsStorageFile(Wide(path).c_str()), STG_E_ACCESSDENIED);
    ComPtr<IStorage> root;
    EXPECT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, root.put()),
              STG_E_ACCESSDENIED);
  }
}

TEST(StorageFiles, AStreamGrownFarPastTheEndGivesMediumFull) {
  TempDir dir;
  std::string path = dir / "far.stg";
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreateRW, 0, root.put()), S_OK);
  ComPtr<IStream> s;
  ASSERT_EQ(root->CreateStream(u"far", kCreateRW, 0, 0, s.put()), S_OK);
  LARGE_INTEGER far;
  // This is 1 TiB. The ll suffix matters, because shifting a 32-bit int by 40 is undefined.
  far.QuadPart = 1ll << 40;
  ASSERT_EQ(s->Seek(far, STREAM_SEEK_SET, nullptr), S_OK);  // seeking alone is allowed
  // Starts at a value that is not zero, so the check for 0 proves that the failing write sets the
  // count itself.
  ULONG put = 7;
  EXPECT_EQ(s->Write("x", 1, &put), STG_E_MEDIUMFULL);
  EXPECT_EQ(put, 0u);
  ULARGE_INTEGER size;
  size.QuadPart = 1ull << 40;
  EXPECT_EQ(s->SetSize(size), STG_E_MEDIUMFULL);
  STATSTG st{};
  // Both failed attempts to grow must leave the stream empty. STATFLAG_NONAME means there is no
  // name to free.
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 0u);
  // The stream goes on working where the format allows it.
  far.QuadPart = 0;
  ASSERT_EQ(s->Seek(far, STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(s->Write("abc", 3, &put), S_OK);
  s = nullptr;
  root = nullptr;
  // Three bytes of data must leave a small file. A larger one would mean that sectors claimed by
  // the failed growth were kept.
  EXPECT_LT(ReadBytes(path).size(), 64u * 1024);
  EXPECT_EQ(DumpWithLibrary(path), Line("S", "far", {'a', 'b', 'c'}));
}

TEST(StorageFiles, DestroyRenameAndReplaceShowInOlefile) {
  TempDir dir;
  std::string path = dir / "edit.stg";
  std::vector<uint8_t> keep = Pattern(5000, 1), big = Pattern(200000, 2), small = Pattern(300, 3);
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreateRW, 0, root.put()), S_OK);
    WriteStream(root.get(), u"keep", keep);
    WriteStream(root.get(), u"big", big);
    ComPtr<IStorage> sub;
    ASSERT_EQ(root->CreateStorage(u"Symbols", kCreateRW, 0, 0, sub.put()), S_OK);
    // Eight sibling streams give the storage's directory tree enough nodes for the deletions below
    // to remove several and still leave others to find.
    for (char16_t n = u'a'; n <= u'h'; ++n) WriteStream(sub.get(), std::u16string(1, n).c_str(), small);
  }
  const size_t size_before = ReadBytes(path).size();
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, kRW, nullptr, 0, root.put()), S_OK);
    ASSERT_EQ(root->DestroyElement(u"big"), S_OK);
    ComPtr<IStorage> sub;
    ASSERT_EQ(root->OpenStorage(u"Symbols", nullptr, kRW, nullptr, 0, sub.put()), S_OK);
    // Of a to h this leaves a, c, f and g. Then a is renamed and c replaced, which gives the four
    // Library streams in the expected dump.
    for (const char16_t* n : {u"b", u"d", u"e", u"h"}) ASSERT_EQ(sub->DestroyElement(n), S_OK);
    ASSERT_EQ(sub->RenameElement(u"a", u"renamed"), S_OK);
    WriteStream(sub.get(), u"c", keep);  // replaces through STGM_CREATE
    // The storage is closed before it is renamed through its parent, as an open element refuses
    // that.
    sub = nullptr;
    ASSERT_EQ(root->RenameElement(u"Symbols", u"Library"), S_OK);
    // The destroyed stream's sectors still hold the file on disk until this edit is written back,
    // so the new stream goes elsewhere.
    WriteStream(root.get(), u"again", Pattern(150000, 9));
  }
  const size_t size_edited = ReadBytes(path).size();
  // The growth allowed is 150000 bytes for "again", 5000 for the new contents of "c", and 16
  // sectors, 8192 bytes, for tables, the directory and rounding.
  EXPECT_LE(size_edited, size_before + 150000 + 5000 + 16 * 512);
  {
    // The next edit takes the freed sectors before the file grows.
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, kRW, nullptr, 0, root.put()), S_OK);
    // "big" left 200000 bytes free and this stream needs 150000, so it fits without growing the
    // file. It is destroyed again so that the expected dump doesn't mention it.
    WriteStream(root.get(), u"more", Pattern(150000, 10));
    ASSERT_EQ(root->DestroyElement(u"more"), S_OK);
  }
  std::string expected = Sorted(Line("D", "Library", {}) + Line("S", "Library/c", keep) +
                                Line("S", "Library/f", small) + Line("S", "Library/g", small) +
                                Line("S", "Library/renamed", small) + Line("S", "keep", keep) +
                                Line("S", "again", Pattern(150000, 9)));
  EXPECT_EQ(DumpWithLibrary(path), expected);
  if (!OlefilePython().empty()) {
    EXPECT_EQ(OlefileDump(path), expected);
  }
  EXPECT_LE(ReadBytes(path).size(), size_edited);
}

TEST(StorageFiles, TransactedChangesWaitForCommitAndRevertDropsThem) {
  TempDir dir;
  std::string path = dir / "tx.stg";
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreateRW, 0, root.put()), S_OK);
    WriteStream(root.get(), u"s", {'o', 'l', 'd'});
  }
  // The whole file is kept, not just a dump, so that the comparison before Commit would notice
  // even a changed table or header byte.
  const std::vector<uint8_t> original = ReadBytes(path);
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, kRW | STGM_TRANSACTED, nullptr, 0, root.put()), S_OK);
  WriteStream(root.get(), u"s", {'n', 'e', 'w'});
  WriteStream(root.get(), u"added", Pattern(6000, 4));
  EXPECT_EQ(ReadBytes(path), original);  // nothing reaches the file before Commit
  ComPtr<IStream> open;
  // A stream opened before Revert belongs to the dropped state. It must answer STG_E_REVERTED from
  // then on and can't fall back to older data.
  ASSERT_EQ(root->OpenStream(u"added", nullptr, kRead, 0, open.put()), S_OK);
  ASSERT_EQ(root->Revert(), S_OK);
  uint8_t b[4];
  EXPECT_EQ(open->Read(b, 4, nullptr), STG_E_REVERTED);
  open = nullptr;
  EXPECT_EQ(ReadStream(root.get(), u"s"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  ComPtr<IStream> gone;
  EXPECT_EQ(root->OpenStream(u"added", nullptr, kRead, 0, gone.put()), STG_E_FILENOTFOUND);
  // The storage stays usable after Revert and takes a second round of changes, of which the
  // committed part alone must survive.
  WriteStream(root.get(), u"s", {'n', 'e', 'w'});
  ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  WriteStream(root.get(), u"lost", {'x'});  // never committed
  // Releasing a transacted root without Commit discards what came after the last one, so "lost"
  // must not appear in the dump.
  root = nullptr;
  EXPECT_EQ(DumpWithLibrary(path), Line("S", "s", {'n', 'e', 'w'}));
}

TEST(StorageFiles, DirectCommitLeavesACompleteFileWhileOpen) {
  TempDir dir;
  std::string path = dir / "direct.stg";
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreateRW, 0, root.put()), S_OK);
  ComPtr<IStream> s;
  ASSERT_EQ(root->CreateStream(u"s", kCreateRW, 0, 0, s.put()), S_OK);
  std::vector<uint8_t> first = Pattern(1000, 5);
  ASSERT_EQ(s->Write(first.data(), 1000, nullptr), S_OK);
  ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  // Dumped while root and s are still open, so Commit itself must have written the data, the
  // tables and the directory.
  EXPECT_EQ(DumpWithLibrary(path), Line("S", "s", first));
  if (!OlefilePython().empty()) {
    EXPECT_EQ(OlefileDump(path), Line("S", "s", first));
  }
  // The stream stays usable after the commit; it grows out of the mini stream.
  std::vector<uint8_t> more = Pattern(9000, 6);
  // The write continues at position 1000, because Commit doesn't move the stream. The length
  // becomes 10000 and passes the 4096-byte limit of the mini stream.
  ASSERT_EQ(s->Write(more.data(), 9000, nullptr), S_OK);
  ULARGE_INTEGER size;
  size.QuadPart = 5000;
  ASSERT_EQ(s->SetSize(size), S_OK);
  s = nullptr;
  root = nullptr;
  // Cutting to 5000 keeps the first 1000 bytes and 4000 of the second write, which is what the
  // expected data is built from.
  first.insert(first.end(), more.begin(), more.begin() + 4000);
  EXPECT_EQ(DumpWithLibrary(path), Line("S", "s", first));
}

// Counts the entries directly in the folder, without going into subfolders. The callers use it to
// see that no temporary file stays beside the storage.
size_t FilesIn(const std::string& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(StorageFiles, CreatingOverAFileKeepsItWholeUntilTheFirstCommit) {
  TempDir dir;
  std::string path = dir / "over.stg";
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreateRW, 0, root.put()), S_OK);
    WriteStream(root.get(), u"old", Pattern(6000, 1));
  }
  const std::vector<uint8_t> original = ReadBytes(path);
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreateRW, 0, root.put()), S_OK);
    WriteStream(root.get(), u"new", Pattern(10, 3));
    EXPECT_EQ(ReadBytes(path), original);  // a crash here leaves the old file
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(DumpWithLibrary(path), Line("S", "new", Pattern(10, 3)));
    if (!OlefilePython().empty()) { EXPECT_EQ(OlefileDump(path), Line("S", "new", Pattern(10, 3))); }
    // After the first commit the storage is an ordinary direct one on the new file, so this stream
    // is written on release without another Commit.
    WriteStream(root.get(), u"more", Pattern(20, 4));
  }
  EXPECT_EQ(DumpWithLibrary(path), Sorted(Line("S", "new", Pattern(10, 3)) + Line("S", "more", Pattern(20, 4))));
  EXPECT_EQ(FilesIn(dir.path()), 1u);
  // Transacted, the create puts a whole empty file in the old one's place at once.
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreateRW | STGM_TRANSACTED, 0, root.put()), S_OK);
  EXPECT_EQ(DumpWithLibrary(path), "");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// A byte array over a stream of another compound file: a compound file nested in a stream.
class StreamLockBytes final : public ComObject<ILockBytes> {
 public:
  explicit StreamLockBytes(ComPtr<IStream> s) : s_(std::move(s)) {}
  HRESULT ReadAt(ULARGE_INTEGER off, void* pv, ULONG cb, ULONG* read) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<int64_t>(off.QuadPart);
    s_->Seek(at, STREAM_SEEK_SET, nullptr);
    return s_->Read(pv, cb, read);
  }
  HRESULT WriteAt(ULARGE_INTEGER off, const void* pv, ULONG cb, ULONG* written) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<int64_t>(off.QuadPart);
    s_->Seek(at, STREAM_SEEK_SET, nullptr);
    return s_->Write(pv, cb, written);
  }
  // The adapter holds no data back, so there is nothing to write here. The outer storage decides
  // when the stream's bytes reach disk.
  HRESULT Flush() override { return S_OK; }
  HRESULT SetSize(ULARGE_INTEGER cb) override { return s_->SetSize(cb); }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  // STATFLAG_NONAME is added whatever the caller asked, so no name is allocated that a caller of a
  // nameless byte array might not expect to free.
  HRESULT Stat(STATSTG* st, DWORD flag) override { return s_->Stat(st, flag | STATFLAG_NONAME); }

 private:
  // Holding a reference keeps the outer stream open for as long as the inner storage uses this
  // object.
  ComPtr<IStream> s_;
};

TEST(StorageOnBytes, DocfilesOnMemoryAndNestedInAStream) {
  TempDir dir;
  ComPtr<ILockBytes> bytes;
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()), S_OK);
  // An empty byte array is not a storage, which is S_FALSE and not an error. The same question
  // gives S_OK once a docfile has been built on it.
  EXPECT_EQ(StgIsStorageILockBytes(bytes.get()), S_FALSE);
  std::vector<uint8_t> data = Pattern(12345, 7);
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kCreateRW, 0, root.put()), S_OK);
    ComPtr<IStorage> cache;
    ASSERT_EQ(root->CreateStorage(u"Cache12", kCreateRW, 0, 0, cache.put()), S_OK);
    WriteStream(cache.get(), u"L0-T1", data);
  }
  EXPECT_EQ(StgIsStorageILockBytes(bytes.get()), S_OK);
  STATSTG st;
  // The size of the array is the size of the finished file, so the bytes can be saved as they are
  // and read as a file on disk.
  ASSERT_EQ(bytes->Stat(&st, STATFLAG_NONAME), S_OK);
  std::vector<uint8_t> image(static_cast<size_t>(st.cbSize.QuadPart));
  ULARGE_INTEGER zero;
  zero.QuadPart = 0;
  ULONG got = 0;
  ASSERT_EQ(bytes->ReadAt(zero, image.data(), static_cast<ULONG>(image.size()), &got), S_OK);
  WriteBytes(dir / "memory.stg", image);
  std::string expected = Sorted(Line("D", "Cache12", {}) + Line("S", "Cache12/L0-T1", data));
  EXPECT_EQ(DumpWithLibrary(dir / "memory.stg"), expected);
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorageOnILockBytes(bytes.get(), nullptr, kRead, nullptr, 0, root.put()), S_OK);
    ComPtr<IStorage> cache;
    ASSERT_EQ(root->OpenStorage(u"Cache12", nullptr, kRead, nullptr, 0, cache.put()), S_OK);
    EXPECT_EQ(ReadStream(cache.get(), u"L0-T1"), data);
  }

  // The single form of a display cache: a whole compound file in one stream of the outer file.
  std::string outer = dir / "outer.stg";
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Wide(outer).c_str(), kCreateRW, 0, root.put()), S_OK);
    ComPtr<IStorage> display;
    ASSERT_EQ(root->CreateStorage(u"Display", kCreateRW, 0, 0, display.put()), S_OK);
    ComPtr<IStream> s;
    ASSERT_EQ(display->CreateStream(u"Cache12", kCreateRW, 0, 0, s.put()), S_OK);
    auto lb = MakeComObject<StreamLockBytes>(s);
    // Declared last, so it is released first. Its remaining writes go into s while that stream and
    // the outer storages are still open, and root then writes the outer file.
    ComPtr<IStorage> inner;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb.get(), kCreateRW, 0, inner.put()), S_OK);
    WriteStream(inner.get(), u"Info", Pattern(40, 8));
    WriteStream(inner.get(), u"L0-T1", data);
  }
  if (HaveGsf()) {
    // gsf takes the inner file out of the outer one, so the nesting is checked without this
    // library reading the outer file.
    CommandResult cat = RunCommand({"gsf", "cat", outer, "Display/Cache12"});
    WriteBytes(dir / "extracted.stg", std::vector<uint8_t>(cat.out.begin(), cat.out.end()));
    EXPECT_EQ(DumpWithLibrary(dir / "extracted.stg"),
              Sorted(Line("S", "Info", Pattern(40, 8)) + Line("S", "L0-T1", data)));
  }
}

TEST(StorageOnBytes, MemoryStreamsGrowSeekAndShareWithClones) {
  ComPtr<IStream> s;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.put()), S_OK);
  ASSERT_EQ(s->Write("hello world", 11, nullptr), S_OK);
  LARGE_INTEGER at;
  at.QuadPart = 6;
  ASSERT_EQ(s->Seek(at, STREAM_SEEK_SET, nullptr), S_OK);
  ComPtr<IStream> clone;
  // The clone starts at position 6, where s stands. Writing through s moves s to 11 but leaves the
  // clone at 6, so the clone reads the five new bytes.
  ASSERT_EQ(s->Clone(clone.put()), S_OK);
  ASSERT_EQ(s->Write("WORLD", 5, nullptr), S_OK);
  char buf[16] = {};
  ULONG got = 0;
  ASSERT_EQ(clone->Read(buf, 16, &got), S_OK);
  EXPECT_EQ(std::string(buf, got), "WORLD");  // clones share the bytes, keep their own position
  ULARGE_INTEGER size;
  size.QuadPart = 3;
  ASSERT_EQ(s->SetSize(size), S_OK);
  STATSTG st;
  ASSERT_EQ(s->Stat(&st, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 3u);
  // A memory stream has no name, so even STATFLAG_DEFAULT gives null and nothing has to be freed.
  EXPECT_EQ(st.pwcsName, nullptr);
  HGLOBAL not_ours = reinterpret_cast<HGLOBAL>(1);
  ComPtr<IStream> refused;
  EXPECT_EQ(CreateStreamOnHGlobal(not_ours, TRUE, refused.put()), E_INVALIDARG);
  ComPtr<ISequentialStream> seq;
  EXPECT_EQ(s.As(&seq), S_OK);
}

TEST(StorageCopy, CopyToAndMoveElementTo) {
  TempDir dir;
  std::string from = dir / "from.stg", to = dir / "to.stg";
  const CLSID kClass = MakeGuid("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Wide(from).c_str(), kCreateRW, 0, root.put()), S_OK);
    ASSERT_EQ(WriteClassStg(root.get(), kClass), S_OK);
    WriteStream(root.get(), u"one", Pattern(10, 1));
    ComPtr<IStorage> sub;
    ASSERT_EQ(root->CreateStorage(u"sub", kCreateRW, 0, 0, sub.put()), S_OK);
    WriteStream(sub.get(), u"two", Pattern(5000, 2));
    ComPtr<IStorage> dest;
    ASSERT_EQ(StgCreateDocfile(Wide(to).c_str(), kCreateRW, 0, dest.put()), S_OK);
    // Nothing is excluded, so streams, the nested storage and the class id are all copied. The
    // source hasn't been committed and sub is still open, so the copy must include what was just
    // written.
    ASSERT_EQ(root->CopyTo(0, nullptr, nullptr, dest.get()), S_OK);
    // Done after CopyTo, so the target ends with the same ten bytes twice, as "one" and "moved",
    // while the source loses "one".
    ASSERT_EQ(root->MoveElementTo(u"one", dest.get(), u"moved", STGMOVE_MOVE), S_OK);
    // A storage copied into its own child would have to contain itself, so the call is refused,
    // and the dump of the source shows that sub gained nothing.
    EXPECT_EQ(root->CopyTo(0, nullptr, nullptr, sub.get()), STG_E_ACCESSDENIED);  // into itself
  }
  EXPECT_EQ(DumpWithLibrary(from), Sorted(Line("D", "sub", {}) + Line("S", "sub/two", Pattern(5000, 2))));
  EXPECT_EQ(DumpWithLibrary(to), Sorted(Line("S", "moved", Pattern(10, 1)) + Line("S", "one", Pattern(10, 1)) +
                                            Line("D", "sub", {}) + Line("S", "sub/two", Pattern(5000, 2))));
  CLSID read{};
  // WriteClassStg was called on the source alone, so finding the id in the target file shows that
  // CopyTo carried it over.
  ASSERT_EQ(GetClassFile(Wide(to).c_str(), &read), S_OK);
  EXPECT_EQ(read, kClass);
}

// ---- Property sets ---------------------------------------------------------------------------------

TEST(StoragePropertySets, SummaryWrittenThroughIPropertyStorageReadsInOlefile) {
  TempDir dir;
  std::string path = dir / "summary.stg";
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreateRW, 0, root.put()), S_OK);
    ComPtr<IPropertySetStorage> sets;
    ASSERT_EQ(root.As(&sets), S_OK);
    ComPtr<IPropertyStorage> props;
    // PROPSETFLAG_ANSI selects an 8-bit code page. The test passes UTF-8, so the text is converted
    // when written and converted back when read.
    ASSERT_EQ(sets->Create(FMTID_SummaryInformation, nullptr, PROPSETFLAG_ANSI, kCreateRW, props.put()), S_OK);
    PROPSPEC spec[3];
    PROPVARIANT value[3];
    spec[0].ulKind = spec[1].ulKind = spec[2].ulKind = PRSPEC_PROPID;
    spec[0].propid = PIDSI_TITLE;
    spec[1].propid = PIDSI_AUTHOR;
    spec[2].propid = PIDSI_PAGECOUNT;
    PropVariantInit(&value[0]);
    value[0].vt = VT_LPSTR;
    // The cast is there because the field isn't const. These values point at literals, so they
    // must not go to PropVariantClear, which would try to free them.
    value[0].pszVal = const_cast<char*>("Pen table \xC3\xA9");
    PropVariantInit(&value[1]);
    value[1].vt = VT_LPSTR;
    value[1].pszVal = const_cast<char*>("someone");
    PropVariantInit(&value[2]);
    value[2].vt = VT_I4;
    value[2].lVal = 7;
    ASSERT_EQ(props->WriteMultiple(3, spec, value, PID_FIRST_USABLE), S_OK);
  }
  if (!OlefilePython().empty()) {
    CommandResult r = RunCommand({OlefilePython(), "-c",
                                  "import olefile,sys; m=olefile.OleFileIO(sys.argv[1]).get_metadata(); "
                                  "print(m.title.decode('cp1252'), m.author.decode(), m.num_pages, m.codepage)",
                                  path});
    // The accent is two bytes in UTF-8, but olefile decodes it here as cp1252 and reports page
    // 1252, which shows the conversion on the way in.
    EXPECT_EQ(r.out, "Pen table \xC3\xA9 someone 7 1252\n");
  }
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, kRead, nullptr, 0, root.put()), S_OK);
  ComPtr<IPropertySetStorage> sets;
  ASSERT_EQ(root.As(&sets), S_OK);
  ComPtr<IPropertyStorage> props;
  ASSERT_EQ(sets->Open(FMTID_SummaryInformation, kRead, props.put()), S_OK);
  PROPSPEC spec[3];
  spec[0].ulKind = spec[1].ulKind = spec[2].ulKind = PRSPEC_PROPID;
  spec[0].propid = PIDSI_TITLE;
  spec[1].propid = PIDSI_PAGECOUNT;
  // The subject was never written. A property that isn't there comes back as VT_EMPTY while the
  // call as a whole still returns S_OK.
  spec[2].propid = PIDSI_SUBJECT;
  PROPVARIANT got[3];
  ASSERT_EQ(props->ReadMultiple(3, spec, got), S_OK);
  EXPECT_EQ(got[0].vt, VT_LPSTR);
  EXPECT_STREQ(got[0].pszVal, "Pen table \xC3\xA9");
  EXPECT_EQ(got[1].vt, VT_I4);
  EXPECT_EQ(got[1].lVal, 7);
  EXPECT_EQ(got[2].vt, VT_EMPTY);
  FreePropVariantArray(3, got);
  ComPtr<IPropertyStorage> missing;
  EXPECT_EQ(sets->Open(FMTID_DocSummaryInformation, kRead, missing.put()), STG_E_FILENOTFOUND);
}

TEST(StoragePropertySets, UnicodeSetsNamesAndTheUserDefinedSection) {
  ComPtr<ILockBytes> bytes;
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()), S_OK);
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kCreateRW, 0, root.put()), S_OK);
  ComPtr<IPropertySetStorage> sets;
  // Reaches property sets through the helper function, where the summary test asks the storage
  // itself for the interface.
  ASSERT_EQ(StgCreatePropSetStg(root.get(), 0, sets.put()), S_OK);
  {
    ComPtr<IPropertyStorage> doc;
    ASSERT_EQ(sets->Create(FMTID_DocSummaryInformation, nullptr, PROPSETFLAG_DEFAULT, kCreateRW, doc.put()), S_OK);
    PROPSPEC spec{};
    spec.ulKind = PRSPEC_PROPID;
    spec.propid = 2;  // category
    PROPVARIANT v{};
    v.vt = VT_LPSTR;
    // These bytes are the euro sign in UTF-8. Reading them back unchanged needs a set whose code
    // page can hold them.
    v.pszVal = const_cast<char*>("\xE2\x82\xAC drawings");
    ASSERT_EQ(doc->WriteMultiple(1, &spec, &v, PID_FIRST_USABLE), S_OK);
    ComPtr<IPropertyStorage> user;
    // The user-defined properties are a second section in the stream of the document summary, so
    // this set is created while doc is still open and both must survive.
    ASSERT_EQ(sets->Create(FMTID_UserDefinedProperties, nullptr, PROPSETFLAG_DEFAULT, kCreateRW, user.put()), S_OK);
    PROPSPEC named{};
    named.ulKind = PRSPEC_LPWSTR;
    named.lpwstr = const_cast<LPOLESTR>(u"Drawn by");
    PROPVARIANT w{};
    w.vt = VT_LPWSTR;
    w.pwszVal = const_cast<LPWSTR>(u"Z\u00fcrich office");
    // The 100 is the lowest id that a newly named property may take. "Drawn by" is the first one,
    // so it gets id 100, and the name lookup at the end asks for that id.
    ASSERT_EQ(user->WriteMultiple(1, &named, &w, 100), S_OK);
  }
  ComPtr<IPropertyStorage> doc, user;
  ASSERT_EQ(sets->Open(FMTID_DocSummaryInformation, kRead, doc.put()), S_OK);
  ASSERT_EQ(sets->Open(FMTID_UserDefinedProperties, kRead, user.put()), S_OK);
  PROPSPEC spec{};
  spec.ulKind = PRSPEC_PROPID;
  spec.propid = 2;
  PROPVARIANT v{};
  ASSERT_EQ(doc->ReadMultiple(1, &spec, &v), S_OK);
  EXPECT_STREQ(v.pszVal, "\xE2\x82\xAC drawings");  // kept whole by the Unicode code page
  // Frees the string and sets v back to VT_EMPTY, so the same variable can take the next result.
  PropVariantClear(&v);
  spec.ulKind = PRSPEC_LPWSTR;
  // Property names are matched without regard to case, but ReadPropertyNames must still give the
  // spelling used when writing.
  spec.lpwstr = const_cast<LPOLESTR>(u"DRAWN BY");
  ASSERT_EQ(user->ReadMultiple(1, &spec, &v), S_OK);
  ASSERT_EQ(v.vt, VT_LPWSTR);
  EXPECT_EQ(std::u16string(v.pwszVal), u"Z\u00fcrich office");
  PropVariantClear(&v);
  PROPID id = 100;
  LPOLESTR name = nullptr;
  ASSERT_EQ(user->ReadPropertyNames(1, &id, &name), S_OK);
  EXPECT_EQ(std::u16string(name), u"Drawn by");
  CoTaskMemFree(name);
}

TEST(StoragePropertySets, CorpusSummariesReadAsOlefileReadsThem) {
  if (OlefilePython().empty()) GTEST_SKIP() << "python3-olefile is not installed";
  // Prints "none" for a file without a summary, otherwise one line per property. Text is decoded
  // by the set's code page, with 1252 when none is given, and a value that isn't a byte string
  // prints as empty after the name.
  const char* script =
      "import olefile,sys\n"
      "o=olefile.OleFileIO(sys.argv[1])\n"
      "if not o.exists('\\x05SummaryInformation'): print('none'); sys.exit()\n"
      "m=o.get_metadata(); cp=m.codepage or 1252\n"
      "enc='utf-16-le' if cp==1200 else ('utf-8' if cp==65001 else 'cp1252')\n"
      "for a in ('title','subject','author','keywords','comments','last_saved_by','revision_number'):\n"
      "  v=getattr(m,a)\n"
      "  print(a, v.decode(enc, 'replace') if isinstance(v, bytes) else '')\n";
  // Both arrays follow the order of the names in the script. The loop pairs them by index up to 7,
  // so a property added in one place must be added in all of them.
  const PROPID ids[] = {PIDSI_TITLE,    PIDSI_SUBJECT,   PIDSI_AUTHOR,   PIDSI_KEYWORDS,
                        PIDSI_COMMENTS, PIDSI_LASTAUTHOR, PIDSI_REVNUMBER};
  const char* names[] = {"title", "subject", "author", "keywords", "comments", "last_saved_by", "revision_number"};
  int checked = 0;
  for (const std::string& path : CompoundFilesInCorpus()) {
    // With error output merged in, a Python failure lands in the compared text and shows up in the
    // message when the comparison fails.
    std::string theirs = RunCommand({OlefilePython(), "-c", script, path}, {.mergeErrors = true}).out;
    if (theirs == "none\n") continue;
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE | STGM_TRANSACTED,
                             nullptr, 0, root.put()),
              S_OK)
        << path;
    ComPtr<IPropertySetStorage> sets;
    ASSERT_EQ(root.As(&sets), S_OK);
    ComPtr<IPropertyStorage> props;
    ASSERT_EQ(sets->Open(FMTID_SummaryInformation, kRead, props.put()), S_OK) << path;
    std::string ours;
    for (size_t i = 0; i < 7; ++i) {
      PROPSPEC spec{};
      spec.ulKind = PRSPEC_PROPID;
      spec.propid = ids[i];
      PROPVARIANT v{};
      // The result isn't checked. v starts as VT_EMPTY, so a property that isn't there becomes an
      // empty value, as it does in the script.
      props->ReadMultiple(1, &spec, &v);
      std::string text = v.vt == VT_LPSTR ? v.pszVal : "";
      // olefile cuts a string at its first zero byte.
      text = text.substr(0, text.find('\0'));
      ours += std::string(names[i]) + " " + text + "\n";
      PropVariantClear(&v);
    }
    EXPECT_EQ(ours, theirs) << path;
    ++checked;
  }
  // Without this the test would pass on a corpus with no summaries, having compared nothing.
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace lumen::storage_test
