#include "settings_readers.h"

#include <cstdlib>

#include "path_list.h"
#include "product_registry.h"
#include "registry_setting.h"

namespace prism {
namespace {

std::string Slashed(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

std::string PathOf(const std::string& branch, const char* name, const char* sub_name = nullptr) {
  std::string path = branch + "/" + (name ? name : "");
  if (sub_name) path += std::string("/") + sub_name;
  return path.substr(0, 260);
}

constexpr uint32_t kExisting = 2;

}  // namespace

const std::string& DebugBranch() {
  static const std::string branch = Slashed("HKEY_CURRENT_USER\\" + ProductVersionKey() + "\\DEBUG");
  return branch;
}

const std::string& RenderBranch() {
  static const std::string branch = Slashed("HKEY_CURRENT_USER\\" + ProductKey() + "\\Render");
  return branch;
}

const std::string& PrefSetsBranch() {
  static const std::string branch = Slashed("HKEY_CURRENT_USER\\" + ProductVersionKey() + "\\PrefSets");
  return branch;
}

uint32_t ReadDebugSwitch(const char* name, uint32_t fallback) {
  RegistrySetting setting(PathOf(DebugBranch(), name), DWORD(fallback), kExisting, RegistrySetting::kReadOnce);
  return static_cast<uint32_t>(setting.AsValueRecord().value);
}

bool ReadDebugFlag(const char* name, uint32_t fallback) { return ReadDebugSwitch(name, fallback) != 0; }

std::string ReadDebugText(const char* name, const char* fallback) {
  RegistrySetting setting(PathOf(DebugBranch(), name), fallback, kExisting, RegistrySetting::kReadOnce);
  return setting.AsText();
}

bool ReadRenderFlag(const char* name, uint32_t fallback) { return ReadRenderInteger(name, fallback) != 0; }

uint32_t ReadRenderInteger(const char* name, uint32_t fallback) {
  RegistrySetting setting(PathOf(RenderBranch(), name), DWORD(fallback), kExisting, 0);
  return static_cast<uint32_t>(setting.AsInteger());
}

double ReadRenderDouble(const char* name, double fallback) {
  RegistrySetting setting(PathOf(RenderBranch(), name), fallback, kExisting, 0);
  return setting.AsDouble();
}

std::string ReadRenderText(const char* name, const char* fallback) {
  RegistrySetting setting(PathOf(RenderBranch(), name), fallback, kExisting, RegistrySetting::kReadOnce);
  return setting.AsText();
}

void WriteRenderDouble(const char* name, double value) {
  RegistrySetting setting(PathOf(RenderBranch(), name), value, kExisting, 0);
  setting.SetDouble(value);
}

bool ReadPrefFlag(const char* name, const char* sub_name, uint32_t fallback) {
  return ReadPrefInteger(name, sub_name, fallback) != 0;
}

uint32_t ReadPrefInteger(const char* name, const char* sub_name, uint32_t fallback) {
  RegistrySetting setting(PathOf(PrefSetsBranch(), name, sub_name), DWORD(fallback), kExisting,
                          RegistrySetting::kReadOnce);
  return static_cast<uint32_t>(setting.AsValueRecord().value);
}

double ReadPrefDouble(const char* name, const char* sub_name, double fallback) {
  RegistrySetting setting(PathOf(PrefSetsBranch(), name, sub_name), 0);
  return setting.valid() ? static_cast<double>(setting.AsValueRecord().value) : fallback;
}

void WritePrefValue(const char* name, const char* sub_name, uint32_t value) {
  ValueRecord record;
  RegistrySetting setting(PathOf(PrefSetsBranch(), name, sub_name), record, kExisting, 0);
  record.type = 2;
  record.value = value;
  setting.SetValueRecord(record);
}

NamedRenderFlag::NamedRenderFlag(const char16_t* flag_name, uint32_t flag_default)
    : name(flag_name ? flag_name : u""), fallback(flag_default) {
  std::string narrow(name.begin(), name.end());
  value = ReadRenderFlag(narrow.c_str(), fallback);
}

namespace {
PathList g_imagePath;
bool g_imagePathRead = false;
}  // namespace

std::string ImageSearchPath() {
  if (!g_imagePathRead) {
    g_imagePathRead = true;
    const char* env = std::getenv("JRENDER_IMAGEPATH");
    if (env && *env) g_imagePath.Add(std::string(env).substr(0, 259));
    else g_imagePath.Add(ReadDebugText("IMAGE_PATH", "..\\Images"));
  }
  return g_imagePath.Text();
}

void AddImageSearchFolder(const std::string& folder) {
  ImageSearchPath();
  g_imagePath.Add(folder);
}

void ResetImageSearchPath() {
  g_imagePath.Set("");
  g_imagePathRead = false;
}

}  // namespace prism
