// Value lists of device options built from settings lines: entries of a name and its data, where a
// text "name@hex" carries bytes written as hexadecimal pairs. The data is written back as it was
// read, so that settings written and read again keep it.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "oxu_plot_settings.h"

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
ValueEntry end_entry() { return ValueEntry{-1, nullptr, nullptr, -1, -1, {-1, -1}}; }
}  // namespace

void* oxu_hex_bytes_parse(const char* text) {
  const size_t digits = std::strlen(text);
  for (size_t i = 0; i < digits; ++i)
    if (hex_digit(text[i]) < 0) return nullptr;
  const int32_t count = static_cast<int32_t>(digits / 2);
  auto* data = static_cast<unsigned char*>(std::malloc(sizeof(int32_t) + count));
  if (data == nullptr) return nullptr;
  std::memcpy(data, &count, sizeof count);
  for (int32_t i = 0; i < count; ++i)
    data[sizeof count + i] = static_cast<unsigned char>(hex_digit(text[2 * i]) << 4 | hex_digit(text[2 * i + 1]));
  return data;
}

int32_t oxu_value_list_count(const ValueEntry* list) {
  int32_t n = 0;
  while (list != nullptr && list[n].name_number != -1) ++n;
  return n;
}

ValueEntry* oxu_value_list_add(ValueEntry** list, const char* text) {
  const int32_t n = oxu_value_list_count(*list);
  const char* at = std::strchr(text, '@');
  ValueEntry entry{-255, nullptr, nullptr, n, 0, {-1, -1}};
  entry.name = at != nullptr ? strndup(text, static_cast<size_t>(at - text)) : strdup(text);
  entry.data = at != nullptr ? oxu_hex_bytes_parse(at + 1) : strdup(text);
  entry.data_is_bytes = at != nullptr ? 1 : 0;
  auto* grown = static_cast<ValueEntry*>(std::realloc(*list, sizeof(ValueEntry) * (n + 2)));
  if (entry.name == nullptr || entry.data == nullptr || grown == nullptr) {
    std::free(entry.name);
    std::free(entry.data);
    if (grown != nullptr) grown[n] = end_entry(), *list = grown;  // a first entry's array had no end yet
    return nullptr;
  }
  grown[n] = entry;
  grown[n + 1] = end_entry();
  *list = grown;
  return &grown[n];
}

void oxu_value_list_free(ValueEntry** list) {
  for (int32_t i = 0, n = oxu_value_list_count(*list); i < n; ++i) {
    std::free((*list)[i].name);
    std::free((*list)[i].data);
  }
  std::free(*list);
  *list = nullptr;
}

std::string oxu_value_entry_text(const ValueEntry* entry) {
  std::string text = entry->name != nullptr ? entry->name : "";
  if (entry->data_is_bytes == 0 || entry->data == nullptr) return text;
  static const char kHex[] = "0123456789ABCDEF";
  int32_t count;
  std::memcpy(&count, entry->data, sizeof count);
  const auto* bytes = static_cast<const unsigned char*>(entry->data) + sizeof count;
  text += '@';
  for (int32_t i = 0; i < count; ++i) text += kHex[bytes[i] >> 4], text += kHex[bytes[i] & 15];
  return text;
}
