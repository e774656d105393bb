#include "control/core/xml_node.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "kernel/ascii_text.h"

namespace lumen::control {
namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* SkipSpace(const char* p) {
  while (*p != '\0' && IsSpace(*p)) ++p;
  return p;
}

bool IsBlank(const std::string& text) {
  for (char c : text) {
    if (!IsSpace(c)) return false;
  }
  return true;
}

bool StartsWith(const char* p, const char* prefix) { return std::strncmp(p, prefix, std::strlen(prefix)) == 0; }

// The first position at or after p that starts `marker`, or the end of the text.
const char* FindOrEnd(const char* p, const char* marker) {
  const char* found = std::strstr(p, marker);
  return found != nullptr ? found : p + std::strlen(p);
}

// The first of `stops` at or after p, or null when none comes before the end of the text.
const char* FindAny(const char* p, const char* stops) {
  const char* found = std::strpbrk(p, stops);
  return found;
}

// A copied range: trimmed when the option is set, escape characters removed when asked, decoded
// when asked. An empty range leaves the target as it was.
void CopyRange(const char* begin, const char* end, bool unescape, bool decode, const XmlParseInfo& info,
               std::string* target) {
  if (info.trim_value) {
    while (begin < end && IsSpace(*begin)) ++begin;
    while (end > begin && IsSpace(end[-1])) --end;
  }
  if (begin >= end) return;
  std::string text;
  if (unescape) {
    text.reserve(static_cast<size_t>(end - begin));
    for (const char* p = begin; p < end; ++p) {
      if (*p == info.escape_char && p + 1 < end) ++p;
      else if (*p == info.escape_char) continue;
      text.push_back(*p);
    }
  } else {
    text.assign(begin, end);
  }
  if (decode && info.decode_entities && info.entity_table != nullptr) {
    *target = info.entity_table->Decode(text);
  } else {
    *target = std::move(text);
  }
}

// The end of an element text: the next "<" that no escape character takes.
const char* TextEnd(const char* p, char escape) {
  while (*p != '\0' && *p != '<') {
    if (*p == escape && p[1] != '\0') ++p;
    ++p;
  }
  return p;
}

// The next "<" that no escape character takes, or null.
const char* FindTagStart(const char* p, char escape) {
  p = TextEnd(p, escape);
  return *p == '<' ? p : nullptr;
}

void RecordError(XmlParseInfo& info, const char* position, int kind, std::string text) {
  if (info.error_flag) return;
  info.error_flag = true;
  info.error_position = position;
  info.error_kind = kind;
  info.error_text = std::move(text);
}

void AppendEscaped(std::string_view text, std::string* out) {
  std::string encoded;
  XmlEntityTable::Encode(text, &encoded);
  for (char c : encoded) {
    if (c == '\\') out->push_back('\\');
    out->push_back(c);
  }
}

// Keeps a comment or CDATA text from ending early: the text is cut at its own end marker.
std::string_view CutAt(std::string_view text, std::string_view marker) {
  size_t at = text.find(marker);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

}  // namespace

XmlEntityTable::XmlEntityTable() {
  static const struct {
    char character;
    const char* reference;
  } kDefaults[] = {{'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"}};
  for (const auto& d : kDefaults) {
    XmlEntity entity;
    entity.character = d.character;
    std::snprintf(entity.reference, sizeof entity.reference, "%s", d.reference);
    entity.length = static_cast<int>(std::strlen(d.reference));
    entities.push_back(entity);
  }
}

const XmlEntityTable& XmlEntityTable::Default() {
  static const XmlEntityTable table;
  return table;
}

std::string XmlEntityTable::Decode(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&') {
      bool replaced = false;
      for (const XmlEntity& e : entities) {
        std::string_view reference(e.reference, static_cast<size_t>(e.length));
        if (e.length > 0 && text.substr(i, reference.size()) == reference) {
          out.push_back(e.character);
          i += reference.size();
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out.push_back(text[i++]);
  }
  return out;
}

void XmlEntityTable::Encode(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&': out->append("&amp;"); break;
      case '"': out->append("&quot;"); break;
      case '\'': out->append("&apos;"); break;
      case '<': out->append("&lt;"); break;
      case '>': out->append("&gt;"); break;
      default: out->push_back(c);
    }
  }
}

XmlNode::~XmlNode() = default;

void XmlNode::Clear() {
  children.clear();
  attributes.clear();
}

const char* XmlNode::Load(const char* text) {
  XmlParseInfo info;
  return Load(text, info);
}

const char* XmlNode::Load(const char* text, XmlParseInfo& info) {
  info.error_flag = false;
  info.error_position = nullptr;
  info.error_kind = 0;
  info.error_text.clear();
  if (text == nullptr) return nullptr;
  return LoadAt(text, info, 0);
}

const char* XmlNode::LoadAt(const char* text, XmlParseInfo& info, int depth) {
  Clear();
  const char* p = FindTagStart(text, info.escape_char);
  if (p == nullptr) return nullptr;
  if (p[1] == '/') return p;
  if (depth > info.max_depth) {
    RecordError(info, p, kXmlErrorTooDeep, "Elements are nested too deeply.");
    return nullptr;
  }

  // Declarations, comments and CDATA sections before the element; stray text between them is
  // passed over.
  for (;;) {
    for (;;) {
      const char* start = p;
      p = SkipSpace(p);
      if (StartsWith(p, "<?")) {
        p = FindOrEnd(p + 2, "?>");
        if (*p != '\0') p += 2;
      }
      p = SkipSpace(p);
      if (StartsWith(p, "<!--")) {
        const char* body = p + 4;
        const char* end = FindOrEnd(body, "-->");
        p = *end != '\0' ? end + 3 : end;
        if (parent != nullptr) {
          XmlNode* node = parent->AddChild("#COMMENT", kComment);
          node->value.assign(body, end);
          return p;
        }
      }
      p = SkipSpace(p);
      if (StartsWithAsciiNoCase(std::string_view(p, ::strnlen(p, 9)), "<![CDATA[")) {
        const char* body = p + 9;
        const char* end = FindOrEnd(body, "]]>");
        p = *end != '\0' ? end + 3 : end;
        if (parent != nullptr) {
          XmlNode* node = parent->AddChild("#CDATA", kCData);
          node->value.assign(body, end);
          return p;
        }
      }
      if (p == start) break;
    }
    if (*p == '<') break;
    p = FindTagStart(p, info.escape_char);
    if (p == nullptr) return nullptr;
  }
  if (p[1] == '/') return p;

  // The tag name, up to any of the white space a closing tag skips before its name.
  ++p;
  const char* name_end = FindAny(p, " />\t\r\n\v\f");
  if (name_end == nullptr) return nullptr;
  name.assign(p, name_end);
  p = name_end;

  // Attributes.
  for (;;) {
    p = SkipSpace(p);
    if (*p == '\0') return nullptr;
    if (*p == '>' || *p == '/') break;
    const char* attr_end = FindAny(p, " =");
    if (attr_end == nullptr) {
      RecordError(info, p, kXmlErrorAttribute, "<" + name + "> attribute has error ");
      return nullptr;
    }
    auto attribute = std::make_unique<XmlAttribute>();
    attribute->name.assign(p, attr_end);
    attribute->parent = this;
    XmlAttribute* current = attribute.get();
    attributes.push_back(std::move(attribute));
    p = SkipSpace(attr_end);
    if (*p != '=') continue;
    p = SkipSpace(p + 1);
    if (*p == '\0') return nullptr;
    const char* value_begin;
    const char* value_end;
    if (*p == '"' || *p == '\'') {
      char quote = *p++;
      value_begin = p;
      while (*p != '\0' && *p != quote) {
        if (*p == info.escape_char && p[1] != '\0') ++p;
        ++p;
      }
      if (*p == '\0') return nullptr;  // no closing quote: the text ends inside the attributes
      value_end = p++;
    } else {
      value_begin = p;
      const char* end = FindAny(p, " >");
      if (end == nullptr) return nullptr;
      value_end = p = end;
    }
    CopyRange(value_begin, value_end, true, true, info, &current->value);
  }

  if (*p == '/') {
    if (p[1] == '>') return p + 2;
    RecordError(info, p, kXmlErrorNotClosed, "Element must be closed.");
    return nullptr;
  }

  // At ">": the element's text and children.
  ++p;
  if (IsBlank(value)) {
    const char* end = TextEnd(p, info.escape_char);
    CopyRange(p, end, true, true, info, &value);
  }
  for (;;) {
    if (*p == '\0') return p;
    auto child = std::make_unique<XmlNode>();
    child->parent = this;
    const char* next = child->LoadAt(p, info, depth + 1);
    if (next == nullptr) return nullptr;
    if (!child->name.empty()) children.push_back(std::move(child));
    p = next;
    if (p[0] == '<' && p[1] == '/') {
      const char* close = SkipSpace(p + 2);
      const char* close_end = FindAny(close, " >");
      if (close_end == nullptr) {
        RecordError(info, p, kXmlErrorClosingTag, "it must be closed with </" + name + ">");
        return nullptr;
      }
      std::string_view close_name(close, static_cast<size_t>(close_end - close));
      if (close_name == name) return close_end + 1;
      if (!info.force_parse) {
        RecordError(info, p, kXmlErrorMismatch,
                    "'<" + name + "> ... </" + std::string(close_name) + ">' is not wel-formed.");
        return nullptr;
      }
      p = close_end + 1;
    }
    if (IsBlank(value) && *p != '<' && *p != '\0') {
      const char* end = TextEnd(p, info.escape_char);
      CopyRange(p, end, true, true, info, &value);
      p = end;
    }
  }
}

const char* XmlNode::GetAttrValue(std::string_view attribute_name) const {
  for (const auto& a : attributes) {
    if (a->name == attribute_name) return a->value.c_str();
  }
  return nullptr;
}

XmlNode* XmlNode::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children[static_cast<size_t>(index)].get();
}

XmlNode* XmlNode::FindChild(std::string_view child_name) const {
  for (const auto& c : children) {
    if (c->name == child_name) return c.get();
  }
  return nullptr;
}

XmlNode* XmlNode::AddChild(std::string_view child_name, int child_type) {
  auto child = std::make_unique<XmlNode>();
  child->name.assign(child_name);
  child->type = child_type;
  child->parent = this;
  children.push_back(std::move(child));
  return children.back().get();
}

XmlAttribute* XmlNode::AddAttribute(std::string_view attribute_name, std::string_view attribute_value) {
  auto attribute = std::make_unique<XmlAttribute>();
  attribute->name.assign(attribute_name);
  attribute->value.assign(attribute_value);
  attribute->parent = this;
  attributes.push_back(std::move(attribute));
  return attributes.back().get();
}

std::string XmlNode::GetXml() const {
  std::string out;
  WriteXml(&out);
  return out;
}

void XmlNode::WriteXml(std::string* out) const {
  if (type == kComment) {
    out->append("<!--").append(CutAt(value, "-->")).append("-->");
    return;
  }
  if (type == kCData) {
    out->append("<![CDATA[").append(CutAt(value, "]]>")).append("]]>");
    return;
  }
  out->push_back('<');
  out->append(name);
  for (const auto& a : attributes) {
    out->push_back(' ');
    out->append(a->name);
    out->append("=\"");
    AppendEscaped(a->value, out);
    out->push_back('"');
  }
  if (children.empty() && IsBlank(value)) {
    out->append("/>");
    return;
  }
  out->push_back('>');
  if (!IsBlank(value)) AppendEscaped(value, out);
  for (const auto& c : children) c->WriteXml(out);
  out->append("</").append(name).append(">");
}

}  // namespace lumen::control
