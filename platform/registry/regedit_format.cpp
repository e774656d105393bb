#include "regedit_format.h"

#include "kernel/ascii_text.h"
#include "kernel/little_endian.h"
#include "kernel/unicode.h"

namespace lumen::registry {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr DWORD kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4, kRegMultiSz = 7;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexNumber(std::string_view s, size_t max_digits, DWORD* out) {
  if (s.empty() || s.size() > max_digits) return false;
  DWORD v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<DWORD>(d);
  }
  *out = v;
  return true;
}

std::string AnsiToUtf8(std::string_view ansi) { return Utf16ToUtf8(Cp1252ToUtf16(ansi)); }

// Splits the text into lines without their CR LF or LF ends.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view l = text_.substr(pos_, end - pos_);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    *line = l;
    return true;
  }
  size_t number() const { return number_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t number_ = 0;
};

class Parser {
 public:
  Parser(std::string_view root_name, KeyTree* tree, ParseError* error)
      : root_name_(root_name), tree_(tree), error_(error) {}

  bool Run(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    LineReader lines(text);
    std::string_view line;
    if (!lines.Next(&line) || TrimBlanks(line) != kHeader) {
      return Fail(1, "the file does not begin with the line \"REGEDIT4\"");
    }
    while (lines.Next(&line)) {
      std::string_view t = TrimBlanks(line);
      if (t.empty() || t.front() == ';') continue;
      bool ok = t.front() == '[' ? Section(lines.number(), t) : ValueLine(lines, t);
      if (!ok) return false;
    }
    return true;
  }

 private:
  bool Fail(size_t line, std::string message) {
    error_->line = line;
    error_->message = std::move(message);
    return false;
  }

  bool Section(size_t line, std::string_view t) {
    if (t.back() != ']') return Fail(line, "a section line must end with ']'");
    std::string_view inner = t.substr(1, t.size() - 2);
    bool remove = !inner.empty() && inner.front() == '-';
    if (remove) inner.remove_prefix(1);
    size_t cut = inner.find('\\');
    std::string_view root = inner.substr(0, cut);
    if (FoldName(root) != FoldName(root_name_)) {
      return Fail(line, "the section [" + std::string(inner) + "] is not under " + std::string(root_name_));
    }
    std::vector<std::string> parts;
    if (cut != std::string_view::npos) {
      std::string path(inner.substr(cut + 1));
      if (path.empty() || !SplitKeyPath(path.c_str(), &parts)) {
        return Fail(line, "invalid key path in the section [" + std::string(inner) + "]");
      }
    }
    if (remove) {
      current_ = nullptr;
      skipping_ = true;
      if (parts.empty()) {
        ClearKeyContents(tree_->root());
      } else if (KeyNode* parent = tree_->Find(parts, parts.size() - 1)) {
        parent->RemoveChild(parts.back());
      }
      return true;
    }
    skipping_ = false;
    current_ = &tree_->CreatePath(parts, nullptr);
    return true;
  }

  // A quoted text with the escapes \\ and \"; any other backslash stands for itself, as a hand-written
  // "C:\dir" is meant. `s` starts at the opening quote; on return `*end` is just past the closing one.
  bool Quoted(size_t line, std::string_view s, std::string* out, size_t* end) {
    out->clear();
    for (size_t i = 1; i < s.size(); ++i) {
      char c = s[i];
      if (c == '"') {
        *end = i + 1;
        return true;
      }
      if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) c = s[++i];
      *out += c;
    }
    return Fail(line, "a quoted text has no closing '\"'");
  }

  bool ValueLine(LineReader& lines, std::string_view t) {
    size_t line = lines.number();
    std::string name;
    size_t pos;
    if (t.front() == '@') {
      pos = 1;
    } else if (t.front() == '"') {
      if (!Quoted(line, t, &name, &pos)) return false;
    } else {
      return Fail(line, "expected a section, a quoted value name or '@'");
    }
    std::string_view rest = TrimBlanks(t.substr(pos));
    if (rest.empty() || rest.front() != '=') return Fail(line, "expected '=' after the value name");
    rest = TrimBlanks(rest.substr(1));
    if (!IsValidValueName(name)) return Fail(line, "invalid value name");
    if (current_ == nullptr && !skipping_) return Fail(line, "a value before the first section");

    DWORD type;
    std::vector<BYTE> data;
    if (rest == "-") {
      if (current_ != nullptr) current_->DeleteValue(name);
      return true;
    }
    if (!rest.empty() && rest.front() == '"') {
      std::string text;
      size_t end;
      if (!Quoted(line, rest, &text, &end)) return false;
      if (!TrimBlanks(rest.substr(end)).empty()) return Fail(line, "unexpected text after the quoted value");
      type = kRegSz;
      data.assign(text.begin(), text.end());
      data.push_back(0);
    } else if (rest.substr(0, 6) == "dword:") {
      DWORD v;
      if (!ParseHexNumber(rest.substr(6), 8, &v)) return Fail(line, "dword: needs one to eight hex digits");
      type = kRegDword;
      data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
    } else if (rest.substr(0, 3) == "hex") {
      rest.remove_prefix(3);
      type = kRegBinary;
      if (!rest.empty() && rest.front() == '(') {
        size_t close = rest.find(')');
        if (close == std::string_view::npos || !ParseHexNumber(rest.substr(1, close - 1), 8, &type)) {
          return Fail(line, "hex(N): needs a hex type number N");
        }
        rest.remove_prefix(close + 1);
      }
      if (rest.empty() || rest.front() != ':') return Fail(line, "expected ':' after hex");
      rest.remove_prefix(1);
      if (!HexBytes(lines, rest, &data)) return false;
      if (ansi_ && (type == kRegSz || type == kRegExpandSz || type == kRegMultiSz)) {
        std::string utf8 = AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        data.assign(utf8.begin(), utf8.end());
      }
    } else {
      return Fail(line, "unknown kind of value data");
    }
    if (current_ != nullptr) current_->SetValue(name, type, std::move(data));
    return true;
  }

  // Comma-separated bytes; a line that ends in '\' goes on in the next line.
  bool HexBytes(LineReader& lines, std::string_view first, std::vector<BYTE>* data) {
    std::string_view part = TrimBlanks(first);
    while (true) {
      size_t line = lines.number();
      bool more = !part.empty() && part.back() == '\\';
      if (more) part = TrimBlanks(part.substr(0, part.size() - 1));
      size_t i = 0;
      while (i < part.size()) {
        size_t comma = part.find(',', i);
        std::string_view token = TrimBlanks(part.substr(i, comma == std::string_view::npos ? part.npos : comma - i));
        DWORD byte;
        bool last_empty = token.empty() && comma == std::string_view::npos;
        if (!last_empty) {
          if (!ParseHexNumber(token, 2, &byte)) return Fail(line, "bad hex byte \"" + std::string(token) + "\"");
          if (data->size() >= kMaxValueDataBytes) return Fail(line, "value data too large");
          data->push_back(static_cast<BYTE>(byte));
        }
        if (comma == std::string_view::npos) break;
        i = comma + 1;
        if (i == part.size()) break;  // a trailing comma before the line break
      }
      if (!more) return true;
      std::string_view next;
      if (!lines.Next(&next)) return Fail(line, "the file ends inside a continued hex value");
      part = TrimBlanks(next);
    }
  }

 public:
  bool ansi_ = false;

 private:
  std::string_view root_name_;
  KeyTree* tree_;
  ParseError* error_;
  KeyNode* current_ = nullptr;
  bool skipping_ = false;  // values after a [-key] section are ignored
};

void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// One line of well-formed UTF-8 with its terminating NUL and no other.
bool IsPlainText(const std::vector<BYTE>& data) {
  if (data.empty() || data.back() != 0) return false;
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size() - 1);
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return IsValidUtf8(text);
}

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, const std::vector<BYTE>& data, size_t column) {
  // regedit keeps lines within 80 columns by breaking after a comma with " \" and a two-space indent.
  for (size_t i = 0; i < data.size(); ++i) {
    out += kHexDigits[data[i] >> 4];
    out += kHexDigits[data[i] & 15];
    column += 2;
    if (i + 1 < data.size()) {
      out += ',';
      ++column;
      if (column > 76) {
        out += "\\\r\n  ";
        column = 2;
      }
    }
  }
}

void WriteValue(std::string& out, const RegValue& v) {
  size_t start = out.size();
  if (v.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, v.name);
  }
  out += '=';
  if (v.type == kRegSz && IsPlainText(v.data)) {
    AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
  } else if (v.type == kRegDword && v.data.size() == 4) {
    DWORD x = little_endian::U32(v.data.data());
    out += "dword:";
    for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(x >> shift) & 15];
  } else {
    if (v.type == kRegBinary) {
      out += "hex:";
    } else {
      out += "hex(";
      bool digits = false;
      for (int shift = 28; shift >= 0; shift -= 4) {
        unsigned d = (v.type >> shift) & 15;
        if (d != 0 || digits || shift == 0) {
          out += kHexDigits[d];
          digits = true;
        }
      }
      out += "):";
    }
    AppendHex(out, v.data, out.size() - start);
  }
  out += "\r\n";
}

void WriteKey(std::string& out, const KeyNode& key, std::string& path) {
  out += "\r\n[";
  out += path;
  out += "]\r\n";
  for (const RegValue& v : key.values()) WriteValue(out, v);
  for (auto& entry : key.children()) {
    size_t mark = path.size();
    path += '\\';
    path += entry.second->name();
    WriteKey(out, *entry.second, path);
    path.resize(mark);
  }
}

}  // namespace

bool ParseRegedit4(std::string_view text, std::string_view root_name, KeyTree* tree, ParseError* error) {
  Parser parser(root_name, tree, error);
  if (IsValidUtf8(text)) return parser.Run(text);
  // Not UTF-8: an export of regedit in the ANSI code page.
  parser.ansi_ = true;
  std::string utf8 = AnsiToUtf8(text);
  return parser.Run(utf8);
}

std::string WriteRegedit4(const KeyTree& tree, std::string_view root_name) {
  std::string out;
  out.reserve(64 * 1024);
  out += kHeader;
  out += "\r\n";
  std::string path(root_name);
  WriteKey(out, tree.root(), path);
  out += "\r\n";
  return out;
}

}  // namespace lumen::registry
