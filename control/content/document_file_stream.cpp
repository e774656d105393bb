// Opening a content stream: the header, the name section, the flag sections, the password check and
// the layouts; and the page replies of a server that delivers documents page by page.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "control/content/document_file.h"
#include "control/content/document_services.h"
#include "control/core/control_state.h"
#include "control/core/crc32.h"
#include "control/core/format_settings.h"
#include "control/core/server_protocol.h"
#include "control/markup/markup_facade.h"
#include "interfaces/engine_types.h"
#include "kernel/code_pages.h"
#include "kernel/little_endian.h"

namespace {

constexpr int32_t kHeaderSize = 48;
constexpr int32_t kLayoutRecordSize = 136;
// Flags of the header: the sections that follow the names, in this order.
constexpr int32_t kFlagDataBlock = 0x01;
constexpr int32_t kFlagSourcePath = 0x02;
constexpr int32_t kFlagPassword = 0x04;
constexpr int32_t kFlagNameSection = 0x08;
constexpr int32_t kFlagEntityTexts = 0x10;
// The most bytes each text of the description may have: the reader's buffers less their terminator.
constexpr int32_t kMaxNameBytes = 127;
constexpr int32_t kMaxPathBytes = 259;
constexpr int32_t kMaxEntityTextBytes = 99;
constexpr int32_t kMaxEntityTexts = 1 << 20;
// A layout with more pages than this is taken as a damaged stream.
constexpr int32_t kMaxLayoutPages = 1 << 20;
constexpr char kDefaultFormatName[] = "Kelvanto Content Format";

using lumen::little_endian::I32;

// The magic: a NUL-terminated text compared without regard to case.
bool HasMagic(const uint8_t* header, const char* magic) {
  size_t n = std::strlen(magic);
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = header[i];
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c != static_cast<uint8_t>(magic[i])) return false;
  }
  return header[n] == 0;
}

// A counted text of the description: its length, then that many bytes, refused beyond `max_bytes`.
bool ReadCountedText(CStreamSource& stream, int32_t max_bytes, std::string* text) {
  int32_t length = 0;
  if (!stream.ReadInt32(length) || length < 0 || length > max_bytes) return false;
  char bytes[kMaxPathBytes + 1] = {};
  if (!stream.Read(bytes, static_cast<size_t>(length))) return false;
  if (text) *text = lumen::MultiByteToUtf8(CP_ACP, std::string_view(bytes, strnlen(bytes, static_cast<size_t>(length))));
  return true;
}

}  // namespace

// What the header and the description of a stream say.
struct CDocumentFile::StreamPrologue {
  int32_t version = 0;
  int32_t flags = 0;
  int32_t doc_type = 0;
  uint32_t size_low = 0;
  uint32_t size_high = 0;
  int32_t layout_count = 0;
  std::string format_name;
  std::string filter_name;
  std::string source_path;
  uint32_t password_crc = 0;
  std::map<int, std::string> entity_texts;
};

int CDocumentFile::ReadStreamPrologue(StreamPrologue* prologue, bool page_reply, bool keep) {
  uint8_t header[kHeaderSize] = {};
  if (!ByteStream.Read(header, sizeof header)) return 0;
  if (!HasMagic(header, page_reply ? "KVCONTENTPAGE" : "KVCONTENTSTREAM")) return 0;
  prologue->version = I32(header + 16);
  prologue->flags = I32(header + 20);
  prologue->doc_type = I32(header + 24);
  prologue->size_low = static_cast<uint32_t>(I32(header + 28));
  prologue->size_high = static_cast<uint32_t>(I32(header + 32));
  const int32_t format_length = I32(header + 36);
  const int32_t filter_length = I32(header + 40);
  prologue->layout_count = I32(header + 44);

  // Names beyond the reader's buffers are outside the format: the stream is refused, never cut.
  char name[kMaxNameBytes + 1] = {};
  if (format_length < 0 || format_length > kMaxNameBytes || !ByteStream.Read(name, size_t(format_length))) return 0;
  prologue->format_name = lumen::MultiByteToUtf8(CP_ACP, std::string_view(name, strnlen(name, size_t(format_length))));
  std::memset(name, 0, sizeof name);
  if (filter_length < 0 || filter_length > kMaxNameBytes || !ByteStream.Read(name, size_t(filter_length))) return 0;
  prologue->filter_name = lumen::MultiByteToUtf8(CP_ACP, std::string_view(name, strnlen(name, size_t(filter_length))));

  const int32_t flags = prologue->flags;
  if (flags & kFlagDataBlock) {
    uint8_t sub_header[20];
    if (!ByteStream.Read(sub_header, sizeof sub_header)) return 0;
    const int32_t stored = I32(sub_header + 12);
    if (stored < 0 || I32(sub_header + 16) < 0 || !ByteStream.MayHold(stored, 1) || !ByteStream.SkipBytes(uint64_t(stored))) return 0;
  }
  if ((flags & kFlagSourcePath) && !ReadCountedText(ByteStream, kMaxPathBytes, keep ? &prologue->source_path : nullptr)) {
    return 0;
  }
  if (flags & kFlagPassword) {
    int32_t crc = 0;
    if (!ByteStream.ReadInt32(crc)) return 0;
    prologue->password_crc = static_cast<uint32_t>(crc);
  }
  if ((flags & kFlagNameSection) && !ReadCountedText(ByteStream, kMaxPathBytes, nullptr)) return 0;
  if (flags & kFlagEntityTexts) {
    int32_t count = 0;
    if (!ByteStream.ReadInt32(count) || count < 0 || count > kMaxEntityTexts || !ByteStream.MayHold(count, 8)) return 0;
    for (int32_t i = 0; i < count; ++i) {
      int32_t id = 0;
      std::string text;
      if (!ByteStream.ReadInt32(id) || !ReadCountedText(ByteStream, kMaxEntityTextBytes, &text)) return 0;
      // A later entry of the same id replaces the earlier one.
      if (keep) prologue->entity_texts[id] = std::move(text);
    }
  }
  return 1;
}

int CDocumentFile::OpenContentStream(HINTERNET session, const std::string& path, const char* form_body,
                                     const std::string& document_key) {
  if (!Owner) return 0;
  if (form_body != nullptr && std::strstr(form_body, "FileExtractStream") != nullptr) ExtractedStream = 1;
  const bool page_reply = Owner->PageStreaming && !ExtractedStream;
  content_stream_ = true;

  ByteStream.Owner = Owner;
  if (!ByteStream.Open(session, path, form_body)) return 0;

  StreamPrologue prologue;
  if (!ReadStreamPrologue(&prologue, page_reply, true)) return 0;
  StreamVersion = prologue.version;
  if (!prologue.source_path.empty()) SourcePath = prologue.source_path;
  PasswordProtected = (prologue.flags & kFlagPassword) ? 1 : 0;
  if (PasswordProtected) {
    PasswordCrc = prologue.password_crc;
    if (!StreamPasswordGiven()) {
      ByteStream.Close();
      return 0;
    }
  }
  TakeStreamPrologue(prologue, path);

  if (!ReadStreamLayouts(prologue.layout_count, page_reply)) return 0;
  if (!TakeFormatSettings()) return 0;
  page_reply_ = page_reply ? 1 : 0;
  // A page reply goes on with the record of page 0 of layout 0.
  stream_layout_ = page_reply ? 0 : -1;
  stream_page_ = page_reply ? 0 : -1;
  OpenMarkupDocument(document_key);
  return 1;
}

bool CDocumentFile::StreamPasswordGiven() {
  // The stored CRC only decides whether the document is shown; the content itself is not protected.
  const lumen::control::DocumentServices& services = lumen::control::GetDocumentServices();
  while (services.ask_password) {
    std::string entered;
    if (!services.ask_password(Owner, &entered)) break;
    std::string bytes = lumen::Utf8ToMultiByte(CP_ACP, entered);
    if (lumen::control::Crc32Update(0, bytes.data(), bytes.size()) == PasswordCrc) return true;
  }
  return false;
}

void CDocumentFile::TakeStreamPrologue(StreamPrologue& prologue, const std::string& path) {
  EntityTexts = std::move(prologue.entity_texts);
  FileSizeLow = prologue.size_low;
  FileSizeHigh = prologue.size_high;
  Path = path;
  FilterName = prologue.filter_name;
  FormatName = prologue.format_name.empty() ? kDefaultFormatName : prologue.format_name;
  DocType = prologue.doc_type;
}

bool CDocumentFile::ReadStreamLayouts(int32_t layout_count, bool page_reply) {
  if (layout_count < 1 || layout_count > kMaxLayouts || !ByteStream.MayHold(layout_count, kLayoutRecordSize)) return false;
  try {
    // The records are added as they are read, so that a count the stream does not hold allocates
    // nothing beyond what arrived.
    Layouts.clear();
    Layouts.reserve(static_cast<size_t>(std::min(layout_count, 64)));
    for (int32_t i = 0; i < layout_count; ++i) {
      uint8_t record[kLayoutRecordSize] = {};
      if (!ByteStream.Read(record, sizeof record)) return false;
      const int32_t pages = I32(record + 132);
      if (pages < 1 || pages > kMaxLayoutPages) return false;
      CLayoutInfo layout;
      const char* name = reinterpret_cast<const char*>(record + 4);
      layout.Name = lumen::MultiByteToUtf8(CP_ACP, std::string_view(name, strnlen(name, 128)));
      if (layout.Name.empty()) layout.Name = "Default";
      layout.PageCount = pages;
      if (!page_reply) {
        if (!ByteStream.MayHold(pages, 4)) return false;
        layout.PagePositions.reserve(static_cast<size_t>(std::min(pages, 4096)));
        for (int32_t p = 0; p < pages; ++p) {
          int32_t position = 0;
          if (!ByteStream.ReadInt32(position)) return false;
          layout.PagePositions.push_back(position);
        }
      }
      Layouts.push_back(std::move(layout));
    }
  } catch (const std::bad_alloc&) {
    Layouts.clear();
    return false;
  }
  LayoutCount = layout_count;
  LayoutName = Layouts[0].Name;
  return true;
}

int CDocumentFile::RequestPage(int layout, int page) {
  stream_layout_ = stream_page_ = -1;
  HINTERNET session = ByteStream.Session();
  std::string body = lumen::control::FileStreamPageBody(layout, page, ServerFileName, false);
  ByteStream.Close();
  if (!ByteStream.Open(session, Path, body.c_str())) return 0;
  StreamPrologue prologue;
  if (!ReadStreamPrologue(&prologue, true, false)) return 0;
  PasswordProtected = (prologue.flags & kFlagPassword) ? 1 : 0;
  // A reply that describes another document cannot carry this one's page.
  if (prologue.layout_count != LayoutCount) return 0;
  if (!ByteStream.SkipBytes(uint64_t(LayoutCount) * kLayoutRecordSize)) return 0;
  stream_layout_ = layout;
  stream_page_ = page;
  return 1;
}
