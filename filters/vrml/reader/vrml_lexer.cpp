// The byte source and the lexical readers of the VRML parser: white space and comments, words,
// numbers read as "%lf" and "%i" read them but whatever the process locale, and quoted strings.
#include <locale.h>

#include <cmath>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vrml_parser.h"

// ---- Source -------------------------------------------------------------------------------------------------
bool VrmlSource::fill() {
  start_ += static_cast<int64_t>(length_);
  position_ = 0;
  length_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  return length_ > 0;
}

void VrmlSource::unget() {
  if (position_ > 0) --position_;
  else seek(tell() - 1);
}

bool VrmlSource::seek(int64_t position) {
  if (position < 0) return false;
  if (position >= start_ && position <= start_ + static_cast<int64_t>(length_)) {
    position_ = static_cast<size_t>(position - start_);
    return true;
  }
  if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) return false;
  start_ = position;
  length_ = position_ = 0;
  return true;
}

// ---- White space and words ---------------------------------------------------------------------------------
namespace {
bool is_space(int c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

bool is_word_byte(int c) {
  if (c < 0 || c <= 31 || c == 127) return false;
  return std::strchr(" #',.[]{}\\", c) == nullptr;
}
}  // namespace

int vrml_skip_space(VrmlParser* p) {
  VrmlSource* s = p->stream;
  for (;;) {
    int c = s->get();
    if (c == '\n') ++p->line;
    if (is_space(c)) continue;
    if (c == '#') {
      do c = s->get();
      while (c >= 0 && c != '\n' && c != '\r');
      if (c >= 0) s->unget();
      continue;
    }
    if (c >= 0) s->unget();
    return c;
  }
}

int32_t vrml_read_word(VrmlParser* p, char* word, bool no_digit) {
  word[0] = '\0';
  int c = vrml_skip_space(p);
  if (c < 0) return OXU_NO_MORE;
  if (!is_word_byte(c) || (no_digit && (std::isdigit(c) || c == '+' || c == '-'))) return OXU_E_ARGUMENT;
  VrmlSource* s = p->stream;
  size_t n = 0;
  while ((c = s->get()) >= 0 && is_word_byte(c))
    if (n < kVrmlWordLength) word[n++] = static_cast<char>(c);
  if (c >= 0) s->unget();
  word[n] = '\0';
  return OXU_OK;
}

// ---- Numbers ---------------------------------------------------------------------------------------------------
namespace {
locale_t c_locale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

bool is_hex(int c) { return std::isxdigit(c) != 0; }

// Takes the bytes "%lf" would take from the source into `text`: a sign, then "inf"/"nan" words, a
// hexadecimal number with a "p" exponent, or decimal digits with a point and an "e" exponent.
void take_float_text(VrmlSource* s, std::string& text) {
  int c = s->get();
  auto take = [&] {
    text += static_cast<char>(c);
    c = s->get();
  };
  if (c == '+' || c == '-') take();
  if (c == 'i' || c == 'I' || c == 'n' || c == 'N') {
    while (c >= 0 && std::isalpha(c) && text.size() < 12) take();
  } else {
    bool hex = false;
    if (c == '0') {
      take();
      if (c == 'x' || c == 'X') {
        hex = true;
        take();
      }
    }
    auto digit = [&](int d) { return hex ? is_hex(d) : std::isdigit(d) != 0; };
    while (c >= 0 && digit(c)) take();
    if (c == '.') {
      take();
      while (c >= 0 && digit(c)) take();
    }
    if ((!hex && (c == 'e' || c == 'E')) || (hex && (c == 'p' || c == 'P'))) {
      take();
      if (c == '+' || c == '-') take();
      while (c >= 0 && std::isdigit(c)) take();
    }
  }
  if (c >= 0) s->unget();
}

// Takes what "%i" would take: a sign, then "0x" and hexadecimal digits, "0" and octal digits, or
// decimal digits.
void take_int_text(VrmlSource* s, std::string& text) {
  int c = s->get();
  auto take = [&] {
    text += static_cast<char>(c);
    c = s->get();
  };
  if (c == '+' || c == '-') take();
  if (c == '0') {
    take();
    if (c == 'x' || c == 'X') {
      take();
      while (c >= 0 && is_hex(c)) take();
    } else {
      while (c >= '0' && c <= '7') take();
    }
  } else {
    while (c >= 0 && std::isdigit(c)) take();
  }
  if (c >= 0) s->unget();
}
}  // namespace

bool vrml_parse_double_text(const char* text, double* value) {
  char* end = nullptr;
  double v = strtod_l(text, &end, c_locale());
  // "nan", "inf" and numbers past the double range are refused: no matrix, point or size of a
  // scene is ever non-finite.
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool vrml_parse_int_text(const char* text, int32_t* value) {
  const char* digits = text;
  bool negative = false;
  if (*digits == '+' || *digits == '-') negative = *digits++ == '-';
  int base = 10;
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits += 2;
  } else if (digits[0] == '0') {
    base = 8;
  }
  if (*digits == '\0') {
    if (base != 16) return false;
    *value = 0;  // "0x" alone reads as 0, as the conversion stops after the prefix
    return true;
  }
  char* end = nullptr;
  errno = 0;
  unsigned long long magnitude = std::strtoull(digits, &end, base);
  if (end == digits || *end != '\0') return false;
  // "%i" keeps the low 32 bits of what does not fit, as the conversion into an int does.
  uint64_t bits = negative ? 0 - static_cast<uint64_t>(magnitude) : static_cast<uint64_t>(magnitude);
  if (errno == ERANGE) bits = negative ? 0 : UINT64_MAX;
  *value = static_cast<int32_t>(static_cast<uint32_t>(bits));
  return true;
}

namespace {
// A plain decimal number ("12", "-3.25", "+.5e-3": no hexadecimal, no "inf" or "nan") read by
// from_chars, which rounds as strtod does; false for anything else, and where from_chars leaves it
// (past the double range either way) to strtod.
bool plain_decimal(const std::string& text, double* value) {
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  for (const char* c = begin; c != end; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c)) && std::strchr(".eE+-", *c) == nullptr) return false;
  if (end - begin > 1 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) return false;
  const std::from_chars_result r = std::from_chars(begin, end, *value);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(*value);
}

// The decimal digits of a number that does not start with 0 ("%i" reads those in octal or
// hexadecimal), accumulated as they are taken; false, with the source where it was, for any other.
bool take_decimal_int(VrmlSource* s, int32_t* value) {
  int c = s->get();
  const bool negative = c == '-';
  const bool sign = c == '+' || c == '-';
  if (sign) c = s->get();
  if (c < '1' || c > '9') {
    if (c >= 0) s->unget();
    if (sign) s->unget();
    return false;
  }
  uint64_t magnitude = 0;
  int digits = 0;
  for (; c >= '0' && c <= '9'; c = s->get(), ++digits) magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
  if (c >= 0) s->unget();
  if (digits > 18) {  // what may not fit: read again the general way
    for (int i = 0; i < digits + (sign ? 1 : 0); ++i) s->unget();
    return false;
  }
  // "%i" keeps the low 32 bits of what does not fit, as the conversion into an int does.
  const uint64_t bits = negative ? 0 - magnitude : magnitude;
  *value = static_cast<int32_t>(static_cast<uint32_t>(bits));
  return true;
}
}  // namespace

int32_t vrml_read_double(VrmlParser* p, double* value) {
  if (vrml_skip_space(p) < 0) return OXU_NO_MORE;
  std::string text;
  take_float_text(p->stream, text);
  if (plain_decimal(text, value)) return OXU_OK;
  return vrml_parse_double_text(text.c_str(), value) ? OXU_OK : OXU_E_ARGUMENT;
}

int32_t vrml_read_int(VrmlParser* p, int32_t* value) {
  if (vrml_skip_space(p) < 0) return OXU_NO_MORE;
  if (take_decimal_int(p->stream, value)) return OXU_OK;
  std::string text;
  take_int_text(p->stream, text);
  return vrml_parse_int_text(text.c_str(), value) ? OXU_OK : OXU_E_ARGUMENT;
}

// ---- Strings ---------------------------------------------------------------------------------------------------
namespace {
// Reads from after the opening quote to after the closing one (or the end); the length of the text
// with its escapes taken away. Counts lines when asked.
size_t measure_string(VrmlParser* p, bool count_lines) {
  VrmlSource* s = p->stream;
  size_t n = 0;
  for (int c = s->get(); c >= 0 && c != '"'; c = s->get()) {
    if (c == '\\') c = s->get();
    if (c < 0) break;
    if (c == '\n' && count_lines) ++p->line;
    ++n;
  }
  return n;
}
}  // namespace

int32_t vrml_read_string(VrmlParser* p, char** text, bool skip) {
  int c = vrml_skip_space(p);
  if (c < 0) return OXU_NO_MORE;
  if (c != '"') return OXU_E_ARGUMENT;
  VrmlSource* s = p->stream;
  s->get();
  int64_t start = s->tell();
  size_t length = measure_string(p, true);
  if (skip) return OXU_OK;
  int64_t end = s->tell();
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return OXU_E_MEMORY;
  s->seek(start);
  size_t n = 0;
  while (n < length) {
    int b = s->get();
    if (b == '\\') b = s->get();
    if (b < 0) break;
    copy[n++] = static_cast<char>(b);
  }
  copy[n] = '\0';
  s->seek(end);
  *text = copy;
  return OXU_OK;
}
