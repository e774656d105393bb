#include "settings_words.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace oxu_settings {
namespace {
void skip_blanks(FILE* in) {
  int c;
  while ((c = std::getc(in)) == ' ' || c == '\t') {
  }
  if (c != EOF) std::ungetc(c, in);
}

// Characters while `take` accepts them, at most `limit`; the first refused one stays in the stream.
template <typename Accept>
std::string take_while(FILE* in, size_t limit, Accept take) {
  std::string text;
  int c;
  while (text.size() < limit && (c = std::getc(in)) != EOF) {
    if (!take(c, text)) {
      std::ungetc(c, in);
      break;
    }
    text += static_cast<char>(c);
  }
  return text;
}
}  // namespace

std::string read_word(FILE* in, size_t limit) {
  skip_blanks(in);
  return take_while(in, limit, [](int c, const std::string&) { return !std::isspace(c); });
}

std::string rest_of_line(FILE* in, size_t limit) {
  skip_blanks(in);
  std::string rest = take_while(in, limit, [](int c, const std::string&) { return c != '\n'; });
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
  return rest;
}

bool read_integer(FILE* in, int32_t* value) {
  skip_blanks(in);
  std::string digits = take_while(in, 20, [](int c, const std::string& so_far) {
    return std::isdigit(c) || (so_far.empty() && (c == '-' || c == '+'));
  });
  int64_t n = 0;
  const char* first = digits.c_str() + (digits[0] == '+' ? 1 : 0);
  auto [end, error] = std::from_chars(first, digits.c_str() + digits.size(), n);
  if (error != std::errc() || end != digits.c_str() + digits.size()) return false;  // an unread sign is lost
  *value = static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
  return true;
}

bool read_real(FILE* in, double* value) {
  skip_blanks(in);
  std::string text = take_while(in, 64, [](int c, const std::string&) {
    return std::isdigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  });
  if (text.empty()) return false;
  const char* first = text.c_str() + (text[0] == '+' ? 1 : 0);
  double v = 0;
  auto [end, error] = std::from_chars(first, text.c_str() + text.size(), v);
  if (error != std::errc() || end != text.c_str() + text.size()) return false;
  *value = v;
  return true;
}

std::string real_text(double value) {
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return error == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}
}  // namespace oxu_settings
