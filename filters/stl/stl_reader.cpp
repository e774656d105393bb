/*
 * Recognises a stereolithography stream and turns it into calls on a sink. RecogniseStl yields the
 * kind and size that StlReader is built with, and Read rewinds the stream and takes the binary or
 * the ASCII path. Both share buffer_, where the bytes from position_ up to fill_ are still unread:
 * NextRecord takes 50 at a time, NextChar one. A true answer from the sink's Progress is held in
 * abort_ and ends the read with E_ABORT.
 */
#include "stl_reader.h"

#include <locale.h>

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "kernel/little_endian.h"

namespace lumen::stl {
namespace {

using little_endian::F32;
using little_endian::U32;

HRESULT SeekTo(IStream* stream, uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return stream->Seek(to, STREAM_SEEK_SET, nullptr);
}

// Reads until `size` bytes have come or the stream has no more.
HRESULT ReadFully(IStream* stream, uint8_t* into, ULONG size, ULONG* got) {
  *got = 0;
  while (*got < size) {
    ULONG n = 0;
    HRESULT hr = stream->Read(into + *got, size - *got, &n);
    if (FAILED(hr)) return hr;
    // The end of the data is no error here: the result is S_OK with a short count, which the
    // caller has to compare.
    if (n == 0) break;
    *got += n;
  }
  return S_OK;
}

HRESULT StreamSize(IStream* stream, uint64_t* size) {
  STATSTG stat{};
  HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(hr)) return hr;
  if (stat.pwcsName) CoTaskMemFree(stat.pwcsName);
  *size = stat.cbSize.QuadPart;
  return S_OK;
}

locale_t CLocale() {
  // The decimal point must be a dot whatever locale the process runs in; the locale is made once
  // and kept.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return c;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// A vertex line gives 3, endloop gives 0 and a blank line -1, so the vertex loop in ReadAscii ends
// on either of the last two.
int ScanWordAndNumbers(std::string_view line, float values[3]) {
  size_t i = 0;
  while (i < line.size() && IsSpace(line[i])) ++i;
  if (i == line.size()) return -1;
  while (i < line.size() && !IsSpace(line[i])) ++i;
  // strtof_l needs a terminated text; lines are short.
  std::string rest(line.substr(i));
  const char* p = rest.c_str();
  int read = 0;
  for (; read < 3; ++read) {
    char* end = nullptr;
    float v = strtof_l(p, &end, CLocale());
    if (end == p) break;
    values[read] = v;
    p = end;
  }
  return read;
}

HRESULT RecogniseStl(IStream* stream, StlFormat* format) {
  if (!stream || !format) return E_POINTER;
  *format = StlFormat{};
  uint64_t size = 0;
  if (FAILED(StreamSize(stream, &size))) return E_FAIL;
  uint8_t head[200] = {};
  ULONG got = 0;
  if (FAILED(SeekTo(stream, 0)) || FAILED(ReadFully(stream, head, sizeof head, &got))) return E_FAIL;

  // The size decides first, in 64 bits: a 32-bit product wraps and lets a crafted count pass.
  if (size >= 84 && got >= 84) {
    uint64_t count = U32(head + 80);
    // Equality is required: two triangles need 184 bytes, and one byte more sends the file on to
    // the text test.
    if (84 + count * 50 == size) {
      *format = StlFormat{StlKind::Binary, size};
      return S_OK;
    }
  }
  head[199] = 0;
  // The text ends at its first NUL, as a C string does.
  std::string text(reinterpret_cast<const char*>(head), strnlen(reinterpret_cast<const char*>(head), std::min<ULONG>(got, 199)));
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (text.find("SOLID") != std::string::npos && text.find("FACET") != std::string::npos) {
    *format = StlFormat{StlKind::Ascii, size};
    return S_OK;
  }
  return E_FAIL;
}

HRESULT StlReader::Read() {
  position_ = fill_ = 0;
  total_ = 0;
  end_ = abort_ = false;
  if (FAILED(SeekTo(stream_, 0))) return E_FAIL;
  switch (format_.kind) {
    case StlKind::Binary:
      return ReadBinary();
    case StlKind::Ascii:
      return ReadAscii();
    case StlKind::None:
      break;
  }
  return E_FAIL;
}

// The pointer leads into buffer_ and holds until the next call, which may move the bytes. With 30
// bytes left over, they go to the front and the next read appends after them.
const uint8_t* StlReader::NextRecord() {
  if (fill_ - position_ < 50) {
    // Keep the piece of a record a short read left, then fill the buffer up again, so that every
    // record handed out is whole.
    size_t left = fill_ - position_;
    std::memmove(buffer_, buffer_ + position_, left);
    position_ = 0;
    fill_ = left;
    while (fill_ < 50 && !end_) {
      ULONG n = 0;
      if (FAILED(stream_->Read(buffer_ + fill_, static_cast<ULONG>(kReadSize - fill_), &n)) || n == 0) {
        end_ = true;
        break;
      }
      fill_ += n;
    }
    if (fill_ < 50) return nullptr;
  }
  const uint8_t* record = buffer_ + position_;
  position_ += 50;
  return record;
}

HRESULT StlReader::ReadBinary() {
  uint8_t countBytes[4];
  ULONG got = 0;
  if (FAILED(SeekTo(stream_, 80)) || FAILED(ReadFully(stream_, countBytes, 4, &got)) || got != 4) return E_FAIL;
  const uint32_t count = U32(countBytes);
  // The stream may have changed since it was recognised: the count must still fit it.
  uint64_t size = 0;
  // Dividing the size avoids a product, and testing for 84 first keeps the unsigned subtraction
  // from wrapping.
  if (FAILED(StreamSize(stream_, &size)) || size < 84 || count > (size - 84) / 50) return E_FAIL;
  sink_.Expect(count);
  LONG reported = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = NextRecord();
    if (!r) return E_FAIL;
    const float normal[3] = {F32(r), F32(r + 4), F32(r + 8)};
    float vertices[9];
    for (int k = 0; k < 9; ++k) vertices[k] = F32(r + 12 + 4 * k);
    if (HRESULT hr = sink_.Triangle(vertices, normal); FAILED(hr)) return hr;
    if (i % kProgressStep == 0) {
      // Of 3000 triangles, index 1024 gives 34 percent and 2048 gives 68; index 0 gives 0 and is
      // not reported.
      LONG percent = static_cast<LONG>(static_cast<uint64_t>(i) * 100 / count);
      if (percent > reported) {
        reported = percent;
        abort_ = sink_.Progress(percent);
      }
    }
    if (abort_) return E_ABORT;
  }
  return S_OK;
}

int StlReader::NextChar() {
  if (position_ >= fill_) {
    ULONG n = 0;
    if (FAILED(stream_->Read(buffer_, kReadSize, &n)) || n == 0) {
      end_ = true;
      // A zero byte in the file looks the same, so the caller tests end_ and not the value.
      return 0;
    }
    position_ = 0;
    fill_ = n;
    total_ += n;
    // An earlier request to stop stays set, whatever the sink answers this time.
    if (format_.size > 0) abort_ = sink_.Progress(static_cast<LONG>(total_ * 100 / format_.size)) || abort_;
  }
  return buffer_[position_++];
}

void StlReader::ReadLine(std::string* line) {
  line->clear();
  while (line->size() < kMaxLine) {
    int c = NextChar();
    if (end_ || c == '\n') break;
    if (c < 0x20) continue;
    line->push_back(static_cast<char>(c));
  }
}

HRESULT StlReader::ReadAscii() {
  std::string line;
  while (!end_) {
    if (abort_) return E_ABORT;
    ReadLine(&line);
    size_t start = 0;
    while (start < line.size() && IsSpace(line[start])) ++start;
    if (start == line.size() || line[start] == '!' || line[start] == '#' || line[start] == '$') continue;
    size_t wordEnd = start;
    while (wordEnd < line.size() && !IsSpace(line[wordEnd])) ++wordEnd;
    std::string_view word(line.data() + start, wordEnd - start);
    if (word.size() != 5 || strncasecmp(word.data(), "FACET", 5) != 0) continue;
    float normal[3] = {0, 0, 0};
    // Numbers that are absent stay 0; with none of them the sink gets a zero normal.
    ScanWordAndNumbers(std::string_view(line).substr(wordEnd), normal);
    ReadLine(&line);  // the loop opener
    float vertices[9];
    int vertexCount = 0;
    while (true) {
      ReadLine(&line);
      float v[3];
      if (ScanWordAndNumbers(line, v) != 3) break;
      // Vertices fill the three slots in turn, so six in a loop make two triangles with the same
      // normal.
      std::memcpy(vertices + (vertexCount % 3) * 3, v, sizeof v);
      if (++vertexCount % 3 == 0)
        if (HRESULT hr = sink_.Triangle(vertices, normal); FAILED(hr)) return hr;
    }
  }
  // A stop asked for late can meet end_ before the check at the top of the loop, so it is looked
  // at once more.
  return abort_ ? E_ABORT : S_OK;
}

}  // namespace lumen::stl
