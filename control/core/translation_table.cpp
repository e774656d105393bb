#include "control/core/translation_table.h"

#include "net/url_reader.h"

namespace lumen::control {

void CTranslationTable::LoadText(std::string_view content) {
  sections_ = ParseLabelText(content);
  loaded_ = 1;
}

int CTranslationTable::Load(std::string_view location) {
  std::string content;
  lumen::net::UrlReadOptions options;
  options.size_limit = kMaxFileSize;
  if (location.empty() || !lumen::net::ReadUrlToMemory(location, &content, options).ok()) return 0;
  LoadText(content);
  return 1;
}

bool CTranslationTable::Holds(int section, int number) const {
  auto found = sections_.find(section);
  return found != sections_.end() && found->second.count(number) != 0;
}

int CTranslationTable::GetText(int section, int number, std::string* text) const {
  if (observer_) observer_(section, number);
  auto found = sections_.find(section);
  if (found == sections_.end()) return 0;
  auto entry = found->second.find(number);
  if (entry == found->second.end()) return 0;
  if (text) *text = entry->second;
  return 1;
}

std::string CTranslationTable::GetText(int section, int number) const {
  std::string text;
  GetText(section, number, &text);
  return text;
}

}  // namespace lumen::control
