// Monikers: display names, composition, relative paths and common prefixes worked out by hand with
// Windows' rules, the stream forms checked byte by byte against the documented layouts, damaged
// streams, binding to files through Windows paths, and display-name parsing.
#include "storage/moniker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "com/task_memory.h"
#include "kernel/global_memory.h"
#include "kernel/unicode.h"
#include "testing/test_support.h"

using lumen::ComPtr;

namespace {

std::u16string W(std::string_view utf8) { return lumen::Utf8ToUtf16(utf8); }

ComPtr<IMoniker> File(std::string_view path) {
  ComPtr<IMoniker> m;
  std::u16string wide = W(path);
  EXPECT_EQ(CreateFileMoniker(wide.c_str(), m.put()), S_OK) << path;
  return m;
}

ComPtr<IMoniker> Item(std::string_view delimiter, std::string_view item) {
  ComPtr<IMoniker> m;
  EXPECT_EQ(CreateItemMoniker(W(delimiter).c_str(), W(item).c_str(), m.put()), S_OK);
  return m;
}

ComPtr<IMoniker> Anti() {
  ComPtr<IMoniker> m;
  EXPECT_EQ(CreateAntiMoniker(m.put()), S_OK);
  return m;
}

ComPtr<IMoniker> Composite(const ComPtr<IMoniker>& a, const ComPtr<IMoniker>& b) {
  ComPtr<IMoniker> m;
  EXPECT_EQ(CreateGenericComposite(a.get(), b.get(), m.put()), S_OK);
  return m;
}

// The display name through a new bind context, as the callers of this system ask for it.
std::string Name(const ComPtr<IMoniker>& m) {
  if (!m) return "<null>";
  ComPtr<IBindCtx> bc;
  if (CreateBindCtx(0, bc.put()) != S_OK) return "<no bind context>";
  LPOLESTR name = nullptr;
  HRESULT hr = m->GetDisplayName(bc.get(), nullptr, &name);
  if (FAILED(hr)) return "<error>";
  std::string text = lumen::Utf16ToUtf8(name);
  CoTaskMemFree(name);
  return text;
}

DWORD Kind(const ComPtr<IMoniker>& m) {
  DWORD kind = 99;
  EXPECT_EQ(m->IsSystemMoniker(&kind), S_OK);
  return kind;
}

using Bytes = std::vector<uint8_t>;

// "03 03 00 ..." as bytes.
Bytes Hex(std::string_view text) {
  Bytes out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}
Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }
Bytes Utf16Le(std::u16string_view text) {
  Bytes out;
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kFileClsid = Hex("03 03 00 00 00 00 00 00 C0 00 00 00 00 00 00 46");
const Bytes kItemClsid = Hex("04 03 00 00 00 00 00 00 C0 00 00 00 00 00 00 46");
const Bytes kAntiClsid = Hex("05 03 00 00 00 00 00 00 C0 00 00 00 00 00 00 46");
const Bytes kCompositeClsid = Hex("09 03 00 00 00 00 00 00 C0 00 00 00 00 00 00 46");
const Bytes kMarkerAndReserved = Cat({Hex("AD DE"), Bytes(20, 0)});

// A stream over a copy of `bytes`, positioned at the start.
ComPtr<IStream> StreamOf(const Bytes& bytes) {
  ComPtr<IStream> s;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.put()), S_OK);
  ULONG put = 0;
  if (!bytes.empty()) {
    EXPECT_EQ(s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &put), S_OK);
  }
  LARGE_INTEGER zero{};
  EXPECT_EQ(s->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
  return s;
}

// What OleSaveToStream writes, read back from the stream's global block.
Bytes Saved(const ComPtr<IMoniker>& m) {
  ComPtr<IStream> s;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.put()), S_OK);
  EXPECT_EQ(OleSaveToStream(m.get(), s.get()), S_OK);
  HGLOBAL block = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(s.get(), &block), S_OK);
  auto* p = static_cast<const uint8_t*>(GlobalLock(block));
  Bytes out(p, p + GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

ComPtr<IMoniker> Load(const Bytes& bytes, HRESULT* hr) {
  ComPtr<IStream> s = StreamOf(bytes);
  ComPtr<IMoniker> m;
  *hr = OleLoadFromStream(s.get(), IID_IMoniker, m.put_void());
  return m;
}

TEST(MonikerNames, DisplayNamesAndKinds) {
  struct Case {
    ComPtr<IMoniker> moniker;
    const char* name;
    DWORD kind;
  };
  const Case cases[] = {
      {File("C:\\a\\b.par"), "C:\\a\\b.par", MKSYS_FILEMONIKER},
      {File("..\\b\\c.par"), "..\\b\\c.par", MKSYS_FILEMONIKER},
      {File("..\\..\\"), "..\\..", MKSYS_FILEMONIKER},
      {File("...\\x"), "...\\x", MKSYS_FILEMONIKER},
      {File("\\\\server\\share\\x.asm"), "\\\\server\\share\\x.asm", MKSYS_FILEMONIKER},
      {File(""), "", MKSYS_FILEMONIKER},
      {Item("!", "Member 1"), "!Member 1", MKSYS_ITEMMONIKER},
      {Anti(), "\\..", MKSYS_ANTIMONIKER},
      {Composite(Anti(), Anti()), "\\..\\..", MKSYS_ANTIMONIKER},
      {Composite(File("C:\\a.par"), Item("!", "x")), "C:\\a.par!x", MKSYS_GENERICCOMPOSITE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Name(c.moniker), c.name);
    EXPECT_EQ(Kind(c.moniker), c.kind) << c.name;
  }
  ComPtr<IMoniker> none;
  EXPECT_EQ(CreateFileMoniker(nullptr, none.put()), MK_E_SYNTAX);
  EXPECT_EQ(none, nullptr);
}

// Windows' path arithmetic when a file moniker is composed onto another: the steps up of the right
// one remove names of the left one, never beyond a root.
TEST(MonikerComposition, FileOntoFile) {
  struct Case {
    const char* left;
    const char* right;
    HRESULT hr;
    const char* result;
  };
  const Case cases[] = {
      {"C:\\a\\b", "c\\d.par", S_OK, "C:\\a\\b\\c\\d.par"},
      {"C:\\a\\b\\", "c.par", S_OK, "C:\\a\\b\\c.par"},
      {"C:\\", "x", S_OK, "C:\\x"},
      {"C:\\a\\d\\e.asm", "..\\..\\b\\c.par", S_OK, "C:\\a\\b\\c.par"},
      {"C:\\a\\d\\", "..\\c.par", S_OK, "C:\\a\\d\\c.par"},
      {"C:/a/b", "..\\c", S_OK, "C:/a\\c"},
      {"a\\b", "..\\..\\..\\x", S_OK, "..\\x"},
      {"\\\\srv\\share\\a", "..\\b", S_OK, "\\\\srv\\share\\b"},
      {"C:\\a\\b", "", S_OK, "C:\\a\\b"},
      {"", "C:\\x", S_OK, "C:\\x"},
      {"C:\\a", "..\\..\\x", MK_E_SYNTAX, nullptr},
      {"\\\\srv\\share\\a", "..\\..\\b", MK_E_SYNTAX, nullptr},
      {"C:\\work", "E:\\reports", MK_E_SYNTAX, nullptr},
      {"C:\\work", "\\reports", MK_E_SYNTAX, nullptr},
  };
  for (const auto& c : cases) {
    ComPtr<IMoniker> out;
    EXPECT_EQ(File(c.left)->ComposeWith(File(c.right).get(), TRUE, out.put()), c.hr) << c.left << " + " << c.right;
    if (c.result) {
      EXPECT_EQ(Name(out), c.result) << c.left << " + " << c.right;
      EXPECT_EQ(Kind(out), MKSYS_FILEMONIKER);
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
}

TEST(MonikerComposition, ItemsAntiMonikersAndComposites) {
  ComPtr<IMoniker> file = File("C:\\d\\a.par"), item = Item("!", "Sheet");
  ComPtr<IMoniker> out;
  EXPECT_EQ(file->ComposeWith(item.get(), TRUE, out.put()), MK_E_NEEDGENERIC);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(file->ComposeWith(item.get(), FALSE, out.put()), S_OK);
  EXPECT_EQ(Name(out), "C:\\d\\a.par!Sheet");

  // The parts in order, and backwards.
  ComPtr<IEnumMoniker> parts;
  ASSERT_EQ(out->Enum(TRUE, parts.put()), S_OK);
  IMoniker* got[3] = {};
  ULONG n = 0;
  EXPECT_EQ(parts->Next(3, got, &n), S_FALSE);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(got[0]->IsEqual(file.get()), S_OK);
  EXPECT_EQ(got[1]->IsEqual(item.get()), S_OK);
  for (ULONG i = 0; i < n; ++i) got[i]->Release();
  ASSERT_EQ(out->Enum(FALSE, parts.put()), S_OK);
  ASSERT_EQ(parts->Next(1, got, &n), S_OK);
  EXPECT_EQ(got[0]->IsEqual(item.get()), S_OK);
  got[0]->Release();
  ComPtr<IEnumMoniker> none;
  EXPECT_EQ(file->Enum(TRUE, none.put()), S_OK);
  EXPECT_EQ(none, nullptr);

  // An anti moniker cancels the part before it, wherever the two meet.
  ComPtr<IMoniker> cancelled;
  EXPECT_EQ(file->ComposeWith(Anti().get(), TRUE, cancelled.put()), S_OK);
  EXPECT_EQ(cancelled, nullptr);
  EXPECT_EQ(Name(Composite(out, Anti())), "C:\\d\\a.par");
  EXPECT_EQ(Name(Composite(Composite(out, Anti()), Anti())), "<null>");
  EXPECT_EQ(Name(Composite(out, Composite(Anti(), File("b.par")))), "C:\\d\\a.par\\b.par");
  // Two paths meeting inside composites join into one.
  ComPtr<IMoniker> joined =
      Composite(Composite(File("C:\\d"), File("e")), Composite(File("..\\f.par"), Item("!", "x")));
  EXPECT_EQ(Name(joined), "C:\\d\\f.par!x");
  EXPECT_EQ(Kind(joined), MKSYS_GENERICCOMPOSITE);

  // A composite inverts to as many steps back as it has parts.
  ComPtr<IMoniker> inverse;
  ASSERT_EQ(out->Inverse(inverse.put()), S_OK);
  EXPECT_EQ(Name(inverse), "\\..\\..");
  EXPECT_EQ(Anti()->Inverse(inverse.put()), MK_E_NOINVERSE);
}

TEST(MonikerComparison, EqualityIgnoresCaseAndSeparatorKind) {
  struct Case {
    ComPtr<IMoniker> a, b;
    bool equal;
  };
  const Case cases[] = {
      {File("C:\\Parts\\A.PAR"), File("c:\\parts\\a.par"), true},
      {File("C:\\Parts\\a.par"), File("C:/Parts/a.par"), true},
      {File("..\\a.par"), File("a.par"), false},
      {File("C:\\a.par"), Item("!", "C:\\a.par"), false},
      {Item("!", "Sheet"), Item("!", "SHEET"), true},
      {Item("!", "a"), Item("/", "a"), false},
      {Composite(File("C:\\a"), Item("!", "x")), Composite(File("C:\\A"), Item("!", "X")), true},
      {Composite(File("C:\\a"), Item("!", "x")), Composite(File("C:\\a"), Item("!", "y")), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a->IsEqual(c.b.get()), c.equal ? S_OK : S_FALSE) << Name(c.a) << " / " << Name(c.b);
    EXPECT_EQ(c.b->IsEqual(c.a.get()), c.equal ? S_OK : S_FALSE) << Name(c.b) << " / " << Name(c.a);
    if (c.equal) {
      DWORD ha = 0, hb = 1;
      EXPECT_EQ(c.a->Hash(&ha), S_OK);
      EXPECT_EQ(c.b->Hash(&hb), S_OK);
      EXPECT_EQ(ha, hb) << Name(c.a);
    }
  }
}

// Relative paths worked by hand: the steps up count the names of the source after the common
// folder, its file name among them, so that the source composed with the result is the target.
TEST(MonikerRelativePath, BetweenFileMonikers) {
  struct Case {
    const char* from;
    const char* to;
    HRESULT hr;
    const char* relative;
  };
  const Case cases[] = {
      {"C:\\a\\d\\e.asm", "C:\\a\\b\\c.par", S_OK, "..\\..\\b\\c.par"},
      {"c:\\projects\\secret\\art\\pict1.bmp", "c:\\projects\\secret\\docs\\chap1.txt", S_OK,
       "..\\..\\docs\\chap1.txt"},
      {"C:\\a\\e.asm", "C:\\a\\c.par", S_OK, "..\\c.par"},
      {"C:\\A\\D\\e.asm", "c:\\a\\d\\sub\\c.par", S_OK, "..\\sub\\c.par"},
      {"C:\\a\\d\\", "C:\\a\\d\\c.par", S_OK, "..\\c.par"},
      {"C:\\a\\b.par", "C:\\x\\y\\z.par", S_OK, "..\\..\\x\\y\\z.par"},
      {"C:\\a\\b\\c.par", "C:\\a", S_OK, "..\\.."},
      {"\\\\srv\\share\\a\\x.asm", "\\\\SRV\\share\\b\\y.par", S_OK, "..\\..\\b\\y.par"},
      {"C:\\a\\b.par", "D:\\a\\b.par", MK_S_HIM, "D:\\a\\b.par"},
      {"\\\\srv\\one\\b.par", "\\\\srv\\two\\b.par", MK_S_HIM, "\\\\srv\\two\\b.par"},
      {"C:\\a\\b.par", "..\\b.par", MK_S_HIM, "..\\b.par"},
  };
  for (const auto& c : cases) {
    ComPtr<IMoniker> from = File(c.from), to = File(c.to), relative;
    EXPECT_EQ(from->RelativePathTo(to.get(), relative.put()), c.hr) << c.from << " -> " << c.to;
    EXPECT_EQ(Name(relative), c.relative) << c.from << " -> " << c.to;
    if (c.hr == S_OK) {
      ComPtr<IMoniker> back;
      ASSERT_EQ(from->ComposeWith(relative.get(), TRUE, back.put()), S_OK);
      EXPECT_EQ(back->IsEqual(to.get()), S_OK) << Name(back) << " for " << c.to;
    }
  }
}

TEST(MonikerRelativePath, AcrossComposites) {
  ComPtr<IMoniker> assembly = File("C:\\a\\d\\e.asm");
  ComPtr<IMoniker> member = Composite(File("C:\\a\\b\\c.par"), Item("!", "Member"));
  ComPtr<IMoniker> relative;
  ASSERT_EQ(assembly->RelativePathTo(member.get(), relative.put()), S_OK);
  EXPECT_EQ(Name(relative), "..\\..\\b\\c.par!Member");
  // From a composite: its item is stepped back over before the path is followed.
  ASSERT_EQ(member->RelativePathTo(assembly.get(), relative.put()), S_OK);
  ComPtr<IMoniker> back = Composite(member, relative);
  EXPECT_EQ(back->IsEqual(assembly.get()), S_OK) << Name(back);
  EXPECT_EQ(Item("!", "x")->RelativePathTo(File("C:\\y").get(), relative.put()), MK_S_HIM);
}

TEST(MonikerCommonPrefix, FilesAndComposites) {
  struct Case {
    ComPtr<IMoniker> a, b;
    HRESULT hr;
    const char* prefix;
  };
  const Case cases[] = {
      {File("C:\\a\\b\\c.par"), File("C:\\A\\B\\d.par"), S_OK, "C:\\a\\b"},
      {File("C:\\x"), File("C:\\y"), S_OK, "C:\\"},
      {File("C:\\a"), File("C:\\a\\b"), MK_S_ME, "C:\\a"},
      {File("C:\\a\\b"), File("C:\\a"), MK_S_HIM, "C:\\a"},
      {File("C:\\a\\b"), File("c:\\A\\B"), MK_S_US, "C:\\a\\b"},
      {File("C:\\a"), File("D:\\a"), MK_E_NOPREFIX, "<null>"},
      {File("a\\b"), File("c\\d"), MK_E_NOPREFIX, "<null>"},
      {Composite(File("C:\\a.par"), Item("!", "x")), Composite(File("C:\\a.par"), Item("!", "y")), S_OK, "C:\\a.par"},
      {File("C:\\a.par"), Composite(File("C:\\a.par"), Item("!", "y")), MK_S_ME, "C:\\a.par"},
      {Composite(File("C:\\d\\a.par"), Item("!", "x")), File("C:\\d\\b.par"), S_OK, "C:\\d"},
      {Item("!", "x"), Item("!", "X"), MK_S_US, "!x"},
      {Item("!", "x"), Item("!", "y"), MK_E_NOPREFIX, "<null>"},
  };
  for (const auto& c : cases) {
    ComPtr<IMoniker> prefix;
    EXPECT_EQ(c.a->CommonPrefixWith(c.b.get(), prefix.put()), c.hr) << Name(c.a) << " / " << Name(c.b);
    EXPECT_EQ(Name(prefix), c.prefix) << Name(c.a) << " / " << Name(c.b);
  }
}

// The stream forms, written out by hand from the documented layouts.
TEST(MonikerPersistence, SavedBytesFollowTheStreamForm) {
  struct Case {
    ComPtr<IMoniker> moniker;
    Bytes bytes;
  };
  const Case cases[] = {
      {File("C:\\a.par"),
       Cat({kFileClsid, Hex("00 00  09 00 00 00"), Ascii(std::string("C:\\a.par\0", 9)), Hex("FF FF"),
            kMarkerAndReserved, Hex("16 00 00 00  10 00 00 00  03 00"), Utf16Le(u"C:\\a.par")})},
      {File("..\\..\\b\\c.par"),
       Cat({kFileClsid, Hex("02 00  08 00 00 00"), Ascii(std::string("b\\c.par\0", 8)), Hex("FF FF"),
            kMarkerAndReserved, Hex("14 00 00 00  0E 00 00 00  03 00"), Utf16Le(u"b\\c.par")})},
      {File("\\\\srv\\s\\x"),
       Cat({kFileClsid, Hex("00 00  0A 00 00 00"), Ascii(std::string("\\\\srv\\s\\x\0", 10)), Hex("05 00"),
            kMarkerAndReserved, Hex("18 00 00 00  12 00 00 00  03 00"), Utf16Le(u"\\\\srv\\s\\x")})},
      // A name the ANSI code page cannot hold keeps its UTF-16 form in the extension.
      {File("C:\\\xCE\xA9.par"),
       Cat({kFileClsid, Hex("00 00  09 00 00 00"), Ascii(std::string("C:\\?.par\0", 9)), Hex("FF FF"),
            kMarkerAndReserved, Hex("16 00 00 00  10 00 00 00  03 00"), Utf16Le(u"C:\\\u03A9.par")})},
      {File(""), Cat({kFileClsid, Hex("00 00  01 00 00 00  00  FF FF"), kMarkerAndReserved, Hex("00 00 00 00")})},
      {Item("!", "Part 1"),
       Cat({kItemClsid, Hex("02 00 00 00  21 00  07 00 00 00"), Ascii(std::string("Part 1\0", 7))})},
      {Item("!", "\xCE\xA9"), Cat({kItemClsid, Hex("02 00 00 00  21 00  04 00 00 00  3F 00  A9 03")})},
      {Anti(), Cat({kAntiClsid, Hex("01 00 00 00")})},
      {Composite(File("C:\\a"), Item("!", "x")),
       Cat({kCompositeClsid, Hex("02 00 00 00"), kFileClsid, Hex("00 00  05 00 00 00"),
            Ascii(std::string("C:\\a\0", 5)), Hex("FF FF"), kMarkerAndReserved, Hex("0E 00 00 00  08 00 00 00  03 00"),
            Utf16Le(u"C:\\a"), kItemClsid, Hex("02 00 00 00  21 00  02 00 00 00  78 00")})},
  };
  for (const auto& c : cases) {
    Bytes saved = Saved(c.moniker);
    EXPECT_EQ(saved, c.bytes) << Name(c.moniker);
    ULARGE_INTEGER size{};
    EXPECT_EQ(c.moniker->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, c.bytes.size() - 16) << Name(c.moniker);
    HRESULT hr;
    ComPtr<IMoniker> loaded = Load(saved, &hr);
    ASSERT_EQ(hr, S_OK) << Name(c.moniker);
    EXPECT_EQ(loaded->IsEqual(c.moniker.get()), S_OK) << Name(c.moniker);
    EXPECT_EQ(Name(loaded), Name(c.moniker));
  }
}

// Forms other writers use: no Unicode extension, a UTF-16 path that differs from the ANSI one, the
// 16-bit form that ends after the ANSI path, and steps left inside the path.
TEST(MonikerPersistence, LoadsTheFormsOfOtherWriters) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* name;
  };
  const Case cases[] = {
      {"without extension",
       Cat({kFileClsid, Hex("01 00  06 00 00 00"), Ascii(std::string("x.par\0", 6)), Hex("FF FF"), kMarkerAndReserved,
            Hex("00 00 00 00")}),
       "..\\x.par"},
      {"wide path wins",
       Cat({kFileClsid, Hex("00 00  09 00 00 00"), Ascii(std::string("C:\\?.par\0", 9)), Hex("FF FF"),
            kMarkerAndReserved, Hex("16 00 00 00  10 00 00 00  03 00"), Utf16Le(u"C:\\\u00DF.par")}),
       "C:\\\xC3\x9F.par"},
      {"16-bit form", Cat({kFileClsid, Hex("00 00  06 00 00 00"), Ascii(std::string("A.DOC\0", 6))}), "A.DOC"},
      {"steps in the path",
       Cat({kFileClsid, Hex("01 00  09 00 00 00"), Ascii(std::string("..\\x.par\0", 9)), Hex("FF FF"),
            kMarkerAndReserved, Hex("00 00 00 00")}),
       "..\\..\\x.par"},
      {"ANSI text in the item", Cat({kItemClsid, Hex("02 00 00 00  21 00  03 00 00 00  E9 74 00")}), "!\xC3\xA9t"},
      {"nested composite",
       Cat({kCompositeClsid, Hex("02 00 00 00"), kCompositeClsid, Hex("02 00 00 00"), kItemClsid,
            Hex("02 00 00 00 21 00 02 00 00 00 61 00"), kItemClsid, Hex("02 00 00 00 21 00 02 00 00 00 62 00"),
            kItemClsid, Hex("02 00 00 00 21 00 02 00 00 00 63 00")}),
       "!a!b!c"},
  };
  for (const auto& c : cases) {
    HRESULT hr;
    ComPtr<IMoniker> m = Load(c.bytes, &hr);
    EXPECT_EQ(hr, S_OK) << c.what;
    EXPECT_EQ(Name(m), c.name) << c.what;
  }
}

// Monikers inside a larger record, as assemblies store their links: each load stops where its
// moniker ends, also for the 16-bit form, whose end only shows by what follows.
TEST(MonikerPersistence, LoadStopsAtTheEndOfEachMoniker) {
  Bytes record = Cat({kFileClsid, Hex("00 00  06 00 00 00"), Ascii(std::string("A.PAR\0", 6)), Hex("01 00 00 00"),
                      Saved(Composite(File("..\\b.par"), Item("!", "m"))), Hex("44 33 22 11")});
  ComPtr<IStream> s = StreamOf(record);
  ComPtr<IMoniker> absolute, relative;
  ASSERT_EQ(OleLoadFromStream(s.get(), IID_IMoniker, absolute.put_void()), S_OK);
  EXPECT_EQ(Name(absolute), "A.PAR");
  uint32_t flag = 0;
  ULONG got = 0;
  ASSERT_EQ(s->Read(&flag, 4, &got), S_OK);
  EXPECT_EQ(flag, 1u);
  ASSERT_EQ(OleLoadFromStream(s.get(), IID_IMoniker, relative.put_void()), S_OK);
  EXPECT_EQ(Name(relative), "..\\b.par!m");
  ASSERT_EQ(s->Read(&flag, 4, &got), S_OK);
  EXPECT_EQ(flag, 0x11223344u);
}

TEST(MonikerPersistence, DamagedStreamsFailCleanly) {
  auto file_with = [](const Bytes& lengths_and_rest) { return Cat({kFileClsid, lengths_and_rest}); };
  struct Case {
    const char* what;
    Bytes bytes;
    HRESULT hr;
  };
  const Case cases[] = {
      {"empty", {}, STG_E_READFAULT},
      {"unknown class", Cat({Hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"), Hex("00 00 00 00")}),
       REGDB_E_CLASSNOTREG},
      {"null class", Bytes(20, 0), REGDB_E_CLASSNOTREG},
      {"huge ANSI length", file_with(Hex("00 00  F0 FF FF FF  41 00")), E_FAIL},
      {"ANSI length past the end", file_with(Cat({Hex("00 00  00 80 00 00"), Bytes(100, 'a')})), STG_E_READFAULT},
      {"extension cut short", file_with(Cat({Hex("00 00  02 00 00 00  41 00  FF FF  AD DE"), Bytes(7, 0)})),
       STG_E_READFAULT},
      {"wide length beyond its block",
       file_with(Cat({Hex("00 00  02 00 00 00  41 00  FF FF"), kMarkerAndReserved,
                      Hex("08 00 00 00  04 00 00 00  03 00"), Bytes(8, 0)})),
       E_FAIL},
      {"odd wide length",
       file_with(Cat({Hex("00 00  02 00 00 00  41 00  FF FF"), kMarkerAndReserved,
                      Hex("09 00 00 00  03 00 00 00  03 00"), Bytes(3, 0)})),
       E_FAIL},
      {"wide path past the end",
       file_with(
           Cat({Hex("00 00  02 00 00 00  41 00  FF FF"), kMarkerAndReserved, Hex("06 00 01 00  00 00 01 00  03 00")})),
       STG_E_READFAULT},
      {"item length past the end", Cat({kItemClsid, Hex("02 00 00 00 21 00  FF FF 00 00  41")}), STG_E_READFAULT},
      {"anti count 0", Cat({kAntiClsid, Hex("00 00 00 00")}), E_FAIL},
      {"composite of no parts", Cat({kCompositeClsid, Hex("00 00 00 00")}), E_FAIL},
      {"composite of too many parts", Cat({kCompositeClsid, Hex("FF FF FF FF"), kAntiClsid, Hex("01 00 00 00")}),
       E_FAIL},
      {"composite part of unknown class",
       Cat({kCompositeClsid, Hex("02 00 00 00"), kAntiClsid, Hex("01 00 00 00"), Bytes(16, 0x77)}),
       REGDB_E_CLASSNOTREG},
  };
  for (const auto& c : cases) {
    HRESULT hr;
    ComPtr<IMoniker> m = Load(c.bytes, &hr);
    EXPECT_EQ(hr, c.hr) << c.what;
    EXPECT_EQ(m, nullptr) << c.what;
  }

  // Composites nested deeper than any writer nests them are refused, not followed.
  Bytes deep;
  for (int i = 0; i < 200; ++i) deep = Cat({deep, kCompositeClsid, Hex("01 00 00 00")});
  deep = Cat({deep, kAntiClsid, Hex("01 00 00 00")});
  HRESULT hr;
  EXPECT_EQ(Load(deep, &hr), nullptr);
  EXPECT_EQ(hr, E_FAIL);

  // Every cut of a whole composite fails; damaged bytes never crash the loader.
  Bytes whole = Saved(Composite(File("C:\\dir\\a.par"), Item("!", "Member")));
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    Load(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)), &hr);
    EXPECT_TRUE(FAILED(hr)) << "cut at " << cut;
  }
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    Bytes damaged = whole;
    for (int k = 0; k < 3; ++k) damaged[16 + random() % (damaged.size() - 16)] = static_cast<uint8_t>(random());
    ComPtr<IMoniker> m = Load(damaged, &hr);
    if (SUCCEEDED(hr)) Name(m);
  }
}

TEST(MonikerBinding, FileMonikerOpensTheFileItNames) {
  lumen::testing::TempDir dir;
  std::u16string path = W(dir / "Part.stg");
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put()), S_OK);
    ComPtr<IStream> s;
    ASSERT_EQ(stg->CreateStream(u"Data", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put()), S_OK);
    ASSERT_EQ(s->Write("abc", 3, nullptr), S_OK);
  }
  // A Windows path on a drive of this machine, in another case than on disk.
  lumen::testing::ScopedEnv drive("LUMEN_DRIVE_Q", dir.path().c_str());
  ComPtr<IBindCtx> bc;
  ASSERT_EQ(CreateBindCtx(0, bc.put()), S_OK);
  BIND_OPTS opts{sizeof(BIND_OPTS), 0, 0, 0};
  ASSERT_EQ(bc->GetBindOptions(&opts), S_OK);
  EXPECT_EQ(opts.grfMode, STGM_READWRITE);
  opts.grfMode = STGM_READ | STGM_SHARE_DENY_WRITE;
  ASSERT_EQ(bc->SetBindOptions(&opts), S_OK);

  ComPtr<IMoniker> m = File("Q:\\PART.STG");
  ComPtr<IStorage> stg;
  ASSERT_EQ(m->BindToStorage(bc.get(), nullptr, IID_IStorage, stg.put_void()), S_OK);
  ComPtr<IStream> data;
  ASSERT_EQ(stg->OpenStream(u"Data", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, data.put()), S_OK);
  char buf[8] = {};
  ULONG got = 0;
  ASSERT_EQ(data->Read(buf, sizeof buf, &got), S_OK);
  EXPECT_EQ(std::string(buf, got), "abc");

  // The same file as a plain stream of its bytes.
  ComPtr<IStream> raw;
  ASSERT_EQ(m->BindToStorage(bc.get(), nullptr, IID_IStream, raw.put_void()), S_OK);
  uint8_t signature[8] = {};
  ASSERT_EQ(raw->Read(signature, 8, &got), S_OK);
  EXPECT_EQ(Bytes(signature, signature + got), Hex("D0 CF 11 E0 A1 B1 1A E1"));
  EXPECT_EQ(raw->Write("x", 1, &got), STG_E_ACCESSDENIED);

  // Through a composite, the file part binds; a missing file is reported as such.
  ComPtr<IStorage> again;
  ComPtr<IMoniker> relative = Composite(File("Q:\\Sub"), File("..\\Part.stg"));
  EXPECT_EQ(relative->BindToStorage(bc.get(), nullptr, IID_IStorage, again.put_void()), S_OK);
  EXPECT_EQ(File("Q:\\missing.stg")->BindToStorage(bc.get(), nullptr, IID_IStorage, again.put_void()),
            STG_E_FILENOTFOUND);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(m->BindToStorage(nullptr, nullptr, IID_IStorage, again.put_void()), E_INVALIDARG);
}

TEST(MonikerParsing, FileWithAnOptionalItem) {
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "asm!1.par", "x");
  lumen::testing::WriteText(dir / "asm", "x");
  ComPtr<IBindCtx> bc;
  ASSERT_EQ(CreateBindCtx(0, bc.put()), S_OK);
  struct Case {
    std::string name;
    HRESULT hr;
    DWORD kind;
  };
  const Case cases[] = {
      {dir / "asm!1.par", S_OK, MKSYS_FILEMONIKER},                  // the whole name is a file
      {dir / "asm!1.par!Member", S_OK, MKSYS_GENERICCOMPOSITE},      // the longest file, then the item
      {dir / "asm!2.par!Member!Sub", S_OK, MKSYS_GENERICCOMPOSITE},  // "asm", then one item
      {dir / "none.par!Member", MK_E_SYNTAX, 0},
      {"", MK_E_SYNTAX, 0},
  };
  for (const auto& c : cases) {
    std::u16string wide = W(c.name);
    ULONG eaten = 99;
    ComPtr<IMoniker> m;
    EXPECT_EQ(MkParseDisplayName(bc.get(), wide.c_str(), &eaten, m.put()), c.hr) << c.name;
    if (c.hr != S_OK) {
      EXPECT_EQ(eaten, 0u);
      continue;
    }
    EXPECT_EQ(eaten, wide.size());
    EXPECT_EQ(Name(m), c.name);
    EXPECT_EQ(Kind(m), c.kind) << c.name;
  }
  ULONG eaten = 0;
  ComPtr<IMoniker> m;
  std::u16string last = W(dir / "asm!2.par!Member!Sub");
  ASSERT_EQ(MkParseDisplayName(bc.get(), last.c_str(), &eaten, m.put()), S_OK);
  ComPtr<IEnumMoniker> parts;
  ASSERT_EQ(m->Enum(TRUE, parts.put()), S_OK);
  IMoniker* got[2] = {};
  ULONG n = 0;
  ASSERT_EQ(parts->Next(2, got, &n), S_OK);
  EXPECT_EQ(Name(ComPtr<IMoniker>(got[1])), "!2.par!Member!Sub");
  got[0]->Release();
  got[1]->Release();
}

TEST(MonikerBindContext, OptionsAndParameters) {
  ComPtr<IBindCtx> bc;
  EXPECT_EQ(CreateBindCtx(1, bc.put()), E_INVALIDARG);
  ASSERT_EQ(CreateBindCtx(0, bc.put()), S_OK);
  BIND_OPTS2 two{};
  two.cbStruct = sizeof two;
  ASSERT_EQ(bc->GetBindOptions(reinterpret_cast<BIND_OPTS*>(&two)), S_OK);
  EXPECT_EQ(two.grfMode, STGM_READWRITE);
  EXPECT_EQ(two.dwClassContext, 0x15u);
  BIND_OPTS small{2, 0, 0, 0};
  EXPECT_EQ(bc->GetBindOptions(&small), E_INVALIDARG);

  ComPtr<IMoniker> value = File("C:\\x");
  std::u16string key = u"Key";
  ASSERT_EQ(bc->RegisterObjectParam(key.data(), value.get()), S_OK);
  ComPtr<IUnknown> back;
  ASSERT_EQ(bc->GetObjectParam(key.data(), back.put()), S_OK);
  ComPtr<IMoniker> as_moniker;
  ASSERT_EQ(back.As(&as_moniker), S_OK);
  EXPECT_EQ(as_moniker.get(), value.get());
  ComPtr<IEnumString> keys;
  ASSERT_EQ(bc->EnumObjectParam(keys.put()), S_OK);
  LPOLESTR text = nullptr;
  ULONG n = 0;
  ASSERT_EQ(keys->Next(1, &text, &n), S_OK);
  EXPECT_EQ(std::u16string(text), key);
  CoTaskMemFree(text);
  EXPECT_EQ(bc->RevokeObjectParam(key.data()), S_OK);
  EXPECT_EQ(bc->GetObjectParam(key.data(), back.put()), E_FAIL);
  EXPECT_EQ(bc->RevokeObjectBound(value.get()), MK_E_NOTBOUND);
  EXPECT_EQ(bc->RegisterObjectBound(value.get()), S_OK);
  EXPECT_EQ(bc->RevokeObjectBound(value.get()), S_OK);
}

TEST(RunningObjectTable, ObjectsAreFoundByAnEqualNameUntilRevoked) {
  ComPtr<IRunningObjectTable> table;
  EXPECT_EQ(GetRunningObjectTable(1, table.put()), E_INVALIDARG);
  ASSERT_EQ(GetRunningObjectTable(0, table.put()), S_OK);
  ComPtr<IBindCtx> bc;
  ASSERT_EQ(CreateBindCtx(0, bc.put()), S_OK);
  ComPtr<IRunningObjectTable> same;
  ASSERT_EQ(bc->GetRunningObjectTable(same.put()), S_OK);
  EXPECT_EQ(same.get(), table.get()) << "one table per process";

  ComPtr<IMoniker> object = File("C:\\object");  // any object will do
  ComPtr<IMoniker> name, lookup, other;
  ASSERT_EQ(CreateItemMoniker(u"!", u"Document 7", name.put()), S_OK);
  ASSERT_EQ(CreateItemMoniker(u"!", u"DOCUMENT 7", lookup.put()), S_OK);  // items compare without case
  ASSERT_EQ(CreateItemMoniker(u"!", u"Document 8", other.put()), S_OK);
  DWORD cookie = 0, second = 0;
  ASSERT_EQ(table->Register(0, object.get(), name.get(), &cookie), S_OK);
  EXPECT_EQ(table->Register(0, object.get(), name.get(), &second), MK_S_MONIKERALREADYREGISTERED);
  EXPECT_NE(cookie, second);
  ComPtr<IUnknown> found;
  ASSERT_EQ(table->GetObject(lookup.get(), found.put()), S_OK);
  ComPtr<IUnknown> identity;
  object.As(&identity);
  EXPECT_EQ(found.get(), identity.get());
  EXPECT_EQ(table->IsRunning(other.get()), S_FALSE);
  EXPECT_EQ(table->GetObject(other.get(), found.put()), MK_E_UNAVAILABLE);
  EXPECT_EQ(table->Revoke(cookie), S_OK);
  EXPECT_EQ(table->IsRunning(name.get()), S_OK) << "the second registration stays";
  EXPECT_EQ(table->Revoke(second), S_OK);
  EXPECT_EQ(table->Revoke(second), E_INVALIDARG);
  EXPECT_EQ(table->GetObject(name.get(), found.put()), MK_E_UNAVAILABLE);
}

}  // namespace
