#include "control/output/tests/kvsl_writer.h"

#include <zlib.h>

#include <cstring>

#include "com/unknown.h"
#include "gdi/metafile.h"
#include "kernel/little_endian.h"
#include "kernel/unicode.h"
#include "storage/storage.h"

namespace lumen::control {
namespace {

namespace le = lumen::little_endian;
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

bool Put(IStorage* storage, const std::string& name, const std::string& bytes) {
  ComPtr<IStream> stream;
  if (FAILED(storage->CreateStream(Utf8ToUtf16(name).c_str(), kCreate, 0, 0, stream.put()))) return false;
  ULONG written = 0;
  return SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) && written == bytes.size();
}

void U32(std::string* out, uint32_t value) {
  uint8_t b[4];
  le::PutU32(b, value);
  out->append(reinterpret_cast<const char*>(b), 4);
}

std::string SymbolStream(const KvslSymbol& s) {
  std::string out;
  U32(&out, s.flags);
  U32(&out, s.announced_preview_packed.value_or(static_cast<uint32_t>(s.preview.size())));
  U32(&out, s.preview_size);
  U32(&out, s.announced_drawing_packed.value_or(static_cast<uint32_t>(s.drawing.size())));
  U32(&out, s.drawing_size);
  out += s.preview;
  const std::pair<uint32_t, const std::string*> texts[] = {{8, &s.name}, {1, &s.text1}, {2, &s.text2}, {4, &s.text3}};
  for (const auto& [flag, text] : texts) {
    if (!(s.flags & flag) || (flag == 8 && !s.raw_tail.empty())) continue;
    U32(&out, static_cast<uint32_t>(text->size()));
    out += *text;
  }
  out.append(s.raw_tail.begin(), s.raw_tail.end());
  return out;
}

}  // namespace

bool WriteKvsl(const std::string& path, const KvslLibrary& library) {
  ComPtr<IStorage> root, symbols, data;
  if (FAILED(StgCreateDocfile(Utf8ToUtf16(path).c_str(), kCreate, 0, root.put()))) return false;
  if (FAILED(root->CreateStorage(u"Symbol Library", kCreate, 0, 0, symbols.put()))) return false;
  if (FAILED(root->CreateStorage(u"Symbol Data", kCreate, 0, 0, data.put()))) return false;
  std::string header(340, '\0');
  le::PutU32(reinterpret_cast<uint8_t*>(&header[0]), 1);
  std::memcpy(&header[8], library.name.data(), std::min<size_t>(library.name.size(), 199));
  std::memcpy(&header[208], library.description.data(), std::min<size_t>(library.description.size(), 127));
  le::PutU32(reinterpret_cast<uint8_t*>(&header[336]), 1);
  if (!Put(symbols.get(), "Symlib Header", header)) return false;
  for (const KvslSymbol& s : library.symbols) {
    if (!Put(symbols.get(), s.key, SymbolStream(s))) return false;
    if (!Put(data.get(), s.key, std::string(s.drawing.begin(), s.drawing.end()))) return false;
  }
  symbols.Reset();
  data.Reset();
  return SUCCEEDED(root->Commit(STGC_DEFAULT));
}

std::string PackForTest(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  out.resize(size);
  return out;
}

std::string TestPreviewDib(uint8_t red, uint8_t green, uint8_t blue) {
  std::string dib(40 + 48 * 48 * 3, '\0');
  auto* p = reinterpret_cast<uint8_t*>(dib.data());
  le::PutU32(p, 40);
  le::PutU32(p + 4, 48);
  le::PutU32(p + 8, 48);
  p[12] = 1;
  p[14] = 24;
  le::PutU32(p + 20, 48 * 48 * 3);
  for (size_t i = 40; i < dib.size(); i += 3) p[i] = blue, p[i + 1] = green, p[i + 2] = red;
  return dib;
}

std::string TestDrawingEmf() {
  // The description is two texts, the second one ended by two zero bytes.
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, "Lumen tests\0test symbol\0");
  Rectangle(dc, 0, 0, 100, 100);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  std::string bytes(GetEnhMetaFileBits(metafile, 0, nullptr), '\0');
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
  DeleteEnhMetaFile(metafile);
  return bytes;
}

KvslSymbol TestSymbol(const std::string& key, uint8_t red, uint8_t green, uint8_t blue) {
  KvslSymbol s;
  s.key = key;
  const std::string dib = TestPreviewDib(red, green, blue);
  s.preview = PackForTest(dib);
  s.preview_size = static_cast<uint32_t>(dib.size());
  static const std::string drawing = TestDrawingEmf();
  const std::string packed = PackForTest(drawing);
  s.drawing.assign(packed.begin(), packed.end());
  s.drawing_size = static_cast<uint32_t>(drawing.size());
  return s;
}

}  // namespace lumen::control
