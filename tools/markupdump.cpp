// markupdump FILE
// Prints a binary markup file: its header, then every user block with its elements, one line each:
//   header: name="Kelvanto Software Markup Format" version=30992 per_user=0 users=1 ...
//   user 0: name="anna" saved=2024-05-17 09:30:01 elements=2
//     element 0: type=2/3 alt=0 handle=0x10000001 layer=0 color=#ff0000 width=4 ...
// Colours are #RRGGBB. Elements are shown as stored (no fitting to a page). The last line says how
// the read ended:
//   end: ok   |   end: failed (LastError 5) in user 0: 26 elements listed, 9 read whole; the file ends inside element 10
//   end: cannot open "plan.xcm": no such file
// Exit status: 0 when the whole file was read, 2 when it cannot be opened, is not a markup file or
// is damaged, 1 for bad arguments.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "control/markup/markup_context.h"
#include "kernel/command_usage.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_transport.h"
#include "kernel/paths.h"

namespace {

using namespace lumen::control;

void PrintHeader(const MarkupFileHeader& h) {
  std::printf("header: name=\"%s\" version=%u per_user=%d users=%d direction=%d,%d scale=%g origin=%g,%g "
              "media=%g,%g,%g..%g,%g,%g\n",
              h.Name, h.Version, h.PerUser, h.UserCount, h.DirectionX, h.DirectionY, h.Scale, h.OrigoX, h.OrigoY,
              h.MediaMinX, h.MediaMinY, h.MediaMinZ, h.MediaMaxX, h.MediaMaxY, h.MediaMaxZ);
}

void PrintElement(int index, const CMarkupEntity& e) {
  std::printf("  element %d: type=%d/%d alt=%d handle=0x%08" PRIx32 " layer=%d color=#%02x%02x%02x"
              " width=%g rotation=%d corners=%g,%g..%g,%g points=%zu holes=%d text_bytes=%zu data=%zu"
              " deleted=%d revision=%d flags=0x%" PRIx32,
              index, e.Type, e.SubType, e.Alternative, static_cast<uint32_t>(e.Handle), e.Layer,
              GetRValue(e.Color), GetGValue(e.Color), GetBValue(e.Color), e.Width, e.Rotation, e.Corner1.x, e.Corner1.y, e.Corner2.x,
              e.Corner2.y, e.Points.size(), e.HoleCount(), e.Text.size(), e.Data.size(), e.IsDeleted, e.Revision,
              static_cast<uint32_t>(e.Flags));
  if (!e.Text.empty()) std::printf(" text=\"%.60s\"", e.Text.c_str());
  if (!e.Hyperlink.empty()) std::printf(" link=\"%s\"", e.Hyperlink.c_str());
  if (e.Created.wYear) std::printf(" created=%04u-%02u-%02u by \"%s\"", e.Created.wYear, e.Created.wMonth,
                                   e.Created.wDay, e.CreatedBy.c_str());
  std::printf("\n");
}

// Why a file cannot be opened for reading, in words.
std::string OpenFailure(const std::string& path) {
  const std::string native = lumen::NativePath(path);
  struct stat st;
  if (native.empty()) return "not a usable path";
  if (stat(native.c_str(), &st) != 0) return errno == ENOENT ? "no such file" : std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (access(native.c_str(), R_OK) != 0) return std::strerror(errno);
  return "it cannot be read";
}

// Why a user block stopped: what it listed and read, and where the file gave out.
std::string BlockFailure(const CMarkupFileTransport& stream, const CMarkupUserSet& set, int32_t listed) {
  const bool cut = stream.ReachedEnd();
  if (listed < 0) return cut ? "the user block is cut off by the end of the file" : "the user block is damaged";
  const std::string element = "element " + std::to_string(set.Count + 1);
  return std::to_string(listed) + " elements listed, " + std::to_string(set.Count) + " read whole; " +
         (cut ? "the file ends inside " + element : element + " is damaged");
}

int Dump(const std::string& path) {
  CMarkupContext context(nullptr, nullptr);
  CMarkupFileTransport stream(&context);
  if (!stream.OpenRead(path)) {
    std::printf("end: cannot open \"%s\": %s (LastError %d)\n", path.c_str(), OpenFailure(path).c_str(),
                context.LastError);
    return 2;
  }
  MarkupFileHeader header;
  const MarkupHeaderRead result = ReadMarkupFileHeader(stream, MarkupDocumentGeometry{}, &header);
  if (result != MarkupHeaderRead::kRead) {
    std::printf("end: %s (LastError %d)\n", result == MarkupHeaderRead::kRefused ? "not a markup file" : "failed",
                context.LastError);
    return 2;
  }
  PrintHeader(header);
  for (int32_t user = 0; user < header.UserCount; ++user) {
    CMarkupUserSet set(&context, nullptr, "");
    int32_t listed = -1;
    const int read = ReadMarkupUserSet(stream, header, set, MarkupRecordTarget{}, &listed);
    if (listed < 0) {  // nothing of the block is known: no name, time or count to show
      std::printf("end: failed (LastError %d) in user %d: %s\n", context.LastError, user,
                  BlockFailure(stream, set, listed).c_str());
      return 2;
    }
    std::printf("user %d: name=\"%s\" saved=%04u-%02u-%02u %02u:%02u:%02u elements=%d\n", user, set.Name.c_str(),
                set.Time.wYear, set.Time.wMonth, set.Time.wDay, set.Time.wHour, set.Time.wMinute, set.Time.wSecond,
                set.Count);
    for (int i = 0; i < set.Count; ++i) PrintElement(i, *set.Elements[i]);
    if (!read) {
      std::printf("end: failed (LastError %d) in user %d: %s\n", context.LastError, user,
                  BlockFailure(stream, set, listed).c_str());
      return 2;
    }
  }
  const uint64_t rest = stream.Remaining();
  std::printf("end: ok%s\n", rest != 0 && rest != CMarkupFileTransport::kUnknownSize ? " (bytes after the last user)" : "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: markupdump FILE\n";
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {}, {}, kUsage); answer >= 0) return answer;
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  return Dump(argv[1]);
}
