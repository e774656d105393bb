// Display styles: the stream form against bytes laid out by python's struct, a style written and read
// back member by member, the type-7 record, and the signatures and their dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "display_style_signature.h"
#include "graphic_records.h"
#include "storage/storage.h"
#include "style_signature.h"
#include "style_stream.h"
#include "system_python.h"
#include "testing/test_support.h"

namespace prism {
namespace {

using lumen::ComPtr;

// A DisplayStyle is reference counted, so the owner gives up its reference with Release instead of
// deleting the object.
struct StyleDeleter {
  void operator()(DisplayStyle* s) const {
    if (s) s->Release();
  }
};
using StylePtr = std::unique_ptr<DisplayStyle, StyleDeleter>;
StylePtr NewStyle() { return StylePtr(new DisplayStyle()); }

ComPtr<IStream> StreamOf(const std::string& bytes) {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  ULONG written = 0;
  stream->Write(bytes.data(), ULONG(bytes.size()), &written);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return stream;
}

// A seek by zero from the current place reports the position without moving it.
uint64_t Position(IStream* stream) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER at{};
  stream->Seek(zero, STREAM_SEEK_CUR, &at);
  return at.QuadPart;
}

// Reads from the start whatever the position was, and leaves the stream at its end.
std::string Contents(IStream* stream) {
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  std::string bytes(stat.cbSize.QuadPart, '\0');
  ULONG got = 0;
  stream->Read(bytes.data(), ULONG(bytes.size()), &got);
  return bytes;
}

// Bytes that a python script built with struct and printed as hex.
std::string PythonBytes(const std::string& body) {
  // The prologue gives the bodies their building blocks, and a body has to leave its result in
  // `out`. `material` always has a red diffuse colour and takes the specular colour, shininess and
  // transparency. `data` writes a tagged block whose size word is 8 plus the value's length,
  // unless `size` overrides it to make a block that does not add up.
  const std::string script =
      "import struct, sys\n"
      "P = struct.pack\n"
      "def colour(r, g, b, a): return P('<4f', r, g, b, a)\n"
      "wire = P('<ffHH', 1, 1, 1, 0xFFFF) + colour(0.5, 0.5, 0.5, 1)\n"
      "def material(specular, shininess, transparency, slots=b''):\n"
      "    return (P('<I', 1) + wire + colour(1, 0, 0, 1) + specular + colour(1, 1, 1, 1) +\n"
      "            colour(0, 0, 0, 1) + P('<4f', shininess, transparency, 0, 0) + P('<i', 0) + slots)\n"
      "def data(key, length, value, size=None):\n"
      "    return P('<IiI', size if size is not None else 8 + len(value), key, length) + value\n"
      "def effect(kind): return P('<I', 24) + P('<6I', kind, 0, 1, 2, 3, 4)\n"
      "def version(text): return data(1, len(text) + 1, text + b'\\0')\n"
      "scene = (P('<I', 0) + P('<ffHH', 1, 1, 1, 0xF0F0) + colour(0.75, 0.75, 0.75, 1) + P('<If', 0, 0.5) +\n"
      "         P('<Iff', 0, 1, 1) + colour(1, 1, 1, 1) + P('<f', 0))\n" +
      body + "\nsys.stdout.write(out.hex())\n";
  auto run = lumen::testing::RunCommand({SystemPython(), "-c", script});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string bytes;
  // Two hex digits make one byte. Hex keeps the output plain text, so zero bytes and line ends
  // survive the pipe.
  for (size_t i = 0; i + 1 < run.out.size(); i += 2) bytes.push_back(char(std::stoi(run.out.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(DisplayStyle, TaggedBlocksOfTheMaterialSection) {
  // Four effect records, then: a size-20 block of key 7 and length 12 (kept), the same with length 11
  // (skipped whole), a fifth size-24 block that is extended data, one whose length does not match,
  // a block of 12 bytes, the stored version 15 and the end; a word follows the section.
  const std::string bytes = PythonBytes(
      "out = material(colour(0, 0, 1, 0.5), 0.25, 0)\n"
      "out += effect(3) + effect(6) + effect(5) + effect(7)\n"
      "out += data(7, 12, b'twelve bytes') + data(8, 11, b'twelve bytes', 20)\n"
      "out += data(9, 16, b'sixteen bytes...') + data(10, 15, b'sixteen bytes...', 24)\n"
      "out += P('<I', 12) + b'x' * 12 + version(b'15.00.01') + P('<I', 0) + P('<I', 0xABCD)\n");
  ComPtr<IStream> stream = StreamOf(bytes);
  StylePtr style = NewStyle();
  ASSERT_EQ(ReadMaterial(style.get(), stream.get()), S_OK);
  // Reading stops right after the zero that ends the blocks, so the four bytes of 0xABCD are still
  // unread.
  EXPECT_EQ(Position(stream.get()), bytes.size() - 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(style->effects[i].words[0], kEffectKinds[i]);
    // `effect` packs the kind and then 0 to 4, so the sixth word being 4 shows that the whole
    // record was taken over.
    EXPECT_EQ(style->effects[i].words[5], 4u);
  }
  // Keys 7 and 9 and the version entry.
  ASSERT_EQ(style->edo.size(), 3u);
  EXPECT_EQ(style->edo.at(7), "twelve bytes");
  EXPECT_EQ(style->edo.at(9), "sixteen bytes...");
  // A block is kept when its length equals its size less 8. Key 8 says 11 where 20 - 8 is 12, and
  // key 10 says 15 where 24 - 8 is 16. Since the blocks after them are read correctly, the skip
  // goes by the size word.
  EXPECT_EQ(style->edo.count(8) + style->edo.count(10), 0u);
  // The stored text "15.00.01" decides the fix-up and is then replaced by the running program's
  // own version, with its closing zero.
  EXPECT_EQ(style->edo.at(kVersionKey), ProgramVersionText() + '\0');
  // Version 15, no transparency, shininess 0.25: specular three quarters of the way to the diffuse red.
  EXPECT_FLOAT_EQ(style->specular.r, 0.75f);
  EXPECT_FLOAT_EQ(style->specular.b, 0.25f);
  // Alpha is not blended like the colours: three quarters of the way from 0.5 to 1 would be 0.875.
  EXPECT_EQ(style->specular.a, 1.0f);
}

// The specular colour is moved for a version below 16 when the transparency is 0. Text that gives
// no number, a block too short and a missing block all act as an old version.
TEST(DisplayStyle, VersionFixUp) {
  struct Case {
    const char* blocks;
    float transparency;
    bool moved;
  } cases[] = {{"version(b'15.00.01')", 0, true},
               {"version(b'16.00.01')", 0, false},
               {"version(b'15.00.01')", 0.5f, false},
               {"b''", 0, true},  // no version at all counts as 0
               {"data(1, 3, b'16\\0')", 0, true},  // too short a block to be read
               {"version(b'none..')", 0, true}};
  for (const Case& c : cases) {
    const std::string bytes = PythonBytes("out = material(colour(0, 0, 1, 1), 0.25, " + std::to_string(c.transparency) +
                                          ") + " + c.blocks + " + P('<I', 0)\n");
    ComPtr<IStream> stream = StreamOf(bytes);
    StylePtr style = NewStyle();
    ASSERT_EQ(ReadMaterial(style.get(), stream.get()), S_OK) << c.blocks;
    // The stored specular colour is pure blue, so its red is 0 if left alone and 0.75 if moved
    // towards the red diffuse colour.
    EXPECT_FLOAT_EQ(style->specular.r, c.moved ? 0.75f : 0.0f) << c.blocks << " " << c.transparency;
    EXPECT_EQ(style->effects[0].words[0], 3u | 0x80000000u);  // no effect blocks: the defaults stay
  }
}

TEST(DisplayStyle, SceneSectionLightsAndRefusals) {
  // A complete material with its end word, then the fixed part of the scene. All cases share it,
  // so a refusal comes from the tail.
  const std::string head = "out = material(colour(1, 1, 1, 1), 0.9, 0) + P('<I', 0) + scene\n";
  struct Case {
    const char* tail;
    HRESULT expected;
    // Looked at only when the read is expected to succeed.
    size_t lights;
  } cases[] = {
      // No background, no fog, an environment count of 4 or more is the light block's size.
      {"out += P('<III', 0, 0, 4 + 128 * 2) + P('<I', 2) + b'L' * 256 + P('<I', 0)", S_OK, 2},
      {"out += P('<IIII', 0, 0, 0, 4 + 128) + P('<I', 1) + b'L' * 128 + P('<I', 0)", S_OK, 1},
      {"out += P('<IIII', 0, 0, 0, 4 + 128 * 17) + P('<I', 17) + b'L' * 128 * 17 + P('<I', 0)", E_UNEXPECTED, 0},
      {"out += P('<IIII', 0, 0, 0, 4 + 128) + P('<I', 1) + b'L' * 100", E_UNEXPECTED, 0},
      {"out += P('<IIII', 0, 0, 0, 0x10000)", E_FAIL, 0},
      {"out += P('<I', 2)", E_FAIL, 0},
      {"out += P('<II', 0, 7)", E_FAIL, 0},
      {"out += P('<III', 0, 0, 1) + P('<II', 1, 3)", E_UNEXPECTED, 0},  // a slot of kind 3
      {"out += P('<IIII', 0, 0, 0, 0) + P('<I', 0x10000)", E_FAIL, 0},
  };
  for (const Case& c : cases) {
    const std::string bytes = PythonBytes(head + c.tail);
    ComPtr<IStream> stream = StreamOf(bytes);
    StylePtr style = NewStyle();
    EXPECT_EQ(ReadStyle(style.get(), stream.get()), c.expected) << c.tail;
    if (c.expected == S_OK) {
      EXPECT_EQ(style->lights.size(), c.lights) << c.tail;
      // The lights are filled with the letter L, 0x4C, so any four bytes of them form this word.
      EXPECT_EQ(style->lights[0].flags, 0x4C4C4C4Cu);
      EXPECT_EQ(Position(stream.get()), bytes.size());
      // No case stores a version in the scene's extended data; the entry is there because reading
      // puts it in.
      EXPECT_EQ(style->globalEdo.at(kVersionKey), ProgramVersionText() + '\0');
    }
  }
}

TEST(DisplayStyle, EmbeddedImageCountsAreBoundedByTheStream) {
  // An image slot whose pixel count or palette count says more than the stream holds.
  const std::string map =
      "image = P('<II6f', 0, 9, 1, 1, 0, 0, 0, 1) + colour(1, 1, 1, 1) + P('<4i', 0, 0, 7, 7)\n"
      "name = P('<II', 1, 3) + 'abc'.encode('utf-16-le')\n";
  // The first four cases promise more pixels or palette entries than follow. A count of 0x40000000
  // four-byte entries comes to 2^32 bytes, which wraps to 0 in 32 bits and would pass a careless
  // bound. The name of 260 characters has all its 520 bytes present and is refused all the same.
  struct Case {
    const char* tail;
    HRESULT expected;
  } cases[] = {{"image + name + P('<I', 1) + P('<7I', 0, 0, 0, 0, 0, 0, 0xFFFFFFF0)", E_FAIL},
               {"image + name + P('<I', 1) + P('<7I', 0, 0, 0, 0, 0, 0, 1 << 27) + b'p' * 10", E_FAIL},
               {"image + name + P('<I', 1) + P('<7I', 0, 0, 0, 0, 0, 0, 2) + b'pp' + P('<III', 1, 0x40000000, 0)",
                E_FAIL},
               {"image + name + P('<I', 1) + P('<7I', 0, 0, 0, 0, 0, 0, 2) + b'pp' + P('<III', 1, 1000, 0)",
                E_FAIL},
               {"image + P('<II', 1, 260) + 'n'.encode('utf-16-le') * 260 + P('<I', 0)", E_FAIL},
               {"image + P('<I', 3)", E_FAIL}};
  for (const Case& c : cases) {
    const std::string bytes = PythonBytes(map + "out = P('<II', 1, 1) + " + c.tail);
    ComPtr<IStream> stream = StreamOf(bytes);
    StyleMapSlot slot;
    EXPECT_EQ(ReadSlot(&slot, stream.get()), c.expected) << c.tail;
  }
  // The same image and name with counts that fit: two pixels, then a palette of two entries in
  // each of three lists. The six words fill the lists in turn, so the third one is {5, 6}.
  const std::string good = PythonBytes(map +
                                       "out = P('<II', 1, 1) + image + name + P('<I', 1) + P('<7I', 0, 0, 0, 0, 0, 0, 2)"
                                       " + b'pq' + P('<III', 1, 2, 5) + P('<6I', 1, 2, 3, 4, 5, 6)");
  ComPtr<IStream> stream = StreamOf(good);
  StyleMapSlot slot;
  ASSERT_EQ(ReadSlot(&slot, stream.get()), S_OK);
  ASSERT_TRUE(slot.image && slot.embedded);
  EXPECT_EQ(slot.image->transient, 0u);
  // A picture file that cannot be found is recorded as a flag on the image; the slot still reads
  // successfully.
  EXPECT_NE(slot.image->flags & image_map_flags::kImageMissing, 0u);  // no file "abc" anywhere
  EXPECT_EQ(slot.image->name(), u"abc");
  EXPECT_EQ(slot.embedded->pixels, (std::vector<uint8_t>{'p', 'q'}));
  EXPECT_EQ(slot.embedded->palette[2], (std::vector<uint32_t>{5, 6}));
}

// A style that uses every part of the stream form.
StylePtr RichStyle() {
  StylePtr s = NewStyle();
  s->modeAndFlags = 0x00120306;
  s->visibleWire.width = 2.5f;
  s->specular = {0.25f, 0.5f, 0.75f, 1};
  s->shininess = 0.3f;
  s->effects[1].words[0] = 6;
  s->edo[42] = "forty-two";
  StyleMapSlot texture(slot_usage::kTexture, slot_kind::kImage);
  texture.image = std::make_unique<ImageMap>();
  texture.image->SetName(u"$$grad_n_f00_00f$$");
  texture.image->rotation = 30;
  texture.embedded = std::make_unique<EmbeddedImage>();
  texture.embedded->header[0] = 640;
  texture.embedded->pixels.assign(300, 7);
  texture.embedded->hasPalette = true;
  for (auto& p : texture.embedded->palette) p = {1, 2, 3};
  // Moved, not copied, so that the embedded image stays with the slot.
  s->slots.push_back(std::move(texture));
  StyleMapSlot sky(slot_usage::kEnvironment, slot_kind::kSkybox);
  sky.skybox = std::make_unique<SkyboxMap>();
  sky.skybox->faces[5].SetName(u"$$grad_s_fff_000$$");
  sky.skybox->fieldOfView = 60;
  // Copied, because `sky` is used again for the environment below.
  s->slots.push_back(sky);
  // A face's image is the slot's own: copies of the slot (the environment's below) go without it.
  s->slots.back().faceImages[5] = std::make_unique<EmbeddedImage>();
  // The seventh header word is the pixel count in the stream form, so it has to match the four
  // bytes set next.
  s->slots.back().faceImages[5]->header[6] = 4;
  s->slots.back().faceImages[5]->pixels = {'s', 'k', 'y', '!'};
  s->globalFlags = 0x70005;
  s->wireOverride.flags = 5;
  s->background = {0, 0, 0.5f, 1};
  s->fog = std::make_unique<FogRecord>();
  s->fog->mode = 2;
  s->environment.push_back(sky);
  // Only the last of the three lights is given a value, so lights lost or out of order would show.
  s->lights.resize(3);
  s->lights[2].first[1] = 4.5;
  // Keys are signed, and a negative one has to survive the trip.
  s->globalEdo[-3] = "scene data";
  return s;
}

// Plain structures are compared byte for byte, so even a float that differs in its last bit
// counts. An ASSERT in here leaves this function only, and the calling test runs on.
void ExpectSameStyle(const DisplayStyle& a, const DisplayStyle& b) {
  EXPECT_EQ(a.modeAndFlags, b.modeAndFlags);
  EXPECT_EQ(std::memcmp(&a.visibleWire, &b.visibleWire, sizeof a.visibleWire), 0);
  for (auto member : {&DisplayStyle::diffuse, &DisplayStyle::specular, &DisplayStyle::ambient, &DisplayStyle::emission})
    EXPECT_EQ(std::memcmp(&(a.*member), &(b.*member), sizeof(Colour)), 0);
  EXPECT_EQ(a.shininess, b.shininess);
  EXPECT_EQ(std::memcmp(a.effects, b.effects, sizeof a.effects), 0);
  // The sizes have to agree before the loop indexes both lists.
  ASSERT_EQ(a.slots.size(), b.slots.size());
  for (size_t i = 0; i < a.slots.size(); ++i) {
    EXPECT_EQ(a.slots[i].kind, b.slots[i].kind);
    if (a.slots[i].image) {
      EXPECT_TRUE(*a.slots[i].image == *b.slots[i].image);
    }
    if (a.slots[i].skybox) {
      EXPECT_TRUE(*a.slots[i].skybox == *b.slots[i].skybox);
    }
    // The negations turn the pointers into present or absent, since the two styles never share an
    // image.
    EXPECT_EQ(!a.slots[i].embedded, !b.slots[i].embedded);
    if (a.slots[i].embedded) {
      EXPECT_EQ(a.slots[i].embedded->palette[1], b.slots[i].embedded->palette[1]);
    }
    for (int f = 0; f < 6; ++f) {
      ASSERT_EQ(!a.slots[i].faceImages[f], !b.slots[i].faceImages[f]) << "slot " << i << " face " << f;
      if (a.slots[i].faceImages[f]) { EXPECT_EQ(a.slots[i].faceImages[f]->pixels, b.slots[i].faceImages[f]->pixels); }
    }
  }
  // Reading puts a version entry into both maps that the original style lacks. The map is taken by
  // value, so the entry is erased from a copy and the styles stay as they are.
  auto without_version = [](ExtendedDataMap m) {
    m.erase(kVersionKey);
    return m;
  };
  EXPECT_EQ(without_version(a.edo), without_version(b.edo));
  EXPECT_EQ(without_version(a.globalEdo), without_version(b.globalEdo));
  EXPECT_EQ(a.globalFlags, b.globalFlags);
  EXPECT_EQ(std::memcmp(&a.wireOverride, &b.wireOverride, sizeof a.wireOverride), 0);
  EXPECT_EQ(std::memcmp(&a.background, &b.background, sizeof a.background), 0);
  ASSERT_EQ(!a.fog, !b.fog);
  if (a.fog) {
    EXPECT_EQ(std::memcmp(a.fog.get(), b.fog.get(), sizeof(FogRecord)), 0);
  }
  EXPECT_EQ(a.environment.size(), b.environment.size());
  ASSERT_EQ(a.lights.size(), b.lights.size());
  EXPECT_EQ(std::memcmp(a.lights.data(), b.lights.data(), a.lights.size() * sizeof(StyleLight)), 0);
}

TEST(DisplayStyle, WrittenAndReadBackMemberByMember) {
  StylePtr original = RichStyle();
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  ASSERT_EQ(WriteStyle(*original, stream.get()), S_OK);
  const uint64_t end = Position(stream.get());
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  StylePtr back = NewStyle();
  ASSERT_EQ(ReadStyle(back.get(), stream.get()), S_OK);
  // Reading has to end exactly where writing did; a section read too short or too long would shift
  // whatever follows a style in a stream.
  EXPECT_EQ(Position(stream.get()), end);
  ExpectSameStyle(*original, *back);
  // Written by this program, it is current: the specular colour is not taken for an old style's.
  EXPECT_EQ(back->specular.r, 0.25f);
  // A style that cannot be read back is not written.
  original->environment.resize(4, original->environment[0]);
  // An environment count of 4 or more is taken by the reader for the size of the light block, so a
  // style with four environment slots could not be told apart and is refused.
  EXPECT_EQ(WriteStyle(*original, stream.get()), E_INVALIDARG);
}

TEST(DisplayStyle, StyleRecordsKeepTheirPlaceInTheStream) {
  // A type-7 record laid out by python: mark 5, two words, the name "Steel", a style with one light,
  // the trailer; a type-9 record follows.
  const std::string bytes = PythonBytes(
      "style = material(colour(1, 1, 1, 1), 0.9, 0) + effect(3) + P('<I', 0) + scene\n"
      "style += P('<IIII', 0, 0, 0, 132) + P('<I', 1) + b'L' * 128 + version(b'20.00.00.96') + P('<I', 0)\n"
      "out = P('<HH', 7, 0x200) + P('<III', 5, 11, 12) + P('<I', 5) + 'Steel'.encode('utf-16-le')\n"
      "out += style + b'\\xed' + P('<HH', 9, 0x200)\n");
  ComPtr<IStream> stream = StreamOf(bytes);
  RecordHolder record;
  ASSERT_EQ(ReadRecord(stream.get(), nullptr, &record), S_OK);
  ASSERT_TRUE(record.style && record.style->style);
  EXPECT_EQ(record.style->name, u"Steel");
  EXPECT_EQ(record.style->words[1], 12u);
  EXPECT_EQ(record.style->style->lights.size(), 1u);
  // The stored effect replaces the default, whose first word is 3 with the top bit set.
  EXPECT_EQ(record.style->style->effects[0].words[0], 3u);
  // The four bytes left are the header of the type-9 record, so the style record took its own
  // trailer and no more.
  EXPECT_EQ(Position(stream.get()), bytes.size() - 4);
  ASSERT_EQ(ReadRecord(stream.get(), nullptr, &record), S_OK);
  // A type that is not known is still a successful read, with the type reported.
  EXPECT_EQ(record.type, 9);
  // Our writer's record reads back; a mark other than 5 and a damaged style fail the record.
  StyleHolder holder;
  // release() hands the pointer over without dropping the reference; the temporary StylePtr would
  // otherwise free the style at the end of this line.
  holder.style = RichStyle().release();
  holder.name = u"Rich";
  ComPtr<IStream> written;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, written.put()), S_OK);
  ASSERT_EQ(WriteRecord(written.get(), record_type::kStyle, kRecordVersion, &holder), S_OK);
  const std::string ours = Contents(written.get());
  ComPtr<IStream> again = StreamOf(ours);
  ASSERT_EQ(ReadRecord(again.get(), nullptr, &record), S_OK);
  ASSERT_TRUE(record.style);
  EXPECT_EQ(record.style->name, u"Rich");
  ExpectSameStyle(*holder.style, *record.style->style);
  // The header takes bytes 0 to 3 and the mark 4 to 7. A cut at 9 leaves one byte of the first
  // word, half the length falls inside the style, and one byte less than the whole takes away just
  // the trailer.
  for (size_t cut : {size_t(6), size_t(9), ours.size() / 2, ours.size() - 1}) {
    std::string damaged = ours.substr(0, cut);
    // The value 6 is no cut: it keeps the full length and changes the mark from 5 to 6. The
    // explicit length 4 is needed because the literal contains zeros.
    if (cut == 6) damaged = ours.substr(0, 4) + std::string("\x06\0\0\0", 4) + ours.substr(8);
    ComPtr<IStream> bad = StreamOf(damaged);
    EXPECT_TRUE(FAILED(ReadRecord(bad.get(), nullptr, &record))) << cut;
    // The holder still had a good style from the read before the loop, so a failed read has to
    // clear it and not leave the old one to be used.
    EXPECT_EQ(record.style, nullptr);
  }
}

TEST(StyleSignatures, DefaultsSignAlikeAndOnlyEightLightsCount) {
  StylePtr a = NewStyle(), b = NewStyle();
  EXPECT_EQ(SceneSignature(a.get()), SceneSignature(b.get()));
  EXPECT_EQ(a->materialSignature, b->materialSignature);
  EXPECT_NE(a->materialSignature, 0u);
  // The material signature of a default style, worked out by python from the component rules.
  const std::string python =
      "import struct, zlib, math\n"
      "def crc(b): return zlib.crc32(b) ^ 0xFFFFFFFF\n"
      "def word(w): return crc(struct.pack('<I', w))\n"
      "def comb(*h): return crc(struct.pack('<%dI' % len(h), *h))\n"
      "def fl(x):\n"
      "    x = struct.unpack('<f', struct.pack('<f', x))[0]\n"
      "    if abs(x) < 1.1920929e-7 or abs(x) > 1e20: return word(0x19561117)\n"
      "    f, w = math.modf(x)\n"
      "    return crc(struct.pack('<ii', int(w), int(f * 8388608)))\n"
      "def col(*c): return comb(*[fl(v) for v in c])\n"
      "null = word(0x19600806)\n"
      "g = 128 / 255\n"
      "wire = comb(fl(1), fl(1), word(1), word(0xFFFF), col(g, g, g, 1))\n"
      "print(comb(word(1), word(0), wire, col(1, 1, 1, 1), col(1, 1, 1, 1), col(1, 1, 1, 1), col(0, 0, 0, 1),\n"
      "           col(0, 0, 0, 1), fl(0.9), fl(0), fl(0), fl(0), null, null, null, null))\n";
  // The script's checksum is CRC-32 without the final inversion. A float is first rounded to four
  // bytes, then hashed as its whole part and its fraction times 2^23: 2.5 gives 2 and 4194304.
  // Values close to zero or huge hash as one fixed word instead.
  auto run = lumen::testing::RunCommand({SystemPython(), "-c", python});
  ASSERT_EQ(run.status, 0) << run.err;
  // The signature uses all 32 bits, so it is parsed as unsigned; stoi would throw on values above
  // 2^31 - 1.
  EXPECT_EQ(a->materialSignature, static_cast<uint32_t>(std::stoul(run.out)));
  // Ten lights hash as their first eight.
  a->lights.resize(10);
  b->lights.resize(8);
  // The tenth light lies beyond the eight that count, so this change must not show in the
  // signature.
  a->lights[9].flags = 1;
  EXPECT_EQ(SceneSignature(a.get()), SceneSignature(b.get()));
  // Index 7 is the last light that counts, which fixes the limit from the other side.
  b->lights[7].parameters[0] = 2.5f;
  EXPECT_NE(SceneSignature(a.get()), SceneSignature(b.get()));
  // The dump marks what differs, and names what is absent.
  b->lights[7].parameters[0] = 0;
  b->diffuse.g = 0.5f;
  const std::string dump = DumpStyles(a.get(), b.get());
  EXPECT_EQ(dump.find("-----Dump begin-----\n"), 0u);
  // Names are padded on the left to end in column 28: 18 spaces before the 10 letters of
  // m_sDiffuse, 17 before the 11 of m_sSpecular.
  EXPECT_NE(dump.find(std::string(18, ' ') + "m_sDiffuse: 0x"), std::string::npos) << dump;
  // The mark has to close the diffuse line, directly before the line of the specular colour.
  EXPECT_NE(dump.find(" <----\n" + std::string(17, ' ') + "m_sSpecular"), std::string::npos) << dump;
  EXPECT_NE(dump.find("pTexture(NULL)"), std::string::npos);
  EXPECT_NE(dump.find("m_pFog(NULL)"), std::string::npos);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 28);
  // Each mark holds one '<', so exactly one line is marked, although the styles still have ten and
  // eight lights.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '<'), 1);
}

}  // namespace
}  // namespace prism
