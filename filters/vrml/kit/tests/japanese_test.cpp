#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kit/oxu_kit.h"
#include "testing/test_support.h"

namespace {

std::string python(const char* script) {
  auto result = lumen::testing::RunCommand({LUMEN_SYSTEM_PYTHON, "-c", script});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

// Python's codecs as the reference: half-width kana through NFKC to full width, then euc_jp
// (EUC bytes less 0x80 are row and cell); the voiced and semi-voiced forms with the marks appended.
// NFKC turns a lone mark into its combining form; the table holds the spacing mark for it.
TEST(Japanese, KatakanaTableAgreesWithPythonCodecs) {
  std::istringstream table(python(R"(
import unicodedata
spacing = {'\u3099': '\u309b', '\u309a': '\u309c'}  # the marks alone are the spacing marks of row 1
def jis(text):
    text = unicodedata.normalize('NFKC', text)
    text = spacing.get(text, text)
    if len(text) != 1: return None
    try: b = text.encode('euc_jp')
    except UnicodeEncodeError: return None
    return (b[0] - 0x80, b[1] - 0x80) if len(b) == 2 and b[0] >= 0xA1 else None
for byte in range(0xA1, 0xE0):
    ch = bytes([byte]).decode('shift_jis')
    plain, voiced, semi = jis(ch), jis(ch + '\uff9e'), jis(ch + '\uff9f')
    print(byte, plain[0], plain[1], voiced[1] if voiced else 0, semi[1] if semi else 0)
)"));
  int byte, row, cell, voiced, semi, lines = 0;
  while (table >> byte >> row >> cell >> voiced >> semi) {
    ++lines;
    uint8_t r = 0, c = 0;
    EXPECT_EQ(oxu_kana_to_jis(static_cast<uint8_t>(byte), 0x41, &r, &c), 1) << byte;
    EXPECT_EQ(r, row) << byte;
    EXPECT_EQ(c, cell) << byte;
    int32_t used = oxu_kana_to_jis(static_cast<uint8_t>(byte), 0xDE, &r, &c);
    EXPECT_EQ(used, voiced != 0 ? 2 : 1) << byte;
    EXPECT_EQ(c, voiced != 0 ? voiced : cell) << byte;
    used = oxu_kana_to_jis(static_cast<uint8_t>(byte), 0xDF, &r, &c);
    EXPECT_EQ(used, semi != 0 ? 2 : 1) << byte;
    EXPECT_EQ(c, semi != 0 ? semi : cell) << byte;
  }
  EXPECT_EQ(lines, 63);
  uint8_t r = 0, c = 0;
  EXPECT_EQ(oxu_kana_to_jis(0xA0, 0, &r, &c), 1);  // the ideographic space
  EXPECT_EQ(r, 0x21);
  EXPECT_EQ(c, 0x21);
  EXPECT_EQ(oxu_kana_to_jis(0x41, 0xDE, &r, &c), 0);
  EXPECT_EQ(r, 0);
}

TEST(Japanese, ShiftJisAndJisAgreeWithPythonOverEveryAssignedCode) {
  std::istringstream table(python(R"(
for row in range(0x21, 0x7F):
    for cell in range(0x21, 0x7F):
        try: s = bytes([row | 0x80, cell | 0x80]).decode('euc_jp').encode('shift_jis')
        except (UnicodeDecodeError, UnicodeEncodeError): continue
        if len(s) == 2: print(row, cell, s[0], s[1])
)"));
  int row, cell, first, second, lines = 0;
  while (table >> row >> cell >> first >> second) {
    ++lines;
    uint8_t f = 0, s = 0, r = 0, c = 0;
    EXPECT_EQ(oxu_jis_to_sjis(static_cast<uint8_t>(row), static_cast<uint8_t>(cell), &f, &s), first * 256 + second);
    oxu_sjis_to_jis(static_cast<uint8_t>(first), static_cast<uint8_t>(second), &r, &c, 0);
    ASSERT_EQ(r, row) << first << " " << second;
    ASSERT_EQ(c, cell) << first << " " << second;
  }
  EXPECT_GT(lines, 6800);
  uint8_t r = 0, c = 0;
  oxu_sjis_to_jis(0xE0, 0x40, &r, &c, 0);
  EXPECT_EQ(r, 0x5F);
  EXPECT_EQ(c, 0x21);
  oxu_sjis_to_jis(32, 32, &r, &c, 1);
  EXPECT_EQ(r, 33);
  EXPECT_EQ(c, 33);
}

TEST(Japanese, LeadBytesLanguageAndLineSplitting) {
  EXPECT_EQ(oxu_has_lead_byte("plain"), 0);
  EXPECT_EQ(oxu_has_lead_byte("\x88\x9f"), 1);
  EXPECT_EQ(oxu_has_lead_byte("\xb6"), 0);  // a half-width kana is one byte
  EXPECT_EQ(oxu_has_lead_byte(nullptr), 0);
  {
    lumen::testing::ScopedEnv off("OXU_JAPANESE", nullptr);
    EXPECT_EQ(oxu_japanese_active("ja_JP"), 0);
    EXPECT_EQ(oxu_japanese_active("en_GB"), 1);
  }
  lumen::testing::ScopedEnv on("OXU_JAPANESE", "1");
  EXPECT_EQ(oxu_japanese_active("en_GB"), 0);

  struct Seen {
    std::vector<std::string> texts;
    std::vector<std::vector<int32_t>> codes;
  } seen;
  auto keep = [](int32_t last, OxuTextLine* lines, void* user) {
    auto* s = static_cast<Seen*>(user);
    for (int32_t i = 0; i <= last; ++i) {
      s->texts.emplace_back(lines[i].text);
      s->codes.emplace_back(lines[i].codes, lines[i].codes + lines[i].length);
    }
    return 1;  // the kit frees them
  };
  ASSERT_EQ(oxu_text_split_lines(keep, "ab\n\xb6z\n", &seen), OXU_OK);
  ASSERT_EQ(seen.texts.size(), 3u);
  EXPECT_EQ(seen.texts[0], "ab");
  EXPECT_EQ(seen.texts[1], ".6z");
  EXPECT_EQ(seen.codes[1], (std::vector<int32_t>{3001, 3001, 1}));
  EXPECT_EQ(seen.texts[2], "");
}

}  // namespace
