#include "msg_reader.h"

#include <cstdio>
#include <ctime>

#include "com/unknown.h"
#include "kernel/code_pages.h"
#include "kernel/little_endian.h"
#include "kernel/unicode.h"

namespace lumen::stellent {
namespace {

// Property streams larger than this are cut: a body of 16 MiB is more than a page viewer shows.
constexpr ULONG kMaxStreamBytes = 16u << 20;
constexpr uint16_t kSubject = 0x0037, kClientSubmitTime = 0x0039, kSenderName = 0x0C1A, kDisplayTo = 0x0E04,
                   kDisplayCc = 0x0E03, kBody = 0x1000, kSenderEmail = 0x0C1F, kCodePage = 0x3FFD;

bool ReadStream(IStorage* storage, const std::u16string& name, std::string* bytes) {
  ComPtr<IStream> stream;
  if (FAILED(storage->OpenStream(reinterpret_cast<const OLECHAR*>(name.c_str()), nullptr,
                                 STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.put())) ||
      !stream)
    return false;
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
  const ULONG size = stat.cbSize.QuadPart > kMaxStreamBytes ? kMaxStreamBytes : ULONG(stat.cbSize.QuadPart);
  bytes->assign(size, '\0');
  ULONG read = 0;
  if (size && FAILED(stream->Read(bytes->data(), size, &read))) return false;
  bytes->resize(read);
  return true;
}

std::u16string StreamName(uint16_t id, uint16_t type) {
  char name[32];
  std::snprintf(name, sizeof name, "__substg1.0_%04X%04X", id, type);
  return Utf8ToUtf16(name);
}

// A string property, Unicode (001F) or in the message's code page (001E); empty when absent.
std::u16string StringProperty(IStorage* storage, uint16_t id, UINT codePage, bool* found = nullptr) {
  std::string bytes;
  if (ReadStream(storage, StreamName(id, 0x001F), &bytes)) {
    if (found) *found = true;
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
  }
  if (ReadStream(storage, StreamName(id, 0x001E), &bytes)) {
    if (found) *found = true;
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return MultiByteToUtf16(codePage, bytes);
  }
  return {};
}

// The fixed-size properties of the message (its 32-byte header, then 16 bytes a property): the value
// of a property by id.
bool FixedProperty(const std::string& table, uint16_t id, uint64_t* value) {
  for (size_t at = 32; at + 16 <= table.size(); at += 16) {
    const auto* p = reinterpret_cast<const uint8_t*>(table.data() + at);
    const uint32_t tag = little_endian::U32(p);
    if ((tag >> 16) != id) continue;
    *value = little_endian::U64(p + 8);
    return true;
  }
  return false;
}

std::u16string FormatTime(uint64_t filetime) {
  // FILETIME counts 100 ns steps from 1601; the time is shown in UTC, as the file holds it.
  const int64_t seconds = int64_t(filetime / 10000000) - 11644473600LL;
  time_t t = static_cast<time_t>(seconds);
  tm utc{};
  if (!gmtime_r(&t, &utc)) return {};
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return Utf8ToUtf16(text);
}

// Elements of a storage looked at when telling a message by its streams.
constexpr int kMaxElementsLooked = 4096;

}  // namespace

bool IsMailMessage(IStorage* storage) {
  if (!storage) return false;
  ComPtr<IStream> table;
  if (FAILED(storage->OpenStream(reinterpret_cast<const OLECHAR*>(u"__properties_version1.0"), nullptr,
                                 STGM_READ | STGM_SHARE_EXCLUSIVE, 0, table.put())) ||
      !table)
    return false;
  ComPtr<IEnumSTATSTG> elements;
  if (FAILED(storage->EnumElements(0, nullptr, 0, elements.put())) || !elements) return false;
  bool property = false;
  STATSTG stat{};
  for (int i = 0; i < kMaxElementsLooked && !property && elements->Next(1, &stat, nullptr) == S_OK; ++i) {
    if (stat.pwcsName) {
      const std::u16string_view name(reinterpret_cast<const char16_t*>(stat.pwcsName));
      property = stat.type == STGTY_STREAM && name.starts_with(u"__substg1.0_");
      CoTaskMemFree(stat.pwcsName);
    }
  }
  return property;
}

bool ReadMailMessage(IStorage* storage, MailMessage* message, std::string* error) {
  std::string table;
  const bool haveTable = ReadStream(storage, u"__properties_version1.0", &table);
  UINT codePage = 1252;
  uint64_t value = 0;
  if (haveTable && FixedProperty(table, kCodePage, &value) && value > 0 && value < 65536 &&
      IsValidCodePage(static_cast<UINT>(value)))
    codePage = static_cast<UINT>(value);
  bool found = false;
  message->subject = StringProperty(storage, kSubject, codePage, &found);
  message->from = StringProperty(storage, kSenderName, codePage, &found);
  if (message->from.empty()) message->from = StringProperty(storage, kSenderEmail, codePage, &found);
  message->to = StringProperty(storage, kDisplayTo, codePage, &found);
  message->cc = StringProperty(storage, kDisplayCc, codePage, &found);
  message->body = StringProperty(storage, kBody, codePage, &found);
  if (haveTable && FixedProperty(table, kClientSubmitTime, &value)) message->sentTime = value;
  if (!found && !haveTable) {
    *error = "The file holds no mail message.";
    return false;
  }
  return true;
}

void MessageToDocument(const MailMessage& m, TextDocument* document) {
  TextStyle label;
  label.family = FontFamily::Sans;
  label.size = 10;
  label.bold = true;
  TextStyle text = label;
  text.bold = false;
  auto header = [&](std::u16string_view name, const std::u16string& value) {
    if (value.empty()) return;
    document->NewParagraph();
    document->Append(name, label);
    document->Append(value, text);
  };
  header(u"From:\t", m.from);
  if (m.sentTime) header(u"Sent:\t", FormatTime(m.sentTime));
  header(u"To:\t", m.to);
  header(u"Cc:\t", m.cc);
  header(u"Subject:\t", m.subject);
  document->NewParagraph();
  size_t start = 0;
  const std::u16string& body = m.body;
  while (start <= body.size()) {
    size_t end = body.find(u'\n', start);
    if (end == std::u16string::npos) end = body.size();
    std::u16string line = body.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (end == body.size() && line.empty()) break;
    document->NewParagraph();
    document->Append(line, text);
    start = end + 1;
  }
}

HRESULT ReadMailMessageFile(const std::string& path, TextDocument* document, std::string* error) {
  ComPtr<IStorage> storage;
  const std::u16string name = Utf8ToUtf16(path);
  if (FAILED(StgOpenStorage(reinterpret_cast<const OLECHAR*>(name.c_str()), nullptr,
                            STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, storage.put())) ||
      !storage) {
    *error = "The file is not an Outlook message (no compound file).";
    return E_FAIL;
  }
  MailMessage message;
  if (!ReadMailMessage(storage.get(), &message, error)) return E_FAIL;
  MessageToDocument(message, document);
  return S_OK;
}

}  // namespace lumen::stellent
