// Symbol library files for the tests, written with the system's own compound-file layer: any
// descriptor can be written, also ones that lie about what follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumen::control {

struct KvslSymbol {
  std::string key;
  std::string preview;  // packed
  uint32_t preview_size = 0;
  uint32_t flags = 0;
  std::string name{}, text1{}, text2{}, text3{};
  std::vector<uint8_t> drawing{};  // packed, the stream of "Symbol Data"
  uint32_t drawing_size = 0;
  std::optional<uint32_t> announced_preview_packed{};
  std::optional<uint32_t> announced_drawing_packed{};
  std::vector<uint8_t> raw_tail{};  // bytes after the texts
};

struct KvslLibrary {
  std::string name;
  std::vector<KvslSymbol> symbols{};
  std::string description{};
};

bool WriteKvsl(const std::string& path, const KvslLibrary& library);
// zlib of the bytes.
std::string PackForTest(const std::string& bytes);
// A 48 by 48 24-bit packed DIB of one colour.
std::string TestPreviewDib(uint8_t red, uint8_t green, uint8_t blue);
// The bytes of a small enhanced metafile recorded with the GDI layer.
std::string TestDrawingEmf();
// A symbol with a preview of the colour and the test drawing.
KvslSymbol TestSymbol(const std::string& key, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace lumen::control
