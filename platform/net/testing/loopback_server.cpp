#include "net/testing/loopback_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "kernel/ascii_text.h"

extern char** environ;

namespace lumen::testing {
namespace {

// Just enough JSON for the server's log lines: objects, arrays, strings, numbers, true/false/null.
// \u escapes below 256 give that byte: the server writes header text as Latin-1.
struct Json {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  const Json& operator[](const std::string& name) const {
    static const Json none;
    auto it = fields.find(name);
    return it == fields.end() ? none : it->second;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool Parse(Json* out) {
    if (!Value(out, 0)) return false;
    Space();
    return pos_ == text_.size();
  }

 private:
  void Space() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  bool Hex4(uint32_t* value) {
    if (pos_ + 4 > text_.size()) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                              : -1;
      if (digit < 0) return false;
      *value = *value * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }
  static void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  bool String(std::string* out) {
    if (pos_ >= text_.size() || text_[pos_] != '"') return false;
    ++pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) return false;
      char e = text_[pos_++];
      switch (e) {
        case '"': out->push_back('"'); break;
        case '\\': out->push_back('\\'); break;
        case '/': out->push_back('/'); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'u': {
          uint32_t unit = 0;
          if (!Hex4(&unit)) return false;
          if (unit < 0x100) {
            out->push_back(static_cast<char>(unit));
          } else if (unit >= 0xD800 && unit < 0xDC00 && Literal("\\u")) {
            uint32_t low = 0;
            if (!Hex4(&low)) return false;
            AppendUtf8(*out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          } else {
            AppendUtf8(*out, unit);
          }
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  // Past the opening bracket of an object or array; true when `close` follows at once.
  bool OpensEmpty(char close) {
    ++pos_;
    Space();
    if (pos_ >= text_.size() || text_[pos_] != close) return false;
    ++pos_;
    return true;
  }
  // After a member or an item: true with `more` set at a ",", true without it at `close`.
  bool AfterEntry(char close, bool* more) {
    Space();
    if (pos_ >= text_.size()) return false;
    *more = text_[pos_] == ',';
    if (*more) {
      ++pos_;
      return true;
    }
    return text_[pos_++] == close;
  }
  bool Members(Json* out, int depth) {
    if (OpensEmpty('}')) return true;
    for (bool more = true; more;) {
      Space();
      std::string name;
      if (!String(&name)) return false;
      Space();
      if (pos_ >= text_.size() || text_[pos_++] != ':') return false;
      if (!Value(&out->fields[name], depth + 1) || !AfterEntry('}', &more)) return false;
    }
    return true;
  }
  bool Items(Json* out, int depth) {
    if (OpensEmpty(']')) return true;
    for (bool more = true; more;) {
      out->items.emplace_back();
      if (!Value(&out->items.back(), depth + 1) || !AfterEntry(']', &more)) return false;
    }
    return true;
  }
  bool Value(Json* out, int depth) {
    if (depth > 32) return false;
    Space();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '{') {
      out->kind = Json::kObject;
      return Members(out, depth);
    }
    if (c == '[') {
      out->kind = Json::kArray;
      return Items(out, depth);
    }
    if (c == '"') {
      out->kind = Json::kString;
      return String(&out->text);
    }
    if (Literal("true")) {
      out->kind = Json::kBool;
      out->boolean = true;
      return true;
    }
    if (Literal("false")) {
      out->kind = Json::kBool;
      return true;
    }
    if (Literal("null")) return true;
    size_t start = pos_;
    while (pos_ < text_.size() && std::strchr("+-0123456789.eE", text_[pos_]) != nullptr) ++pos_;
    if (start == pos_) return false;
    out->kind = Json::kNumber;
    out->number = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string TempRoot() {
  const char* tmp = std::getenv("LUMEN_TEST_TMP");
  std::filesystem::path base = tmp != nullptr && tmp[0] != '\0' ? std::filesystem::path(tmp)
                                                                : std::filesystem::temp_directory_path();
  std::error_code ignored;
  std::filesystem::create_directories(base, ignored);
  return base.string();
}

// Runs a program to its end with its output thrown away; its exit status, or -1.
int RunQuietly(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualsAsciiNoCase(key, name)) return value;
  return {};
}

bool RecordedRequest::HasHeader(std::string_view name) const {
  for (const auto& entry : headers)
    if (EqualsAsciiNoCase(entry.first, name)) return true;
  return false;
}

bool LoopbackServer::TlsAvailable() {
#ifdef LUMEN_OPENSSL
  return access(LUMEN_OPENSSL, X_OK) == 0;
#else
  return false;
#endif
}

namespace {

// What the server writes first, up to its first line break, waiting at most `wait` for it.
std::string FirstLineOf(int fd, std::chrono::seconds wait) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[128];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  return line;
}

}  // namespace

LoopbackServer::~LoopbackServer() { Stop(); }

bool LoopbackServer::Start(const std::string& script) { return Start(script, Options()); }

bool LoopbackServer::Start(const std::string& script, const Options& options) {
  Stop();
  error_.clear();
  if (!MakeFolder(script)) return false;
  const std::string program = options.program.empty() ? std::string(LUMEN_LOOPBACK_SERVER) : options.program;
  std::vector<std::string> arguments = {LUMEN_PYTHON3, "-u", program, "--script", folder_ + "/script.json",
                                        "--log", folder_ + "/requests.jsonl"};
  tls_ = options.tls;
  if (tls_) {
    if (!MakeCertificate()) return false;
    arguments.insert(arguments.end(), {"--tls-cert", folder_ + "/cert.pem", "--tls-key", folder_ + "/key.pem"});
  }
  int output = -1;
  if (!Spawn(arguments, &output)) return false;
  const std::string line = FirstLineOf(output, std::chrono::seconds(20));
  close(output);
  if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
  if (port_ <= 0) {
    std::ifstream err(folder_ + "/server.err");
    std::stringstream text;
    text << err.rdbuf();
    error_ = "the loopback server did not start: " + text.str();
    Stop();
    return false;
  }
  return true;
}

bool LoopbackServer::MakeFolder(const std::string& script) {
  std::string pattern = TempRoot() + "/loopback-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make a folder under " + TempRoot();
    return false;
  }
  folder_ = pattern;
  std::ofstream out(folder_ + "/script.json", std::ios::binary);
  out << script;
  if (!out) {
    error_ = "cannot write the script";
    return false;
  }
  return true;
}

bool LoopbackServer::MakeCertificate() {
#ifdef LUMEN_OPENSSL
  int status = RunQuietly({LUMEN_OPENSSL, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                           "-nodes", "-keyout", folder_ + "/key.pem", "-out", folder_ + "/cert.pem", "-days", "2",
                           "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  if (status != 0) {
    error_ = "openssl could not make a certificate";
    return false;
  }
  return true;
#else
  error_ = "no openssl program for a TLS server";
  return false;
#endif
}

bool LoopbackServer::Spawn(const std::vector<std::string>& arguments, int* output) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error_ = "no pipe";
    return false;
  }
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/server.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (rc != 0) {
    close(pipe_fds[0]);
    error_ = std::string("cannot start ") + LUMEN_PYTHON3 + ": " + std::strerror(rc);
    return false;
  }
  pid_ = pid;
  *output = pipe_fds[0];
  return true;
}

void LoopbackServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      gone = waitpid(pid_, &status, WNOHANG) == pid_;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!gone) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  port_ = 0;
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

std::string LoopbackServer::Url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
  std::vector<RecordedRequest> requests;
  std::ifstream log(folder_ + "/requests.jsonl", std::ios::binary);
  std::string line;
  while (std::getline(log, line)) {
    Json entry;
    if (line.empty() || !JsonReader(line).Parse(&entry)) continue;
    RecordedRequest request;
    request.method = entry["method"].text;
    request.path = entry["path"].text;
    request.query = entry["query"].text;
    request.version = entry["version"].text;
    for (const Json& header : entry["headers"].items)
      if (header.items.size() == 2) request.headers.emplace_back(header.items[0].text, header.items[1].text);
    request.body = FromHex(entry["body_hex"].text);
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace lumen::testing
