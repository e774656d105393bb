// The XML start-up configuration a host names in XmlUrl: markup layers, the markup user's identity
// and rights, the document to show with its overlays, and the markup files to load with it. The
// rights it sets are hints for the user interface only; the server checks what matters.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "kernel/wintypes.h"
#include "net/wininet.h"

namespace lumen::control {

class CControlState;

// The source of a configuration text: a local file or an http/https address, read through a buffer
// of 2048 bytes. A web address is read whatever status the server answers.
class CXmlConfigReader {
 public:
  static constexpr size_t kBufferBytes = 2048;

  CXmlConfigReader();
  // Closes what is still open.
  ~CXmlConfigReader();
  CXmlConfigReader(const CXmlConfigReader&) = delete;
  CXmlConfigReader& operator=(const CXmlConfigReader&) = delete;

  // 1 when the location was opened.
  int Open(std::string_view location);
  // 1 when at least one byte was read; otherwise the end flag is set.
  int Read(void* buffer, DWORD count, DWORD* read);
  // The next byte; check AtEnd() before using it.
  BYTE ReadByte();
  void Close();
  bool AtEnd() const { return end_ != 0; }
  bool IsWeb() const { return web_ != 0; }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  int web_ = 0;
  HINTERNET session_ = nullptr;
  HINTERNET url_ = nullptr;
  size_t position_ = 0;
  size_t count_ = 0;
  BYTE buffer_[kBufferBytes] = {};
  int end_ = 0;
};

// Replaces every "&amp;" and then every "&Amp;" in the text by "&".
void ReplaceAmpEntities(std::string* text);

// The colour rule: "#RRGGBB" gives the COLORREF of red, green and blue; any other value is read as a
// hexadecimal number as it stands (an optional "0x"; nothing readable gives 0).
COLORREF ParseConfigColor(std::string_view value);
// The flag rule: 0 for "FALSE" in any case, 1 for every other value.
int ParseConfigFlag(std::string_view value);

// Configurations larger than this are refused as unreadable.
inline constexpr size_t kMaxXmlConfigurationBytes = 4u << 20;

// Reads the configuration at `location` into the state, starting from a reset of the document,
// overlay and markup lists. `set_layer_count` is the control's MarkupLayers setter (it limits the
// count and gives newly used records their defaults). A location that cannot be read, or a text
// that does not parse, leaves the state as the reset made it.
void ReadXmlConfiguration(CControlState& state, std::string_view location,
                          const std::function<void(int)>& set_layer_count);
// The same reset and reading for a text already in memory.
void ApplyXmlConfiguration(CControlState& state, std::string_view text,
                           const std::function<void(int)>& set_layer_count);

}  // namespace lumen::control
