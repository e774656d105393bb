// The handle table, sessions, connections, options and closing.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "kernel/ascii_text.h"
#include "net/internet_objects.h"
#include "net/url_parts.h"

namespace lumen::net {
namespace {

struct Entry {
  std::shared_ptr<InternetObject> object;
  HINTERNET parent = nullptr;
  std::vector<HINTERNET> children;
};

struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Entry> entries;
  uintptr_t next = 0x1000;
  HandleOptions defaults;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: handles may be closed during exit
  return *table;
}

constexpr size_t kMaxHandles = 65536;

thread_local std::string t_last_text;

uintptr_t Key(HINTERNET handle) { return reinterpret_cast<uintptr_t>(handle); }

void CollectSubtree(Table& table, HINTERNET handle, std::vector<std::shared_ptr<InternetObject>>* out) {
  auto it = table.entries.find(Key(handle));
  if (it == table.entries.end()) return;
  std::vector<HINTERNET> children = std::move(it->second.children);
  for (HINTERNET child : children) CollectSubtree(table, child, out);
  it = table.entries.find(Key(handle));
  out->push_back(std::move(it->second.object));
  table.entries.erase(it);
}

// A string option's text: at most `length` bytes, up to the first NUL.
std::string OptionText(const void* buffer, DWORD length) {
  const char* text = static_cast<const char*>(buffer);
  size_t n = 0;
  while (n < length && text[n] != '\0') ++n;
  return std::string(text, n);
}

BOOL ReturnText(const std::string& text, LPVOID buffer, LPDWORD length) {
  DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (buffer == nullptr || *length < needed) {
    *length = needed;
    SetInternetError(ERROR_INSUFFICIENT_BUFFER, "the buffer is too small for the option");
    return FALSE;
  }
  std::memcpy(buffer, text.c_str(), needed);
  *length = needed - 1;
  return TRUE;
}

BOOL ReturnDword(DWORD value, LPVOID buffer, LPDWORD length) {
  if (buffer == nullptr || *length < sizeof(DWORD)) {
    *length = sizeof(DWORD);
    SetInternetError(ERROR_INSUFFICIENT_BUFFER, "the buffer is too small for the option");
    return FALSE;
  }
  std::memcpy(buffer, &value, sizeof value);
  *length = sizeof(DWORD);
  return TRUE;
}

// An option value that is a DWORD, taken from the caller's buffer of `length` bytes.
bool StoreDwordOption(DWORD* field, LPCVOID buffer, DWORD length) {
  if (length < sizeof(DWORD)) {
    SetInternetError(ERROR_INTERNET_BAD_OPTION_LENGTH, "the option value is a DWORD");
    return false;
  }
  std::memcpy(field, buffer, sizeof(DWORD));
  return true;
}

DWORD* TimeoutField(HandleOptions& options, DWORD option) {
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: return &options.timeouts.connect;
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT: return &options.timeouts.send;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: return &options.timeouts.receive;
    case INTERNET_OPTION_CONNECT_RETRIES: return &options.connect_retries;
    default: return nullptr;
  }
}

bool ValidServerName(std::string_view server) {
  if (server.empty() || server.size() > 255) return false;
  for (char c : server) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || std::strchr("/\\?#@\"<>", c) != nullptr) return false;
  }
  return true;
}

}  // namespace

HINTERNET RegisterObject(const std::shared_ptr<InternetObject>& object, HINTERNET parent) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  Entry* parent_entry = nullptr;
  if (parent != nullptr) {
    auto it = table.entries.find(Key(parent));
    if (it == table.entries.end()) {
      SetInternetError(ERROR_INVALID_HANDLE, "the parent handle has been closed");
      return nullptr;
    }
    parent_entry = &it->second;
  }
  if (table.entries.size() >= kMaxHandles) {
    SetInternetError(ERROR_INTERNET_OUT_OF_HANDLES, "too many internet handles are open");
    return nullptr;
  }
  HINTERNET handle = reinterpret_cast<HINTERNET>(table.next);
  table.next += 4;
  object->handle = handle;
  table.entries[Key(handle)] = Entry{object, parent, {}};
  if (parent_entry != nullptr) parent_entry->children.push_back(handle);
  return handle;
}

std::shared_ptr<InternetObject> FindObject(HINTERNET handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.entries.find(Key(handle));
  if (handle == nullptr || it == table.entries.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    t_last_text = "the handle is not open";
    return nullptr;
  }
  return it->second.object;
}

HINTERNET ParentOf(HINTERNET handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.entries.find(Key(handle));
  return it == table.entries.end() ? nullptr : it->second.parent;
}

void SetInternetError(DWORD error, std::string text) {
  t_last_text = std::move(text);
  SetLastError(error);
}

std::string LastInternetText() { return t_last_text; }

void SetTransferError(const TransferError& error) {
  SetInternetError(error.code != 0 ? error.code : ERROR_INTERNET_INTERNAL_ERROR, error.text);
}

HandleOptions DefaultOptions() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  return table.defaults;
}

void SetDefaultOptions(const HandleOptions& options) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  table.defaults = options;
}

void InheritSession(Session& session, Endpoint* endpoint, HandleOptions* options) {
  std::lock_guard lock(session.mutex);
  endpoint->agent = session.agent;
  endpoint->proxy = session.proxy;
  endpoint->share = session.share;
  *options = session.options;
}

std::string Request::Url() const {
  if (StartsWithAsciiNoCase(object, "http://") || StartsWithAsciiNoCase(object, "https://")) return EscapeRequestTarget(object);
  INTERNET_PORT port = endpoint.port;
  INTERNET_PORT standard = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  std::string url = secure ? "https://" : "http://";
  url += HostForUrl(endpoint.server);
  if (port != 0 && port != standard) {
    url += ':';
    url += std::to_string(port);
  }
  url += EscapeRequestTarget(object);
  return url;
}

}  // namespace lumen::net

using namespace lumen::net;

HINTERNET InternetOpenA(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass, DWORD flags) {
  if (flags & INTERNET_FLAG_ASYNC) {
    SetInternetError(ERROR_INVALID_PARAMETER, "asynchronous sessions are not supported");
    return nullptr;
  }
  auto session = std::make_shared<Session>();
  session->agent = agent != nullptr ? agent : "";
  session->flags = flags;
  switch (access_type) {
    case INTERNET_OPEN_TYPE_PRECONFIG:
    case INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY: session->proxy.kind = ProxySettings::Kind::kEnvironment; break;
    case INTERNET_OPEN_TYPE_DIRECT: session->proxy.kind = ProxySettings::Kind::kDirect; break;
    case INTERNET_OPEN_TYPE_PROXY:
      if (proxy == nullptr || proxy[0] == '\0') {
        SetInternetError(ERROR_INVALID_PARAMETER, "a proxy session needs the proxy's name");
        return nullptr;
      }
      session->proxy.kind = ProxySettings::Kind::kNamed;
      session->proxy.proxy = proxy;
      session->proxy.bypass = proxy_bypass != nullptr ? proxy_bypass : "";
      break;
    default: SetInternetError(ERROR_INVALID_PARAMETER, "unknown access type"); return nullptr;
  }
  session->options = DefaultOptions();
  session->share = std::make_shared<ConnectionShare>();
  return RegisterObject(session, nullptr);
}

HINTERNET InternetConnectA(HINTERNET session_handle, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context) {
  auto session = FindObjectOf<Session>(session_handle, HandleKind::kSession);
  if (!session) return nullptr;
  std::string name = server != nullptr ? server : "";
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  if (!ValidServerName(name)) {
    SetInternetError(ERROR_INTERNET_INVALID_URL, "the server name is empty or not valid");
    return nullptr;
  }
  if (service != INTERNET_SERVICE_HTTP) {
    SetInternetError(ERROR_NOT_SUPPORTED, "only the HTTP service is available");
    return nullptr;
  }
  auto connection = std::make_shared<Connection>();
  InheritSession(*session, &connection->endpoint, &connection->options);
  connection->endpoint.server = name;
  connection->endpoint.port = port;
  connection->endpoint.user = user != nullptr ? user : "";
  connection->endpoint.password = password != nullptr ? password : "";
  connection->service = service;
  connection->flags = flags;
  connection->context = context;
  return RegisterObject(connection, session_handle);
}

BOOL InternetCloseHandle(HINTERNET handle) {
  std::vector<std::shared_ptr<InternetObject>> closing;
  {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.entries.find(Key(handle));
    if (handle == nullptr || it == table.entries.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    HINTERNET parent = it->second.parent;
    if (parent != nullptr) {
      auto p = table.entries.find(Key(parent));
      if (p != table.entries.end()) {
        auto& siblings = p->second.children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
      }
    }
    CollectSubtree(table, handle, &closing);
  }
  for (const auto& object : closing) {
    std::lock_guard lock(object->mutex);
    if (object->closed) continue;
    object->closed = true;
    object->Shutdown();
  }
  return TRUE;
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  if (buffer == nullptr) {
    SetInternetError(ERROR_INVALID_PARAMETER, "no option value");
    return FALSE;
  }
  if (handle == nullptr) {
    HandleOptions defaults = DefaultOptions();
    DWORD* field = TimeoutField(defaults, option);
    if (field == nullptr) {
      SetInternetError(ERROR_INTERNET_INVALID_OPTION, "the option cannot be set without a handle");
      return FALSE;
    }
    if (!StoreDwordOption(field, buffer, length)) return FALSE;
    SetDefaultOptions(defaults);
    return TRUE;
  }
  auto object = FindObject(handle);
  if (!object) return FALSE;
  std::lock_guard lock(object->mutex);
  if (DWORD* field = TimeoutField(object->options, option)) {
    if (!StoreDwordOption(field, buffer, length)) return FALSE;
    if (object->kind == HandleKind::kRequest) {
      auto* request = static_cast<Request*>(object.get());
      if (request->transfer) request->transfer->SetTimeouts(object->options.timeouts);
    }
    return TRUE;
  }
  switch (option) {
    case INTERNET_OPTION_USER_AGENT:
      if (object->kind != HandleKind::kSession) break;
      static_cast<Session*>(object.get())->agent = OptionText(buffer, length);
      return TRUE;
    case INTERNET_OPTION_USERNAME:
    case INTERNET_OPTION_PASSWORD: {
      Endpoint* endpoint = nullptr;
      if (object->kind == HandleKind::kConnection) endpoint = &static_cast<Connection*>(object.get())->endpoint;
      if (object->kind == HandleKind::kRequest) endpoint = &static_cast<Request*>(object.get())->endpoint;
      if (endpoint == nullptr) break;
      (option == INTERNET_OPTION_USERNAME ? endpoint->user : endpoint->password) = OptionText(buffer, length);
      return TRUE;
    }
    default: break;
  }
  SetInternetError(ERROR_INTERNET_INVALID_OPTION, "the option cannot be set on this handle");
  return FALSE;
}

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length) {
  if (length == nullptr) {
    SetInternetError(ERROR_INVALID_PARAMETER, "no length");
    return FALSE;
  }
  if (handle == nullptr) {
    HandleOptions defaults = DefaultOptions();
    if (DWORD* field = TimeoutField(defaults, option)) return ReturnDword(*field, buffer, length);
    SetInternetError(ERROR_INTERNET_INVALID_OPTION, "the option needs a handle");
    return FALSE;
  }
  auto object = FindObject(handle);
  if (!object) return FALSE;
  HINTERNET parent = ParentOf(handle);
  std::lock_guard lock(object->mutex);
  if (DWORD* field = TimeoutField(object->options, option)) return ReturnDword(*field, buffer, length);
  switch (option) {
    case INTERNET_OPTION_HANDLE_TYPE: {
      DWORD type = object->kind == HandleKind::kSession      ? INTERNET_HANDLE_TYPE_INTERNET
                   : object->kind == HandleKind::kConnection ? INTERNET_HANDLE_TYPE_CONNECT_HTTP
                                                             : INTERNET_HANDLE_TYPE_HTTP_REQUEST;
      return ReturnDword(type, buffer, length);
    }
    case INTERNET_OPTION_PARENT_HANDLE: {
      if (buffer == nullptr || *length < sizeof(HINTERNET)) {
        *length = sizeof(HINTERNET);
        SetInternetError(ERROR_INSUFFICIENT_BUFFER, "the buffer is too small for the option");
        return FALSE;
      }
      std::memcpy(buffer, &parent, sizeof parent);
      *length = sizeof(HINTERNET);
      return TRUE;
    }
    case INTERNET_OPTION_USER_AGENT:
      if (object->kind == HandleKind::kSession) return ReturnText(static_cast<Session*>(object.get())->agent, buffer, length);
      break;
    case INTERNET_OPTION_USERNAME:
      if (object->kind == HandleKind::kConnection)
        return ReturnText(static_cast<Connection*>(object.get())->endpoint.user, buffer, length);
      if (object->kind == HandleKind::kRequest)
        return ReturnText(static_cast<Request*>(object.get())->endpoint.user, buffer, length);
      break;
    case INTERNET_OPTION_URL:
      if (object->kind == HandleKind::kRequest) return ReturnText(static_cast<Request*>(object.get())->Url(), buffer, length);
      break;
    case INTERNET_OPTION_REQUEST_FLAGS:
      if (object->kind == HandleKind::kRequest) return ReturnDword(static_cast<Request*>(object.get())->flags, buffer, length);
      break;
    default: break;
  }
  SetInternetError(ERROR_INTERNET_INVALID_OPTION, "the option cannot be read from this handle");
  return FALSE;
}

BOOL InternetGetLastResponseInfoA(LPDWORD error, LPSTR buffer, LPDWORD length) {
  if (error == nullptr || length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *error = 0;
  DWORD needed = static_cast<DWORD>(t_last_text.size() + 1);
  if (buffer == nullptr || *length < needed) {
    *length = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, t_last_text.c_str(), needed);
  *length = needed - 1;
  return TRUE;
}
