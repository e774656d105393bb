// The REGEDIT4 text: files written by hand as regedit exports them, the exact text our writer makes,
// values the quoted form cannot hold, and the errors of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "registry/regedit_format.h"
#include "registry/registry.h"
#include "registry/testing/scoped_registry_root.h"
#include "registry_test_util.h"
#include "testing/test_support.h"

using namespace std::string_literals;
using lumen::registry::KeyNode;
using lumen::registry::KeyTree;
using lumen::registry::ParseError;
using lumen::registry::ParseRegedit4;
using lumen::registry::WriteRegedit4;
using registry_test::Bytes;

namespace {

// Expects text with bare LF line ends; a CRLF already in the input would come out as CR CR LF.
std::string Crlf(const std::string& lf_text) {
  std::string out;
  for (char c : lf_text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// An export the way regedit writes one: comments, escapes, hex continuation lines, deletions.
std::string HandWrittenExport() {
  return Crlf(R"(REGEDIT4

; written by hand the way regedit exports
[HKEY_CURRENT_USER\Software\Kelvanto]

[HKEY_CURRENT_USER\Software\Kelvanto\ZurerU\Preferences]
@="Lumen \"viewer\""
"SavePath"="C:\\Drawings\\Out"
"Raw"="C:\Program Files\Lumen"
"FillPolygons"=dword:00000001
"CustomBackColor"=dword:008E8E38
"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\
  30
"Path"=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,5c,78,00
"List"=hex(7):61,00,62,63,00,00
"Nothing"=hex(0):
"Big"=hex(b):01,00,00,00,00,00,00,80
"Gone"="soon"

[HKEY_CURRENT_USER\Software\kelvanto\ZURERU\Recently Viewed Files]
"File 1"="D:\\plans [1]\\a.dgn"

[HKEY_CURRENT_USER\Software\Kelvanto\Old]
"x"="1"

[-HKEY_CURRENT_USER\Software\Kelvanto\Old]

[HKEY_CURRENT_USER\Software\Kelvanto\ZurerU\Preferences]
"Gone"=-
)");
}

// On failure only rc has a meaning; type may be 0 and data stays empty.
struct Stored {
  LONG rc;
  DWORD type;
  std::string data;
};

// A missing key and a missing value both come back as ERROR_FILE_NOT_FOUND in rc, since the open
// error is passed on as it is. Data over 256 bytes would give ERROR_MORE_DATA and no bytes, so
// this suits short values only.
Stored Query(HKEY root, const char* path, const char* name) {
  HKEY key;
  Stored s{RegOpenKeyEx(root, path, 0, KEY_READ, &key), 0, {}};
  if (s.rc != ERROR_SUCCESS) return s;
  char buffer[256];
  DWORD size = sizeof buffer;
  s.rc = RegQueryValueEx(key, name, nullptr, &s.type, reinterpret_cast<BYTE*>(buffer), &size);
  // Assigning with the returned size keeps embedded and final NULs, which the comparisons below
  // include.
  if (s.rc == ERROR_SUCCESS) s.data.assign(buffer, size);
  RegCloseKey(key);
  return s;
}

TEST(RegeditFormat, ReadsAnExportWrittenByHand) {
  lumen::testing::ScopedRegistryRoot root;
  const std::string file = HandWrittenExport();
  // The file is put in place before the test's first Reg* call; the queries that follow have to
  // see its contents.
  lumen::testing::WriteText(root.user_folder() + "/HKEY_CURRENT_USER.reg", file);

  const char* prefs = "Software\\Kelvanto\\ZurerU\\Preferences";
  std::string blob;
  // Gives the 49 bytes 00 to 30 hex, which the export spreads over three lines: 23, then 25, then
  // 1.
  for (int i = 0; i <= 0x30; ++i) blob += static_cast<char>(i);
  // The data is what a query returns, byte for byte. Text therefore carries its NUL, and
  // dword:008E8E38 appears with its low byte first as 38 8e 8e 00. "Raw" has single backslashes
  // before ordinary letters, and these must survive as they are.
  const struct {
    const char* name;
    DWORD type;
    std::string data;
  } expected[] = {
      {"", REG_SZ, "Lumen \"viewer\"\0"s},
      {"SavePath", REG_SZ, "C:\\Drawings\\Out\0"s},
      {"Raw", REG_SZ, "C:\\Program Files\\Lumen\0"s},
      {"FillPolygons", REG_DWORD, "\x01\0\0\0"s},
      {"CustomBackColor", REG_DWORD, "\x38\x8e\x8e\x00"s},
      {"Blob", REG_BINARY, blob},
      {"Path", REG_EXPAND_SZ, "%SystemRoot%\\x\0"s},
      {"List", REG_MULTI_SZ, "a\0bc\0\0"s},
      {"Nothing", REG_NONE, ""s},
      {"Big", REG_QWORD, "\x01\0\0\0\0\0\0\x80"s},
  };
  for (const auto& e : expected) {
    Stored s = Query(HKEY_CURRENT_USER, prefs, e.name);
    EXPECT_EQ(s.rc, ERROR_SUCCESS) << e.name;
    EXPECT_EQ(s.type, e.type) << e.name;
    EXPECT_EQ(s.data, e.data) << e.name;
  }
  // The value was set in the first Preferences section and removed by "Gone"=- when that section
  // appears again, so a repeated section adds to the key and does not replace it: the other values
  // above are still there.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, prefs, "Gone").rc, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Kelvanto\\ZurerU\\Recently Viewed Files", "File 1").data,
            "D:\\plans [1]\\a.dgn\0"s);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Kelvanto\\Old", "x").rc, ERROR_FILE_NOT_FOUND);

  // The later section in other letters is the same key, which keeps its first spelling.
  HKEY kelvanto;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelvanto", 0, KEY_READ, &kelvanto), ERROR_SUCCESS);
  char name[64];
  EXPECT_EQ(RegEnumKey(kelvanto, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "ZurerU");
  // A single sub key is left: the ZURERU section made no second key, and Old was removed itself,
  // not just emptied.
  EXPECT_EQ(RegEnumKey(kelvanto, 1, name, sizeof name), ERROR_NO_MORE_ITEMS);
  RegCloseKey(kelvanto);
  EXPECT_TRUE(lumen::registry::HiveProblems().empty());
}

// The bytes above 0x7F have to be turned into UTF-8 for keys, value names and text, for example FC
// into ü and 80 into €. The literal is split after \xdf because the following "e" would otherwise
// be read as part of the hex escape.
TEST(RegeditFormat, ReadsAnAnsiExport) {
  // regedit writes REGEDIT4 in the ANSI code page; such a file is not UTF-8.
  const std::string file =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\M\xfcller]\r\n\"Stra\xdf" "e\"=\"K\xf6ln \x80\"\r\n"
      "\"T\"=hex(1):e4,00\r\n";
  KeyTree tree;
  ParseError error;
  ASSERT_TRUE(ParseRegedit4(file, "HKEY_CURRENT_USER", &tree, &error)) << error.message;
  KeyNode* key = tree.Find({"Software", "Müller"});
  ASSERT_NE(key, nullptr);
  ASSERT_NE(key->FindValue("Straße"), nullptr);
  EXPECT_EQ(key->FindValue("Straße")->data, Bytes("Köln €\0"s));
  // Text given as hex(1) is converted as well: the single byte e4 becomes the two-byte UTF-8 form
  // of ä.
  EXPECT_EQ(key->FindValue("T")->data, Bytes("ä\0"s));
}

TEST(RegeditFormat, WritesWhatRegeditWrites) {
  KeyTree tree;
  KeyNode& sw = tree.CreatePath({"Software"}, nullptr);
  std::vector<BYTE> bin;
  // Forty bytes need one continuation line: the expected text has 23 on the first line and 17 on
  // the second.
  for (int i = 0; i < 40; ++i) bin.push_back(static_cast<BYTE>(i));
  sw.SetValue("", REG_SZ, Bytes("x\0"s));
  // Quotes and backslashes are escaped in the name and in the data alike.
  sw.SetValue("q\"b\\", REG_SZ, Bytes("a\"b\\c\0"s));
  sw.SetValue("n", REG_DWORD, Bytes("\x0a\0\0\0"s));
  sw.SetValue("bin", REG_BINARY, bin);
  sw.SetValue("m", REG_MULTI_SZ, Bytes("a\0\0"s));
  sw.SetValue("e", REG_EXPAND_SZ, Bytes("%X%\0"s));
  sw.SetValue("z", REG_NONE, {});
  // A type without a form of its own is written with its number in hex, here as hex(1234).
  sw.SetValue("odd", 0x1234, Bytes("\x01"s));
  // A line break inside quotes would split the line of the file, so this text is expected in hex
  // form.
  sw.SetValue("nl", REG_SZ, Bytes("a\nb\0"s));
  // Two bytes do not make a dword, so the value keeps its type as hex(4) and its true length.
  sw.SetValue("short", REG_DWORD, Bytes("\x01\x02"s));
  sw.SetValue("utf8", REG_SZ, Bytes("Köln\0"s));
  // "b" is made before "A", yet the expected text lists A first: sub keys come out in name order,
  // while values keep the order in which they were set.
  tree.CreatePath({"Software", "b"}, nullptr);
  tree.CreatePath({"Software", "A"}, nullptr);

  // A blank line follows each section, also the last one and those without values. The comparison
  // is exact, so any change of spacing, letter case in hex digits or line ends shows up here.
  const std::string expected = Crlf(
      "REGEDIT4\n"
      "\n"
      "[HKEY_CURRENT_USER]\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software]\n"
      "@=\"x\"\n"
      "\"q\\\"b\\\\\"=\"a\\\"b\\\\c\"\n"
      "\"n\"=dword:0000000a\n"
      "\"bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
      "  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\n"
      "\"m\"=hex(7):61,00,00\n"
      "\"e\"=hex(2):25,58,25,00\n"
      "\"z\"=hex(0):\n"
      "\"odd\"=hex(1234):01\n"
      "\"nl\"=hex(1):61,0a,62,00\n"
      "\"short\"=hex(4):01,02\n"
      "\"utf8\"=\"Köln\"\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\A]\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\b]\n"
      "\n");
  EXPECT_EQ(WriteRegedit4(tree, "HKEY_CURRENT_USER"), expected);
}

TEST(RegeditFormat, KeepsWhatTheQuotedFormCannotHold) {
  KeyTree tree;
  // Brackets inside a key name must not end the section header early, and '/' must not split the
  // path.
  KeyNode& key = tree.CreatePath({"Odd [names]", "a/b", "Ünïcode"}, nullptr);
  // Each of these would lose or gain bytes if it were treated as ordinary text: "no NUL" must come
  // back without a terminator, and "empty" with no bytes at all, not as a lone NUL.
  const std::vector<std::pair<std::string, std::vector<BYTE>>> values = {
      {"embedded NUL", Bytes("a\0b\0"s)},
      {"no NUL", Bytes("abc"s)},
      {"not UTF-8", Bytes("\xff\xfe\0"s)},
      {"tab\\and\"quote", Bytes("\t\0"s)},
      {"empty", {}},
  };
  for (const auto& [name, data] : values) key.SetValue(name, REG_SZ, data);
  std::vector<BYTE> large(70000);
  // The cast keeps the low byte, and since 7 and 256 share no factor, the pattern runs through all
  // 256 byte values before it repeats.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 7);
  key.SetValue("large", REG_BINARY, large);

  // Parsing goes into a second tree, so what is found in it can only have come through the written
  // text.
  KeyTree back;
  ParseError error;
  ASSERT_TRUE(ParseRegedit4(WriteRegedit4(tree, "HKEY_LOCAL_MACHINE"), "HKEY_LOCAL_MACHINE", &back, &error))
      << error.line << ": " << error.message;
  // Looks the key up in other letter case, non-ASCII letters included; name() must still give the
  // spelling that was written.
  KeyNode* again = back.Find({"ODD [NAMES]", "A/B", "ÜNÏCODE"});
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name(), "Ünïcode");
  // The extra one is "large", which is not in the values table.
  ASSERT_EQ(again->values().size(), values.size() + 1);
  for (const auto& [name, data] : values) {
    ASSERT_NE(again->FindValue(name), nullptr) << name;
    EXPECT_EQ(again->FindValue(name)->type, REG_SZ) << name;
    EXPECT_EQ(again->FindValue(name)->data, data) << name;
  }
  EXPECT_EQ(again->FindValue("large")->data, large);
}

TEST(RegeditFormat, ReportsTheLineOfAnError) {
  const struct {
    std::string text;
    size_t line;
    const char* words;
  } cases[] = {
      {"Windows Registry Editor Version 5.00\r\n", 1, "REGEDIT4"},
      {"", 1, "REGEDIT4"},
      {"REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\x]\n", 3, "not under HKEY_CURRENT_USER"},
      {"REGEDIT4\n\"a\"=\"b\"\n", 2, "before the first section"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"a\"=hex:01,zz\n", 3, "bad hex byte"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"a\"=hex:01,02,\\\n  03,\\\n", 4, "ends inside"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"a=\"b\"\n", 3, "'='"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"a\"=\"b\n", 3, "closing"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"a\"=dword:123456789\n", 3, "dword"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"a\"=qword:1\n", 3, "unknown"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x\n", 2, "']'"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a\\\\b]\n", 2, "key path"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\nstray text\n", 3, "expected"},
  };
  for (const auto& c : cases) {
    KeyTree tree;
    ParseError error;
    EXPECT_FALSE(ParseRegedit4(c.text, "HKEY_CURRENT_USER", &tree, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // Only a fragment of the message is compared, so the wording around it may change but these
    // words must stay.
    EXPECT_NE(error.message.find(c.words), std::string::npos) << c.text << " -> " << error.message;
  }
}

TEST(RegeditFormat, DamagedTextGivesAnErrorNeverACrash) {
  // Fixed-seed mutations of a real export: each one parses or names a line of the text.
  const std::string original = HandWrittenExport();
  // Counts the line ends of the undamaged text as the base for the upper bound on error.line.
  const size_t lines = static_cast<size_t>(std::count(original.begin(), original.end(), '\n'));
  const char alphabet[] = "\\\"[]=,:@-;\r\n hexdword(7)0aF\xff\xc3";
  // The fixed start value makes each run produce the same damaged texts, so a failing round can be
  // repeated. The arithmetic is unsigned and wraps at 32 bits, which the language defines.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 1500; ++round) {
    std::string text = original;
    // One to four edits per round, each replacing, erasing or inserting. At most 32 characters can
    // be erased, far fewer than the text has, so the modulo by text.size() on the next line never
    // divides by zero.
    for (int edits = 1 + next() % 4; edits > 0; --edits) {
      size_t at = next() % text.size();
      switch (next() % 3) {
        // The -1 leaves out the literal's closing NUL, so NUL bytes are not among the characters
        // put in.
        case 0: text[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
        case 1: text.erase(at, 1 + next() % 8); break;
        default: text.insert(at, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
      }
    }
    KeyTree tree;
    ParseError error;
    // A mutation may leave the text valid, so success is accepted without looking at the tree.
    if (!ParseRegedit4(text, "HKEY_CURRENT_USER", &tree, &error)) {
      EXPECT_GE(error.line, 1u);
      // Four edits can add at most four line ends, so lines + 8 leaves some room while still
      // catching a wild line number.
      EXPECT_LE(error.line, lines + 8);
      EXPECT_FALSE(error.message.empty());
    }
  }
}

}  // namespace
