/*
 * Checks the Windows file calls on a POSIX system: opening, sharing, reading, searching, copying,
 * attributes and temporary names. Tests work in a temporary folder of their own and compare both
 * the result and GetLastError, which has to be read before another call can change it. Where
 * possible the outcome is confirmed from outside, through stat, std::filesystem or commands such
 * as touch and ls. Environment variables set for a scope steer drive letters, the temporary folder
 * and the runtime folder.
 */
#include "kernel/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <vector>

#include "kernel/system_time.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

using testing::CommandResult;
using testing::ReadText;
using testing::RunCommand;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteText;

// Shortens CreateFileA to what the tests vary. The caller closes the handle; a failure comes back
// as INVALID_HANDLE_VALUE with the reason in GetLastError.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
  return CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// Reads from the current pointer in pieces of 256 bytes until a read succeeds with nothing. A
// failed read ends the loop too, so it shows up only as shorter content in the caller's
// comparison.
std::string ReadAll(HANDLE file) {
  std::string out;
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) out.append(buffer, got);
  return out;
}

// GoogleTest builds a new fixture for each test, so files left by one test are not seen by the
// next.
class FilesTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return tmp_ / name; }
  TempDir tmp_;
};

TEST_F(FilesTest, DispositionsCreateOpenAndTruncateAsWindowsDoes) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    // Compared after successes as well: CREATE_ALWAYS and OPEN_ALWAYS open an existing file and
    // still report ERROR_ALREADY_EXISTS.
    DWORD error;
    const char* content_after;  // null: file absent
  } cases[] = {
      {CREATE_NEW, false, true, 0, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, 0, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, 0, "old"},
      {OPEN_ALWAYS, false, true, 0, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, 0, ""},
  };
  for (const Case& k : cases) {
    std::string path = Path("f.txt");
    // Each row starts without the file; removing one that is absent is no error here.
    std::filesystem::remove(path);
    if (k.exists) WriteText(path, "old");
    // An arbitrary value that no row expects. Rows with error 0 pass only if the open itself
    // resets the last error.
    SetLastError(12345);
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, 0, k.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, k.opens) << k.disposition << " " << k.exists;
    EXPECT_EQ(GetLastError(), k.error) << k.disposition << " " << k.exists;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    EXPECT_EQ(std::filesystem::exists(path), k.content_after != nullptr);
    if (k.content_after) {
      EXPECT_EQ(ReadText(path), k.content_after) << k.disposition << " " << k.exists;
    }
  }
  SetLastError(0);
  // A missing folder on the way gives ERROR_PATH_NOT_FOUND, unlike the missing file in the table,
  // which gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(Open(Path("no/such/folder.txt"), GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // 9 lies outside the dispositions, which run from CREATE_NEW, 1, to TRUNCATE_EXISTING, 5.
  EXPECT_EQ(Open(Path("x"), GENERIC_READ, 0, 9), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Open(Path("x"), GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);  // needs write access
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A FIFO, a socket or a device is refused at once, for reading and writing, where an open would
// wait for a writer (or a reader) for ever.
TEST_F(FilesTest, WhatIsNoFileOrFolderIsRefusedWithoutWaiting) {
  const std::string fifo = Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A plain open of /dev/null would succeed at once, so its refusal shows that the kind of file
  // decides, not the risk of waiting.
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    for (DWORD access : {GENERIC_READ, GENERIC_WRITE}) {
      for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS}) {
        HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE) << path << " " << access << " " << disposition;
        EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << path;
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
      }
    }
  }
}

TEST_F(FilesTest, ReadsWritesAndMovesThePointer) {
  HANDLE file = Open(Path("data.bin"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_BEGIN), 3u);
  char buffer[8] = {};
  ASSERT_TRUE(ReadFile(file, buffer, 4, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "3456");
  // The end is 10, so -2 gives 8 and the next call gives 9. Moving back 20 from there would give
  // -11, which is refused.
  EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 8u);
  EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_CURRENT), 9u);
  EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  SetFilePointer(file, 0, nullptr, FILE_END);
  ASSERT_TRUE(ReadFile(file, buffer, 4, &done, nullptr));  // at the end: success with nothing read
  EXPECT_EQ(done, 0u);

  // Past 4 GB with the high part: the file grows sparse; sizes agree with stat.
  LONG high = 1;
  // The target is high * 2^32 + low, here 4294967296 + 16. The low half is returned and the high
  // half comes back through the pointer. A low half can equal INVALID_SET_FILE_POINTER, so callers
  // using the high part need last error 0 to tell success.
  EXPECT_EQ(SetFilePointer(file, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(GetLastError(), 0u);
  // The size follows the pointer, which stands past the end, so the file grows without a byte
  // being written.
  ASSERT_TRUE(SetEndOfFile(file));
  DWORD size_high = 0;
  EXPECT_EQ(GetFileSize(file, &size_high), 16u);
  EXPECT_EQ(size_high, 1u);
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  struct stat st;
  ASSERT_EQ(stat(Path("data.bin").c_str(), &st), 0);
  EXPECT_EQ(size.QuadPart, st.st_size);
  EXPECT_EQ(size.QuadPart, (1ll << 32) + 16);

  // A positioned read through OVERLAPPED.
  OVERLAPPED at{};
  // The offset in the structure decides where to read. The file pointer is still beyond 4 GB,
  // where a read would find nothing.
  at.Offset = 5;
  ASSERT_TRUE(ReadFile(file, buffer, 3, &done, &at));
  EXPECT_EQ(std::string(buffer, done), "567");
  EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FilesTest, AccessRightsOfTheHandleAreKept) {
  WriteText(Path("r.txt"), "abc");
  HANDLE reader = Open(Path("r.txt"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  DWORD done = 0;
  // The rights asked for at the open bind the handle, whatever the file's own permissions allow.
  EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(reader);
  HANDLE writer = Open(Path("r.txt"), GENERIC_WRITE, 0, OPEN_EXISTING);
  char c;
  EXPECT_FALSE(ReadFile(writer, &c, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(writer);

  // The read-only attribute refuses writing, deleting and replacing, even to root.
  ASSERT_EQ(chmod(Path("r.txt").c_str(), 0444), 0);
  EXPECT_EQ(GetFileAttributesA(Path("r.txt").c_str()) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  // For root the permission bits alone would let this open through, so the refusal has to come
  // from the attribute.
  EXPECT_EQ(Open(Path("r.txt"), GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileA(Path("r.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Setting the normal attribute takes read-only away, which is what lets the deletion below
  // succeed.
  ASSERT_TRUE(SetFileAttributesA(Path("r.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA(Path("r.txt").c_str()));
}

// The check runs both ways: the second open's access must be shared by the first, and the first's
// access by the second. In the row {W, 0, R, SR | SW} the second would tolerate the writer, but
// the first shares nothing, so the second open fails.
TEST_F(FilesTest, ShareModesRefuseConflictingOpens) {
  WriteText(Path("s.txt"), "abc");
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  struct Case {
    DWORD access1, share1, access2, share2;
    bool second_opens;
  } cases[] = {
      {R, SR, R, SR, true},
      {R, SR, W, SR | SW, false},        // the first open does not share writing
      {R, SR | SW, W, SR | SW, true},
      {W, 0, R, SR | SW, false},
      {R, SR, R, 0, false},              // the second would deny the first's reading
      {R, SR | SW, R | W, SR, true},     // denying writing is fine while the first only reads
      {0, 0, R, SR, true},               // an open without data access conflicts with nothing
  };
  for (const Case& k : cases) {
    HANDLE first = Open(Path("s.txt"), k.access1, k.share1, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = Open(Path("s.txt"), k.access2, k.share2, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, k.second_opens) << k.access1 << "/" << k.share1 << " then " << k.access2
                                                              << "/" << k.share2;
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    } else {
      CloseHandle(second);
    }
    // Closing ends the handle's claim on the file; left open, it would take part in the checks of
    // the next row.
    CloseHandle(first);
  }
  // Deleting needs the open handles to share deletion; a violation leaves the file alone.
  HANDLE open = Open(Path("s.txt"), R, SR, OPEN_EXISTING);
  EXPECT_FALSE(DeleteFileA(Path("s.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // A move takes the old name away, so it needs the same sharing as a deletion.
  EXPECT_FALSE(MoveFileA(Path("s.txt").c_str(), Path("t.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(open);
  open = Open(Path("s.txt"), R, SR | FILE_SHARE_DELETE, OPEN_EXISTING);
  // With deletion shared, the file can be deleted while the handle is still open, and that handle
  // is closed afterwards as usual.
  EXPECT_TRUE(DeleteFileA(Path("s.txt").c_str()));
  CloseHandle(open);
}

TEST_F(FilesTest, DeleteOnCloseAndHandleMisuse) {
  HANDLE file = Open(Path("temp.bin"), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The name stays visible while the handle is open; only closing removes it.
  EXPECT_TRUE(std::filesystem::exists(Path("temp.bin")));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_FALSE(std::filesystem::exists(Path("temp.bin")));

  EXPECT_FALSE(CloseHandle(file));  // closed already
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  char c;
  // Starts at 7 so that the 0 below proves a failed read clears the count.
  DWORD done = 7;
  EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x12345), &c, 1, &done, nullptr));
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));

  WriteText(Path("a.txt"), "a");
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(Path("*.txt").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The refusal must also leave the search intact, because FindClose on it has to succeed further
  // down.
  EXPECT_FALSE(CloseHandle(search));  // searches end with FindClose only
  HANDLE plain = Open(Path("a.txt"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(FindClose(plain));
  EXPECT_TRUE(FindClose(search));
  EXPECT_TRUE(CloseHandle(plain));

  // A folder opens only with backup semantics, and then only for information.
  EXPECT_EQ(Open(tmp_.path(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Access 0 asks for neither reading nor writing, which is enough to query attributes.
  HANDLE folder = Open(tmp_.path(), 0, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(folder, &info));
  EXPECT_EQ(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(folder);
}

TEST_F(FilesTest, FileInformationAgreesWithOtherTools) {
  WriteText(Path("info.dgn"), std::string(1234, 'x'));
  // touch sets a known time, given in UTC so that the local time zone has no influence.
  CommandResult touch = RunCommand({"touch", "-d", "2001-02-03 04:05:06 UTC", Path("info.dgn")});
  ASSERT_EQ(touch.status, 0) << touch.err;
  // A hard link is a second name for the same file, hence the link count of 2 below.
  CommandResult ln = RunCommand({"ln", Path("info.dgn"), Path("link.dgn")});
  ASSERT_EQ(ln.status, 0) << ln.err;
  HANDLE file = Open(Path("info.dgn"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info{};
  ASSERT_TRUE(GetFileInformationByHandle(file, &info));
  // 2001-02-03 04:05:06 UTC is Unix second 981173106.
  uint64_t expected = (981173106ull + 11644473600ull) * 10000000ull;
  // A FILETIME counts units of 100 ns from 1601, and 11644473600 seconds lie between 1601 and
  // 1970. The sum is 12625646706 seconds, times ten million units, compared as two halves of 32
  // bits.
  EXPECT_EQ(info.ftLastWriteTime.dwHighDateTime, static_cast<DWORD>(expected >> 32));
  EXPECT_EQ(info.ftLastWriteTime.dwLowDateTime, static_cast<DWORD>(expected));
  EXPECT_EQ(info.nFileSizeLow, 1234u);
  EXPECT_EQ(info.nFileSizeHigh, 0u);
  EXPECT_EQ(info.nNumberOfLinks, 2u);
  std::string inode = RunCommand({"stat", "-c", "%i", Path("info.dgn")}).out;
  // The file index is the inode number split into halves. stoull stops at the newline that stat
  // prints.
  EXPECT_EQ((static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow), std::stoull(inode));
  EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  FILETIME write;
  // Null pointers leave out the two times that are not wanted.
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &write));
  EXPECT_EQ(CompareFileTime(&write, &info.ftLastWriteTime), 0);
  CloseHandle(file);

  WriteText(Path(".hidden"), "");
  // A leading dot in the name is reported as the hidden attribute.
  EXPECT_EQ(GetFileAttributesA(Path(".hidden").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(GetFileAttributesA(tmp_.path().c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA(Path("missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Here the folder itself is missing, which gives a different error from a missing name in an
  // existing folder.
  EXPECT_EQ(GetFileAttributesA(Path("missing/x").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"/"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FilesTest, WindowsPathsReachTheFileWhateverTheCase) {
  std::filesystem::create_directories(Path("Sub"));
  WriteText(Path("Sub/File.TXT"), "content");
  // The variable ties drive Q to the temporary folder. No variable is set here for R, so that
  // drive has no root below.
  ScopedEnv drive("LUMEN_DRIVE_Q", tmp_.path().c_str());
  HANDLE file = CreateFileA("q:\\SUB\\file.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(file), "content");
  CloseHandle(file);
  // The folder is found as Sub in spite of the case, while the new file keeps the spelling it was
  // given.
  file = CreateFileW(u"Q:\\sub\\New.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(std::filesystem::exists(Path("Sub/New.txt")));
  EXPECT_EQ(CreateFileA("R:\\x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetDriveTypeA("Q:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("R:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeA("\\\\server\\share\\"), DRIVE_REMOTE);
  char short_path[MAX_PATH];
  // A result that fits returns its length without the NUL, 6 for q:\sub. With room for only 3, the
  // call returns the size needed including the NUL, 7.
  EXPECT_EQ(GetShortPathNameA("q:\\sub", short_path, MAX_PATH), 6u);
  EXPECT_STREQ(short_path, "q:\\sub");
  EXPECT_EQ(GetShortPathNameA("q:\\sub", short_path, 3), 7u);
  EXPECT_EQ(GetShortPathNameA("q:\\nothing\\x", short_path, MAX_PATH), 0u);  // a folder that does not exist
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesTest, FindListsMatchesInNtfsOrder) {
  // The names mix cases, a letter outside ASCII and x.kvslx, which must not match *.kvsl because
  // the pattern has to cover the whole name.
  for (const char* name : {"b.kvsl", "A.KVSL", "c.txt", "Ä.kvsl", "x.kvslx"}) WriteText(Path(name), "12345");
  std::filesystem::create_directories(Path("Sub"));
  // Collects names in the order the search delivers them; the result is empty if the search cannot
  // start.
  auto list = [&](const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first match, so it is stored before asking for the
    // next.
    do names.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    // Running out of matches is the expected end. It is checked before FindClose, which could
    // change the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(search);
    return names;
  };
  EXPECT_EQ(list(tmp_.path() + "\\*.kvsl"), (std::vector<std::string>{"A.KVSL", "b.kvsl", "Ä.kvsl"}));
  EXPECT_EQ(list(tmp_.path() + "/B.*"), (std::vector<std::string>{"b.kvsl"}));
  // "*" lists what `ls -a` lists.
  std::vector<std::string> all = list(tmp_.path() + "/*");
  std::set<std::string> ls;
  std::string listing = RunCommand({"ls", "-a", tmp_.path()}).out;
  // Cuts the output at each newline; ls ends its last name with one, so no name is missed.
  for (size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
    ls.insert(listing.substr(start, end - start));
  }
  // Compared as sets, since ls sorts by its own rules. Both sides contain the entries "." and
  // "..".
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), ls);

  WIN32_FIND_DATAW wide;
  HANDLE search = FindFirstFileW(u"/nonexistent-folder-for-lumen/*", &wide);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  std::u16string pattern = u"*.txt";
  std::string folder = tmp_.path() + "/";
  // Widens byte by byte, which is correct only as long as the temporary path is plain ASCII.
  std::u16string wide_pattern(folder.begin(), folder.end());
  search = FindFirstFileW((wide_pattern + u"Su?").c_str(), &wide);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(wide.cFileName), u"Sub");
  EXPECT_EQ(wide.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(search);
  WIN32_FIND_DATAA data;
  // Without a wildcard the search looks up a single name, again regardless of case, and reports
  // its size.
  search = FindFirstFileA((tmp_.path() + "/c.TXT").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  FindClose(search);
  // The folder exists but nothing matches, so the error concerns the file and not the path.
  EXPECT_EQ(FindFirstFileA((tmp_.path() + "/*.none").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The size is tested first because indexing an empty list would be invalid.
  EXPECT_EQ(list("/*").size() > 0 && list("/*")[0] != ".", true);  // a drive root has no "." and ".."
}

TEST_F(FilesTest, CopyMoveDeleteAndFolders) {
  WriteText(Path("src.txt"), "source");
  // A time far in the past cannot be mistaken for the moment of copying when the copy's time is
  // compared.
  RunCommand({"touch", "-d", "1999-12-31 23:59:58 UTC", Path("src.txt")});
  WriteText(Path("dst.txt"), "old");

  // TRUE asks to fail if the destination exists, and the old content must survive the refusal.
  EXPECT_FALSE(CopyFileA(Path("src.txt").c_str(), Path("dst.txt").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadText(Path("dst.txt")), "old");
  EXPECT_TRUE(CopyFileA(Path("src.txt").c_str(), Path("dst.txt").c_str(), FALSE));
  EXPECT_EQ(ReadText(Path("dst.txt")), "source");
  EXPECT_EQ(RunCommand({"stat", "-c", "%Y", Path("dst.txt")}).out, "946684798\n");  // the last-write time goes along
  EXPECT_FALSE(CopyFileA(Path("missing").c_str(), Path("x").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Opening the destination for truncation would empty the source, so the call has to notice that
  // both are one file.
  EXPECT_FALSE(CopyFileA(Path("src.txt").c_str(), Path("src.txt").c_str(), FALSE));  // onto itself
  EXPECT_EQ(ReadText(Path("src.txt")), "source");

  // A plain move never replaces; only the flag in the next call permits it.
  EXPECT_FALSE(MoveFileA(Path("src.txt").c_str(), Path("dst.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExA(Path("src.txt").c_str(), Path("dst.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(std::filesystem::exists(Path("src.txt")));
  // A lookup that ignores case finds the file itself under the new name, and that must not count
  // as an existing destination.
  EXPECT_TRUE(MoveFileA(Path("dst.txt").c_str(), Path("DST.TXT").c_str()));  // a change of case only
  EXPECT_EQ(RunCommand({"ls", tmp_.path()}).out, "DST.TXT\n");
  EXPECT_TRUE(MoveFileW(u"/nonexistent-lumen-a", u"/nonexistent-lumen-b") == FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_TRUE(CreateDirectoryA(Path("dir").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(Path("dir").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last folder of a path is created; missing parents are an error.
  EXPECT_FALSE(CreateDirectoryA(Path("a/b/c").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  WriteText(Path("dir/f"), "");
  EXPECT_FALSE(RemoveDirectoryA(Path("dir").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // The wrong kind of entry is refused each way: a file here with ERROR_DIRECTORY, a folder in
  // DeleteFileA with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(RemoveDirectoryA(Path("dir/f").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(DeleteFileA(Path("dir").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFileA(Path("dir/f").c_str()));
  EXPECT_TRUE(RemoveDirectoryA(Path("dir").c_str()));
  // The folder is gone as well by now, so the path is reported missing, not the file.
  EXPECT_FALSE(DeleteFileA(Path("dir/f").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesTest, ARuntimeFolderOfOurOwnIsNamedOnlyWhenNoneIsSet) {
  // The runtime folder is made below TMPDIR, so pointing it at the test's folder keeps the real
  // one untouched.
  ScopedEnv tmpdir("TMPDIR", tmp_.path().c_str());
  const std::string folder = tmp_.path() + "/runtime-" + std::to_string(geteuid());
  {
    // A value already set stays as it is; the test does not create the folder it names.
    ScopedEnv session("XDG_RUNTIME_DIR", "/run/user/elsewhere");
    EnsureRuntimeFolder();
    EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), "/run/user/elsewhere");
  }
  {
    // A null value removes the variable for the scope.
    ScopedEnv none("XDG_RUNTIME_DIR", nullptr);
    EnsureRuntimeFolder();
    ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), folder);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits, so the mode must be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  {
    // A folder others may enter is not taken.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    // The folder from the block above still exists, now with mode 0755. It is not repaired or
    // replaced by another: the variable stays unset.
    ScopedEnv none("XDG_RUNTIME_DIR", nullptr);
    EnsureRuntimeFolder();
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
  }
}

TEST_F(FilesTest, TemporaryPathAndNames) {
  ScopedEnv tmpdir("TMPDIR", tmp_.path().c_str());
  char buffer[MAX_PATH];
  std::string expected = tmp_.path() + "/";
  // On success the length excludes the NUL and includes the closing slash.
  EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), expected.size());
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_EQ(GetTempPathA(3, buffer), expected.size() + 1);  // the size needed, with the NUL
  {
    ScopedEnv unset("TMPDIR", nullptr);
    EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), 5u);
    EXPECT_STREQ(buffer, "/tmp/");
  }

  // <folder>/kvc<8 upper-case hex digits>.tmp
  auto has_form = [&](const std::string& name) {
    // The 15 characters after the folder are 3 of prefix, 8 digits and 4 of ".tmp".
    if (name.size() != expected.size() + 15 || name.rfind(expected + "kvc", 0) != 0) return false;
    if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    std::string digits = name.substr(expected.size() + 3, 8);
    return digits.find_first_not_of("0123456789ABCDEF") == std::string::npos;
  };
  std::set<std::string> names;
  std::vector<UINT> numbers;
  for (int i = 0; i < 40; ++i) {
    char name[MAX_PATH];
    // Number 0 lets the call choose one and create the empty file, which reserves the name.
    UINT number = GetTempFileNameA(expected.c_str(), "kvcXYZ", 0, name);  // only 3 prefix characters count
    ASSERT_NE(number, 0u);
    EXPECT_TRUE(has_form(name)) << name;
    struct stat st;
    ASSERT_EQ(stat(name, &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // no other user may read or replace it
    names.insert(name);
    numbers.push_back(number);
  }
  // The files are not deleted between calls, so each new name has to avoid all the earlier ones.
  EXPECT_EQ(names.size(), 40u);
  int sequential = 0;
  for (size_t i = 1; i < numbers.size(); ++i) sequential += numbers[i] == numbers[i - 1] + 1;
  EXPECT_EQ(sequential, 0);  // numbers are not counted up, so they cannot be guessed

  char name[MAX_PATH];
  // The name uses only the low 16 bits, 0x1A2B, written as four digits, while the return value is
  // the full number. No file is created.
  EXPECT_EQ(GetTempFileNameA(tmp_.path().c_str(), "kvv", 0x51A2B, name), 0x51A2Bu);  // a given number: name only
  EXPECT_EQ(std::string(name), expected + "kvv1A2B.tmp");
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(GetTempFileNameA(Path("missing").c_str(), "kvc", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // 300 characters alone exceed MAX_PATH, which is 260, so no name can fit the buffer.
  EXPECT_EQ(GetTempFileNameA((tmp_.path() + "/" + std::string(300, 'x')).c_str(), "kvc", 0, name), 0u);
  WCHAR wide[MAX_PATH];
  std::u16string wide_folder(expected.begin(), expected.end());
  ASSERT_NE(GetTempFileNameW(wide_folder.c_str(), u"red", 0, wide), 0u);
  EXPECT_EQ(std::u16string(wide).substr(0, wide_folder.size() + 3), wide_folder + u"red");

  // Unlike the names above, this creates a folder, open to its owner only; an empty string means
  // failure.
  std::string folder = CreateTempFolder("kvv");
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.rfind(expected + "kvv", 0), 0u);
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The first folder still exists, so a second call with the same prefix has to find another name.
  EXPECT_NE(CreateTempFolder("kvv"), folder);
}

}  // namespace
}  // namespace lumen
