// Where the font of a number comes from: the loaded font resource (RSC) below 512, SHX shape fonts
// of the SHX folder from 512 to 1023, TrueType faces by name from 1024, and the built-in stroke
// font as the last resort. The three process-wide settings are set before files are opened; each
// file keeps a table of 4096 fonts that fills in order of first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dgn {

class DgnFile;
class DgnFont;
class DgnFontResource;

inline constexpr int32_t kFontSlots = 4096;
inline constexpr int32_t kSubstituteFontNumber = 4095;
// Font numbers from this one on name TrueType faces.
inline constexpr int32_t kFirstTrueTypeFontNumber = 1024;

class DgnFontTable {
 public:
  // Slot 0 holds the built-in stroke font under the number -1.
  explicit DgnFontTable(DgnFile* file);
  DgnFontTable(const DgnFontTable&) = delete;
  DgnFontTable& operator=(const DgnFontTable&) = delete;
  ~DgnFontTable() { Clear(); }

  // The font of a number with one use added for the caller, who releases it; null only when even
  // slot 0 is empty. `substitute` asks for a TrueType font for texts marked wide.
  DgnFont* Lookup(int32_t number, bool substitute);
  // Gives back the table's use of every font and empties the slots; a font a caller still holds
  // lives until that caller releases it.
  void Clear();
  int32_t GetFontCount() const;

 private:
  DgnFont* Make(int32_t number, bool substitute);
  DgnFont* MakeShx(int32_t number);
  DgnFont* MakeTrueType(int32_t number, bool substitute);

  DgnFile* file_;
  std::vector<DgnFont*> slots_;
};

// The settings, as the entry points left them.
const std::u16string& dgn_get_shx_folder();
bool dgn_truetype_fonts_disabled();
std::shared_ptr<const DgnFontResource> dgn_get_font_resource();
// Frees the loaded font resource (the toolkit's last release); fonts made from it keep it alive.
void dgn_free_font_resource();
// Puts the three settings back to their defaults, for tests that need each state in one process.
void dgn_reset_font_settings();

// Whether an SHX font name may be looked for in the SHX folder: no separators, drive colons or "..".
bool dgn_is_safe_shx_name(const std::u16string& name);

}  // namespace dgn

// Entry points.
void dgn_set_shx_folder(const char* ansi_path);
void dgn_disable_truetype_fonts();
bool dgn_load_font_resource(const char* ansi_path);
