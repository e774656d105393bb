#include "registry_script.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "com/registry_value.h"
#include "registry/registry.h"

namespace lumen {
namespace {

enum class Flag { None, NoRemove, ForceRemove, Delete };

struct Value {
  DWORD type = REG_SZ;
  std::vector<uint8_t> data;
};

struct Key;

struct Entry {
  // Either a key or a named value.
  std::unique_ptr<Key> key;
  std::string valueName;
  Value value;
};

struct Key {
  std::string name;
  Flag flag = Flag::None;
  bool hasDefault = false;
  Value defaultValue;
  std::vector<Entry> entries;
};

struct Root {
  HKEY hkey = nullptr;
  std::vector<Entry> entries;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool Parse(std::vector<Root>* roots) {
    std::string token;
    while (Next(&token)) {
      Root root;
      root.hkey = RootOf(token);
      if (!root.hkey) return Fail("unknown root key '" + token + "'");
      if (!Expect("{")) return false;
      if (!ParseBody(&root.entries)) return false;
      roots->push_back(std::move(root));
    }
    return error_.empty();
  }

  const std::string& error() const { return error_; }

 private:
  static HKEY RootOf(const std::string& name) {
    if (name == "HKCR" || name == "HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
    if (name == "HKCU" || name == "HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
    if (name == "HKLM" || name == "HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
    if (name == "HKU" || name == "HKEY_USERS") return HKEY_USERS;
    return nullptr;
  }

  bool Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // A token: a quoted text (quoted_ set), or a run of non-space characters.
  bool Next(std::string* token) {
    quoted_ = false;
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
    if (pos_ >= text_.size()) return false;
    token->clear();
    if (text_[pos_] == '\'') {
      quoted_ = true;
      ++pos_;
      while (true) {
        if (pos_ >= text_.size()) return Fail("unterminated text");
        char c = text_[pos_++];
        if (c == '\'') {
          if (pos_ < text_.size() && text_[pos_] == '\'') {
            token->push_back('\'');
            ++pos_;
            continue;
          }
          return true;
        }
        token->push_back(c);
      }
    }
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ') token->push_back(text_[pos_++]);
    return true;
  }

  bool Peek(std::string* token, bool* quoted) {
    size_t saved = pos_;
    bool ok = Next(token);
    *quoted = quoted_;
    pos_ = saved;
    return ok;
  }

  bool Expect(const char* what) {
    std::string token;
    if (!Next(&token) || quoted_ || token != what) return Fail(std::string("expected '") + what + "'");
    return true;
  }

  bool ParseValue(Value* value) {
    std::string type, text;
    if (!Next(&type) || quoted_) return Fail("expected a value type");
    if (!Next(&text) || !quoted_) return Fail("expected a quoted value");
    if (type == "s") {
      value->type = REG_SZ;
      value->data.assign(text.begin(), text.end());
      value->data.push_back(0);
      return true;
    }
    if (type == "d") {
      char* end = nullptr;
      errno = 0;
      unsigned long long number = std::strtoull(text.c_str(), &end, 0);
      if (text.empty() || *end != 0 || errno != 0 || number > 0xFFFFFFFFull) return Fail("bad DWORD '" + text + "'");
      DWORD dword = static_cast<DWORD>(number);
      value->type = REG_DWORD;
      value->data = {static_cast<uint8_t>(dword), static_cast<uint8_t>(dword >> 8), static_cast<uint8_t>(dword >> 16),
                     static_cast<uint8_t>(dword >> 24)};
      return true;
    }
    if (type == "b") {
      if (text.size() % 2 != 0) return Fail("odd binary value");
      value->type = REG_BINARY;
      value->data.clear();
      for (size_t i = 0; i < text.size(); i += 2) {
        auto hex = [](char c) -> int {
          return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        int hi = hex(text[i]), lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0) return Fail("bad binary value");
        value->data.push_back(static_cast<uint8_t>(hi * 16 + lo));
      }
      return true;
    }
    return Fail("unknown value type '" + type + "'");
  }

  // Entries up to the closing brace.
  bool ParseBody(std::vector<Entry>* entries) {
    while (true) {
      std::string token;
      if (!Next(&token)) return Fail("missing '}'");
      if (!quoted_ && token == "}") return true;
      Entry entry;
      if (!quoted_ && token == "val") {
        if (!Next(&entry.valueName)) return Fail("expected a value name");
        if (!Expect("=")) return false;
        if (!ParseValue(&entry.value)) return false;
        entries->push_back(std::move(entry));
        continue;
      }
      auto key = std::make_unique<Key>();
      if (!quoted_ && (token == "NoRemove" || token == "ForceRemove" || token == "Delete")) {
        key->flag = token == "NoRemove" ? Flag::NoRemove : token == "ForceRemove" ? Flag::ForceRemove : Flag::Delete;
        if (!Next(&token)) return Fail("expected a key name");
      }
      if (token.empty() || (!quoted_ && (token == "{" || token == "}" || token == "="))) return Fail("expected a key name");
      key->name = token;
      std::string next;
      bool nextQuoted = false;
      if (Peek(&next, &nextQuoted) && !nextQuoted && next == "=") {
        Next(&next);
        if (!ParseValue(&key->defaultValue)) return false;
        key->hasDefault = true;
      }
      if (Peek(&next, &nextQuoted) && !nextQuoted && next == "{") {
        Next(&next);
        if (!ParseBody(&key->entries)) return false;
      }
      entry.key = std::move(key);
      entries->push_back(std::move(entry));
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool quoted_ = false;
  std::string error_;
};

bool Substitute(std::string_view script, const RegistryScriptVariables& variables, std::string* out,
                std::string* error) {
  out->clear();
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '%') {
      out->push_back(script[i]);
      continue;
    }
    size_t end = script.find('%', i + 1);
    if (end == std::string_view::npos) {
      *error = "unterminated variable";
      return false;
    }
    std::string_view name = script.substr(i + 1, end - i - 1);
    if (name.empty()) {
      out->push_back('%');
    } else {
      bool found = false;
      for (const auto& [key, value] : variables) {
        if (key == name) {
          // A value lands inside a quoted text, where a quote must be doubled.
          for (char c : value) {
            out->push_back(c);
            if (c == '\'') out->push_back('\'');
          }
          found = true;
          break;
        }
      }
      if (!found) {
        *error = "unknown variable %" + std::string(name) + "%";
        return false;
      }
    }
    i = end;
  }
  return true;
}

bool SetValue(HKEY root, const std::string& path, const char* name, const Value& value) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueEx(key, name, 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

void DeleteValue(HKEY root, const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValue(key, name);
  RegCloseKey(key);
}

std::string Join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "\\" + name; }

bool Install(HKEY root, const std::string& path, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    if (!e.key) {
      if (!SetValue(root, path, e.valueName.c_str(), e.value)) return false;
      continue;
    }
    const Key& k = *e.key;
    const std::string keyPath = Join(path, k.name);
    if (k.flag == Flag::Delete) {
      RegRemoveTree(root, keyPath);
      continue;
    }
    if (k.flag == Flag::ForceRemove) RegRemoveTree(root, keyPath);
    if (!RegCreatePath(root, keyPath)) return false;
    if (k.hasDefault && !SetValue(root, keyPath, nullptr, k.defaultValue)) return false;
    if (!Install(root, keyPath, k.entries)) return false;
  }
  return true;
}

bool Uninstall(HKEY root, const std::string& path, const std::vector<Entry>& entries) {
  bool ok = true;
  for (const Entry& e : entries) {
    if (!e.key) {
      DeleteValue(root, path, e.valueName.c_str());
      continue;
    }
    const Key& k = *e.key;
    const std::string keyPath = Join(path, k.name);
    if (k.flag == Flag::Delete) continue;
    if (k.flag == Flag::NoRemove) {
      ok = Uninstall(root, keyPath, k.entries) && ok;
      continue;
    }
    LONG result = RegRemoveTree(root, keyPath);
    ok = (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) && ok;
  }
  return ok;
}

}  // namespace

HRESULT RunRegistryScript(std::string_view script, bool install, const RegistryScriptVariables& variables,
                          std::string* error) {
  std::string text, problem;
  if (!Substitute(script, variables, &text, &problem)) {
    if (error) *error = problem;
    return DISP_E_EXCEPTION;
  }
  std::vector<Root> roots;
  Parser parser(text);
  if (!parser.Parse(&roots)) {
    if (error) *error = parser.error();
    return DISP_E_EXCEPTION;
  }
  bool ok = true;
  for (const Root& root : roots) ok = (install ? Install(root.hkey, "", root.entries) : Uninstall(root.hkey, "", root.entries)) && ok;
  if (!ok) {
    if (error) *error = "a key or value could not be written";
    return REGDB_E_WRITEREGDB;
  }
  return S_OK;
}

}  // namespace lumen
