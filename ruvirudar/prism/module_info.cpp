#include "module_info.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "kernel/format_message.h"
#include "kernel/version_info.h"
#include "product_registry.h"

namespace prism {

VersionText::VersionText(uint32_t packed)
    : parts_{packed >> 24, (packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF} {}

VersionText::VersionText(const std::string& text) {
  std::string spaced = text.substr(0, 127);
  for (char& c : spaced)
    if (!std::isdigit(static_cast<unsigned char>(c))) c = ' ';
  std::istringstream numbers(spaced);
  for (auto& part : parts_) {
    unsigned long value = 0;
    if (!(numbers >> value)) break;
    part = static_cast<uint32_t>(value);
  }
}

VersionText::VersionText(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth)
    : parts_{first, second, third, fourth} {}

std::string VersionText::Display() const {
  char text[64];
  std::snprintf(text, sizeof text, "%.2d.%.2d.%.2d.%.2d", static_cast<int>(parts_[0]), static_cast<int>(parts_[1]),
                static_cast<int>(parts_[2]), static_cast<int>(parts_[3]));
  return text;
}

namespace {

std::string VersionString(const std::vector<uint8_t>& block, const char* translation, const char* key) {
  LPVOID value = nullptr;
  UINT length = 0;
  std::string path = std::string("\\StringFileInfo\\") + translation + key;
  if (!VerQueryValueA(block.data(), path.c_str(), &value, &length) || !value || !length) return {};
  return std::string(static_cast<const char*>(value));
}

}  // namespace

ModuleInfo::ModuleInfo(HMODULE handle) : module(handle) {
  char path[260] = {};
  GetModuleFileNameA(handle, path, sizeof path);
  fileName = path;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  std::vector<uint8_t> block(size);
  if (size && GetFileVersionInfoA(path, 0, size, block.data())) {
    for (const char* translation : {"040904E4\\", "040904B0\\", "000004B0\\"}) {
      std::string company = VersionString(block, translation, "CompanyName");
      std::string file = VersionString(block, translation, "FileVersion");
      std::string product = VersionString(block, translation, "ProductName");
      std::string internal = VersionString(block, translation, "InternalName");
      std::string description = VersionString(block, translation, "FileDescription");
      if (company.empty() && file.empty() && product.empty() && internal.empty() && description.empty()) continue;
      companyName = company;
      fileVersion = VersionText(file);
      productName = product;
      internalName = internal;
      fileDescription = description;
      legalCopyright = VersionString(block, translation, "LegalCopyright");
      legalTrademarks = VersionString(block, translation, "LegalTrademarks");
      productVersion = VersionText(VersionString(block, translation, "ProductVersion"));
      comments = VersionString(block, translation, "Comments");
      releaseDate = VersionString(block, translation, "ReleaseDate");
      break;
    }
  } else {
    fileVersion = productVersion = VersionText(kProductVersion);
    companyName = "Daridarider Solutions";
    productName = "Ruvir Udar";
  }
  if (FARPROC date = GetProcAddress(handle, "GetBuildDate")) buildDate = reinterpret_cast<const char*>(date);
}

VersionText ModuleVersion(HMODULE module) { return ModuleInfo(module).fileVersion; }

std::string SystemMessageText(uint32_t code) {
  char text[256] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 1033, text,
                           sizeof text, nullptr);
  if (!n) {
    std::snprintf(text, sizeof text, "Unknown(%d,%x)", static_cast<int>(code), code);
    return text;
  }
  std::string message(text, n);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

}  // namespace prism
