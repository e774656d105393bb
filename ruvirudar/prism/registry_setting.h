// RegistrySetting: one registry value bound to a typed default. It reads the value when made (and,
// unless read-once, at every view), writes the default back when asked to, and converts between the
// stored registry type and the integer, double, text and value-record views. Numbers are converted
// without regard to the process's locale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "registry/registry.h"

namespace prism {

// The 16-byte value record: a type word, then an 8-byte value (its low word is "word 2").
struct ValueRecord {
  uint32_t type = 0;
  uint32_t reserved = 0;
  uint64_t value = 0;
};
static_assert(sizeof(ValueRecord) == 16);

class RegistrySetting {
 public:
  // Access flags.
  static constexpr uint32_t kCloseAfterAccess = 1;
  static constexpr uint32_t kReadOnce = 2;

  // Paths are "ROOT\key\...\value" ('/' accepted for '\'). Open mode 0 creates the key and writes
  // the default when the value is missing; any other mode opens an existing key only and writes
  // nothing, and mode 2 turns into 0 when a write needs the key.
  RegistrySetting(const std::string& path, DWORD fallback, uint32_t open_mode, uint32_t flags);
  RegistrySetting(const std::string& path, uint32_t flags);  // a DWORD without default, open mode 2
  RegistrySetting(const std::string& path, double fallback, uint32_t open_mode, uint32_t flags);
  RegistrySetting(const std::string& path, const char* fallback, uint32_t open_mode, uint32_t flags);
  RegistrySetting(const std::string& path, const ValueRecord& fallback, uint32_t open_mode, uint32_t flags);
  ~RegistrySetting();
  RegistrySetting(const RegistrySetting&) = delete;
  RegistrySetting& operator=(const RegistrySetting&) = delete;

  LONG Read();
  int32_t AsInteger();
  double AsDouble();
  ValueRecord AsValueRecord();
  std::string AsText();

  LONG Write();
  LONG SetDouble(double x);
  LONG SetValueRecord(const ValueRecord& record);

  bool valid() const { return valid_; }
  bool defaultWritten() const { return defaultWritten_; }
  int32_t kind() const { return kind_; }
  DWORD type() const { return type_; }
  const std::string& keyPath() const { return keyPath_; }
  const std::string& valueName() const { return valueName_; }

 private:
  void Construct(const std::string& path, DWORD type, std::vector<uint8_t> fallback, uint32_t open_mode,
                 uint32_t flags);
  LONG OpenKey();
  void CloseKey();
  std::string StoredText() const;

  bool valid_ = false;
  bool defaultWritten_ = false;
  bool constructing_ = false;
  HKEY key_ = nullptr;
  HKEY root_ = nullptr;
  std::string keyPath_;
  std::string valueName_;
  DWORD type_ = REG_NONE;
  std::vector<uint8_t> data_;
  uint32_t flags_ = 0;
  int32_t kind_ = 0;
  uint32_t openMode_ = 0;
};

// Whether settings trace their lookups to the debugger output (the start-up switch
// "TraceRegistryLookups").
void SetTraceRegistryLookups(bool on);

// Locale-independent "%lf" and "%d" forms.
std::string FormatDouble(double x);
double ParseDouble(const std::string& text);
int32_t ParseInteger(const std::string& text);

}  // namespace prism
