/*
 * Judges whether a stream is HTML from the tags in roughly its first kilobyte. IsHtml pulls bytes
 * through a ByteReader, gathers each tag's text and has TagCode look up its name; one title, head,
 * body or html tag is enough, otherwise five other known tags are needed. A control character
 * outside a tag, apart from tabs and line breaks, makes the answer no. Reading starts where the
 * stream stands, and its position is not put back.
 */
#include "html_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "kernel/ascii_text.h"

namespace lumen::html {
namespace {

struct Tag {
  const char* name;
  int code;
};

// Compared in this order; the first equal name gives the code.
constexpr Tag kTags[] = {
    {"a", 8},        {"frame", 57},   {"title", 1},      {"tt", 25},        {"b", 26},       {"i", 27},
    {"em", 28},      {"strong", 29},  {"code", 30},      {"samp", 31},      {"kbd", 32},     {"var", 33},
    {"cite", 34},    {"strike", 36},  {"h1", 2},         {"h2", 3},         {"h3", 4},       {"h4", 5},
    {"h5", 6},       {"h6", 7},       {"address", 10},   {"xmp", 11},       {"listing", 20}, {"plaintext", 19},
    {"p", 9},        {"ul", 12},      {"ol", 13},        {"menu", 22},      {"dir", 23},     {"li", 14},
    {"dl", 15},      {"dt", 16},      {"dd", 17},        {"pre", 18},       {"blockquote", 35}, {"isindex", 21},
    {"hr", 39},      {"base", 41},    {"br", 40},        {"img", 24},       {"fig", 52},     {"select", 42},
    {"option", 43},  {"input", 37},   {"textarea", 44},  {"form", 38},      {"sup", 50},     {"sub", 51},
    {"head", 54},    {"u", 55},       {"body", 56},      {"table", 45},     {"caption", 46}, {"tr", 48},
    {"th", 47},      {"td", 49},      {"html", 58},      {"center", 59},    {"small", 60},   {"big", 61},
    {"font", 62},    {"div", 63},     {"style", 64},     {"s", 36},         {"script", 65},  {"meta", 66},
};
static_assert(std::size(kTags) == 66);

// These four must match their rows in kTags: with a differing number, IsHtml would count that tag
// among the others.
constexpr int kTitle = 1;
constexpr int kHead = 54;
constexpr int kBody = 56;
constexpr int kHtml = 58;

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The stream in pieces of 1024 bytes; past its end every byte is NUL and the end flag is set.
class ByteReader {
 public:
  explicit ByteReader(IStream* stream) : stream_(stream) { Refill(); }

  // Turns true only once a read brings nothing, so after the last byte it is still false until
  // Next has returned a NUL.
  bool end() const { return end_; }
  char Next() {
    if (position_ >= fill_ && !Refill()) return 0;
    return static_cast<char>(buffer_[position_++]);
  }

 private:
  bool Refill() {
    ULONG n = 0;
    position_ = 0;
    if (FAILED(stream_->Read(buffer_, sizeof buffer_, &n)) || n == 0) {
      fill_ = 0;
      end_ = true;
      return false;
    }
    fill_ = n;
    return true;
  }

  IStream* stream_;
  uint8_t buffer_[1024];
  size_t position_ = 0;
  size_t fill_ = 0;
  bool end_ = false;
};

}  // namespace

// Cutting at the first white space drops the attributes: "BODY bgcolor=red" gives 56. Empty text
// and unknown names give -1.
int TagCode(std::string_view text) {
  size_t cut = 0;
  while (cut < text.size() && !IsWhiteSpace(text[cut])) ++cut;
  text = text.substr(0, cut);
  for (const Tag& tag : kTags) {
    if (EqualsAsciiNoCase(text, tag.name)) return tag.code;
  }
  return -1;
}

bool IsHtml(IStream* stream, uint64_t size) {
  if (!stream) return false;
  ByteReader reader(stream);
  // A size of 100 gives 98, and large sizes give 1023. The arithmetic is signed so that size 0
  // ends below zero and is refused; unsigned, it would wrap round and give 1023.
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(size) - 1, 1024) - 1;
  if (limit <= 0) return false;
  int64_t counter = 1;
  bool title = false, head = false, body = false, html = false;
  int others = 0;
  do {
    // Matters when the stream is shorter than size and a tag ran to its end: the NUL from Next
    // would count as a control character and discard the tags found.
    if (reader.end()) break;
    char c = reader.Next();
    // In a do loop, continue still evaluates the condition, so skipped bytes count towards the
    // limit.
    if (c == '\r' || c == '\n' || c == '\t') continue;
    if (c == '<') {
      // The tag is read to its ">" (past the limit if need be); "/" is dropped, so closing tags
      // count as their opening ones.
      std::string stored;
      char t = 0;
      do {
        t = reader.Next();
        ++counter;
        if (t != '/' && stored.size() < 99) stored.push_back(t);
      } while (t != '>' && !reader.end());
      // Takes off the closing bracket, or the NUL at the stream's end. In a tag cut at 99
      // characters it takes one well behind any known name.
      if (!stored.empty()) stored.pop_back();
      switch (TagCode(stored)) {
        case kTitle:
          title = true;
          break;
        case kHead:
          head = true;
          break;
        case kBody:
          body = true;
          break;
        case kHtml:
          html = true;
          break;
        case -1:
          break;
        default:
          ++others;
          break;
      }
      continue;
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented or
    // UTF-8 text would be refused.
    if (static_cast<unsigned char>(c) < 0x20) return false;
  } while (counter++ < limit);
  return title || head || body || html || others >= 5;
}

}  // namespace lumen::html
