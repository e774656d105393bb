#include "control/core/xml_configuration.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "control/core/control_state.h"
#include "control/core/text_limits.h"
#include "control/core/xml_node.h"
#include "control/markup/markup_facade.h"
#include "kernel/ascii_text.h"
#include "kernel/files.h"
#include "kernel/handles.h"
#include "kernel/text_case.h"

namespace lumen::control {

namespace {

// strtol of a 32-bit long: out-of-range values saturate instead of wrapping.
int32_t StrToLong32(const std::string& text, int base) {
  errno = 0;
  long long value = std::strtoll(text.c_str(), nullptr, base);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A configured layer, kept so that it can be applied again after the layer count has changed.
struct LayerSetting {
  int number = 0;
  bool has_color = false;
  COLORREF color = 0;
  bool has_name = false;
  std::string name;
  BYTE state = 1;
};

void ApplyLayerSetting(CControlState& state, const LayerSetting& layer) {
  CMarkupLayerInfo& record = state.LayerInfo[layer.number];
  if (layer.has_color) record.Color = layer.color;
  if (layer.has_name) record.Name = layer.name;
  record.State = layer.state;
}

int AttributeFlag(const XmlNode& node, std::string_view name) {
  const char* value = node.GetAttrValue(name);
  return value && lumen::EqualsNoCase(value, "false") ? 0 : 1;
}

void ApplyLayers(CControlState& state, const XmlNode& section, const std::function<void(int)>& set_layer_count) {
  std::vector<LayerSetting> applied;
  int highest = 0;
  const int children = section.GetChildCount();
  for (int i = 0; i < children; ++i) {
    const XmlNode& node = *section.GetChild(i);
    LayerSetting layer;
    const char* number = node.GetAttrValue("number");
    long long n = i;
    if (number && *number) {
      errno = 0;
      n = std::strtoll(number, nullptr, 10);
      if (errno == ERANGE) n = -1;
    }
    // A number the 1000 records cannot hold names no layer: skip it rather than write past them.
    if (n < 0 || n >= CControlState::kLayerRecords) continue;
    layer.number = static_cast<int>(n);
    const int visible = AttributeFlag(node, "visible");
    layer.state = static_cast<BYTE>(AttributeFlag(node, "editable"));
    if (const char* color = node.GetAttrValue("color"); color && *color) {
      layer.has_color = true;
      layer.color = ParseConfigColor(color);
    }
    if (const char* name = node.GetAttrValue("name"); name && *name) {
      layer.has_name = true;
      layer.name = name;
    }
    ApplyLayerSetting(state, layer);
    if (state.Facade) state.Facade->SetLayerVisible(static_cast<int16_t>(layer.number), visible);
    highest = std::max(highest, layer.number);
    applied.push_back(std::move(layer));
  }
  if (set_layer_count) set_layer_count(1 + std::max(highest, children - 1));
  // The setter gives records that come into use their defaults; the configuration's own values win.
  for (const LayerSetting& layer : applied) ApplyLayerSetting(state, layer);
}

void SetMarkupUrl(std::string* member, const std::string& value) {
  *member = value;
  CutUtf8(member, CControlState::kMarkupUrlBytes - 1);
  ReplaceAmpEntities(member);
}

void ApplyConfigInfo(CControlState& state, const XmlNode& section) {
  for (const auto& child : section.children) {
    if (child->type != XmlNode::kElement) continue;
    const std::string& name = child->name;
    const std::string& value = child->value;
    auto is = [&name](std::string_view key) { return lumen::EqualsNoCase(name, key); };
    if (is("USER_LAYER")) {
      state.MarkupLayer = StrToLong32(value, 10);
    } else if (is("USER_COLOR")) {
      state.MarkupColor = ParseConfigColor(value);
    } else if (is("USER_EDITOLDCOMMENTS")) {
      state.MarkupOptionB = ParseConfigFlag(value);
    } else if (is("USER_SIGNATURE")) {
      state.SetUserName(value);  // cut to the user-name buffer
    } else if (is("USER_CHANGECOLOR")) {
      state.MarkupColorChange = ParseConfigFlag(value);
    } else if (is("USER_CHANGELAYER")) {
      state.MarkupLayerChange = ParseConfigFlag(value);
    } else if (is("USER_ADMINISTRATOR") || is("ADMINISTRATOR")) {
      state.AdministratorMode = ParseConfigFlag(value);
    } else if (is("USER_DELETE")) {
      state.MarkupUserDelete = ParseConfigFlag(value);
    } else if (is("USER_MARKUPSETTINGS")) {
      state.PreferencesEnabled = ParseConfigFlag(value);
    } else if (is("USER_MARKUPFILE")) {
      SetMarkupUrl(&state.MarkupFileUrl, value);
    } else if (is("USER_MARKUPPOSTURL")) {
      SetMarkupUrl(&state.MarkupPostUrl, value);
    }
  }
}

void AppendListEntry(std::string* list, const std::string& entry) {
  list->append(entry);
  list->push_back(';');
}

void ApplyLoadInfo(CControlState& state, const XmlNode& section) {
  if (const XmlNode* image = section.FindChild("IMAGE_INFO")) {
    bool have_document = false;
    for (const auto& child : image->children) {
      if (child->type != XmlNode::kElement) continue;
      if (lumen::EqualsNoCase(child->name, "COMPARE")) {
        state.CompareMode = ParseConfigFlag(child->value);
      } else if (lumen::EqualsNoCase(child->name, "URL")) {
        if (!have_document) {
          state.XmlDocumentUrl = child->value;
          have_document = true;
        } else {
          AppendListEntry(&state.XmlOverlayUrls, child->value);
          ++state.OverlayCount;
        }
      }
    }
  }
  if (const XmlNode* markup = section.FindChild("MARKUP_INFO")) {
    for (const auto& child : markup->children) {
      if (child->type == XmlNode::kElement && lumen::EqualsNoCase(child->name, "MARKUP_URL"))
        AppendListEntry(&state.XmlMarkupUrls, child->value);
    }
  }
}

void ResetConfiguration(CControlState& state) {
  state.XmlMarkupUrls.clear();
  state.XmlOverlayUrls.clear();
  state.OverlayCount = 0;
  state.XmlConfigActive = 0;
  state.CompareMode = 0;
  state.XmlDocumentUrl.clear();
  state.MarkupPostUrl.clear();
  state.MarkupFileUrl.clear();
}

void ParseAndApply(CControlState& state, const std::string& text, const std::function<void(int)>& set_layer_count) {
  XmlNode root;
  XmlParseInfo info;
  if (!root.Load(text.c_str(), info)) return;
  if (const XmlNode* layers = root.FindChild("LAYER_INFO")) ApplyLayers(state, *layers, set_layer_count);
  if (const XmlNode* config = root.FindChild("CONFIG_INFO")) ApplyConfigInfo(state, *config);
  if (const XmlNode* load = root.FindChild("LOAD_INFO")) ApplyLoadInfo(state, *load);
}

void FinishConfiguration(CControlState& state) {
  if (state.XmlMarkupUrls.empty() || state.XmlDocumentUrl.empty()) return;
  state.XmlConfigActive = 1;
  state.ApplyMarkupPreferences(0);
}

}  // namespace

CXmlConfigReader::CXmlConfigReader() = default;

CXmlConfigReader::~CXmlConfigReader() {
  if (url_) InternetCloseHandle(url_);
  if (session_) InternetCloseHandle(session_);
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

int CXmlConfigReader::Open(std::string_view location) {
  Close();
  position_ = 0;
  count_ = 0;
  const std::string path(location);
  if (StartsWithAsciiNoCase(location, "http:") || StartsWithAsciiNoCase(location, "https:")) {
    web_ = 1;
    session_ = InternetOpenA("KvRedlines", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session_) {
      end_ = 1;
      return 0;
    }
    url_ = InternetOpenUrlA(session_, path.c_str(), nullptr, 0,
                            INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                                INTERNET_FLAG_PRAGMA_NOCACHE,
                            0);
    if (!url_) {
      end_ = 1;
      return 0;
    }
  } else {
    web_ = 0;
    file_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
      end_ = 1;
      return 0;
    }
  }
  end_ = 0;
  return 1;
}

int CXmlConfigReader::Read(void* buffer, DWORD count, DWORD* read) {
  DWORD got = 0;
  if (read) *read = 0;
  if (end_) return 0;
  BOOL ok = FALSE;
  if (web_) {
    if (url_) ok = InternetReadFile(url_, buffer, count, &got);
  } else if (file_ != INVALID_HANDLE_VALUE) {
    ok = ReadFile(file_, buffer, count, &got, nullptr);
  }
  if (read) *read = got;
  if (ok && got > 0) return 1;
  end_ = 1;
  return 0;
}

BYTE CXmlConfigReader::ReadByte() {
  if (position_ >= count_) {
    DWORD got = 0;
    Read(buffer_, static_cast<DWORD>(kBufferBytes), &got);
    count_ = got;
    position_ = 0;
    if (count_ == 0) return 0;  // the end flag is set; the caller does not use this byte
  }
  return buffer_[position_++];
}

void CXmlConfigReader::Close() {
  if (url_) InternetCloseHandle(url_);
  url_ = nullptr;
  if (session_) InternetCloseHandle(session_);
  session_ = nullptr;
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

void ReplaceAmpEntities(std::string* text) {
  for (std::string_view form : {std::string_view("&amp;"), std::string_view("&Amp;")}) {
    std::string out;
    out.reserve(text->size());
    size_t start = 0;
    for (size_t at; (at = text->find(form, start)) != std::string::npos; start = at + form.size()) {
      out.append(*text, start, at - start);
      out.push_back('&');
    }
    out.append(*text, start, std::string::npos);
    *text = std::move(out);
  }
}

COLORREF ParseConfigColor(std::string_view value) {
  std::string hex;
  if (!value.empty() && value[0] == '#') {
    // "#RRGGBB" becomes "0xBBGGRR"; characters a short value lacks are left out.
    hex = "0x";
    for (size_t at : {5u, 3u, 1u}) {
      if (at < value.size()) hex.append(value.substr(at, 2));
    }
  } else {
    hex.assign(value);
  }
  return static_cast<COLORREF>(StrToLong32(hex, 16));
}

int ParseConfigFlag(std::string_view value) { return lumen::EqualsNoCase(value, "FALSE") ? 0 : 1; }

void ReadXmlConfiguration(CControlState& state, std::string_view location,
                          const std::function<void(int)>& set_layer_count) {
  ResetConfiguration(state);
  CXmlConfigReader reader;
  if (reader.Open(location)) {
    std::string text;
    bool too_large = false;
    for (;;) {
      const BYTE byte = reader.ReadByte();
      if (reader.AtEnd()) break;
      if (text.size() >= kMaxXmlConfigurationBytes) {
        too_large = true;
        break;
      }
      text.push_back(static_cast<char>(byte));
    }
    reader.Close();
    if (!too_large) ParseAndApply(state, text, set_layer_count);
  }
  FinishConfiguration(state);
}

void ApplyXmlConfiguration(CControlState& state, std::string_view text,
                           const std::function<void(int)>& set_layer_count) {
  ResetConfiguration(state);
  if (text.size() <= kMaxXmlConfigurationBytes) ParseAndApply(state, std::string(text), set_layer_count);
  FinishConfiguration(state);
}

}  // namespace lumen::control
