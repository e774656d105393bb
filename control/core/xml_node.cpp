#include "control/core/xml_node.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <tuple>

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

// Looks no further into the text than the prefix is long.
bool StartsWithNoCase(const char* p, std::string_view prefix) {
  return lumen::StartsWithAsciiNoCase(std::string_view(p, ::strnlen(p, prefix.size())), prefix);
}

// The first position at or after p that starts `marker`, or the end of the text.
const char* FindOrEnd(const char* p, const char* marker) {
  const char* found = std::strstr(p, marker);
  return found != nullptr ? found : p + std::strlen(p);
}

// The white space that ends tag names; a closing tag's name also ends at ">".
constexpr const char kTagNameStops[] = " />\t\r\n\v\f";
constexpr const char kClosingNameStops[] = " >\t\r\n\v\f";

// Past a document type declaration at p ("<!DOCTYPE"): its internal subset in brackets may hold
// quoted literals, comments and processing instructions with any character, ">" included.
const char* PassOverDoctype(const char* p) {
  int brackets = 0;
  for (p += 9; *p != '\0'; ++p) {
    switch (*p) {
      case '"':
      case '\'': {
        const char* close = std::strchr(p + 1, *p);
        if (close == nullptr) return p + std::strlen(p);
        p = close;
        break;
      }
      case '[': ++brackets; break;
      case ']': brackets -= brackets > 0; break;
      case '<':
        if (StartsWith(p, "<!--")) p = FindOrEnd(p + 4, "-->");
        else if (StartsWith(p, "<?")) p = FindOrEnd(p + 2, "?>");
        if (*p == '\0') return p;
        break;
      case '>':
        if (brackets == 0) return p + 1;
        break;
    }
  }
  return p;
}

void RecordError(XmlParseInfo& info, const char* position, int kind, std::string text) {
  if (info.error_flag) return;
  info.error_flag = true;
  info.error_position = position;
  info.error_kind = kind;
  info.error_text = std::move(text);
}

// The reading of one text into a tree. Every scan starts where the one before it stopped, so a text
// is read in one pass whatever its shape; nesting is bounded by the options' depth.
class XmlReader {
 public:
  explicit XmlReader(XmlParseInfo& info) : info_(info), escape_(info.escape_char) {
    text_stops_[0] = '<';
    text_stops_[1] = escape_;
  }

  // Builds the element that starts at the first "<" at or after p into `node`; see XmlNode::Load.
  const char* LoadElement(XmlNode& node, const char* p, int depth);

 private:
  const char* PassOverMarkup(XmlNode& node, const char* p, bool* made_node);
  const char* ReadAttributes(XmlNode& node, const char* p);
  const char* ReadContent(XmlNode& node, const char* p, int depth);
  const char* ReadClosingTag(XmlNode& node, const char* p, bool* closed);
  const char* TextEnd(const char* p) const;
  bool CopyRange(const char* begin, const char* end, std::string* target) const;

  XmlParseInfo& info_;
  const char escape_;
  char text_stops_[3] = {};
};

// The end of an element text: the next "<" that no escape character takes, or the end of the text.
const char* XmlReader::TextEnd(const char* p) const {
  for (;;) {
    const char* stop = std::strpbrk(p, text_stops_);
    if (stop == nullptr) return p + std::strlen(p);
    if (*stop == '<') return stop;
    if (stop[1] == '\0') return stop + 1;
    p = stop + 2;
  }
}

// A copied range: trimmed when the option is set, escape characters removed and entities decoded.
// An empty range leaves the target as it was; the result says whether the target was set.
bool XmlReader::CopyRange(const char* begin, const char* end, std::string* target) const {
  if (info_.trim_value) {
    while (begin < end && IsSpace(*begin)) ++begin;
    while (end > begin && IsSpace(end[-1])) --end;
  }
  if (begin >= end) return false;
  const bool decode = info_.decode_entities && info_.entity_table != nullptr;
  const char* special = begin;
  while (special < end && *special != escape_ && !(decode && *special == '&')) ++special;
  if (special == end) {
    target->assign(begin, end);
    return true;
  }
  std::string text(begin, special);
  text.reserve(static_cast<size_t>(end - begin));
  for (const char* p = special; p < end; ++p) {
    if (*p == escape_ && ++p == end) break;
    text.push_back(*p);
  }
  *target = decode ? info_.entity_table->Decode(text) : std::move(text);
  return true;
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

const char* XmlReader::LoadElement(XmlNode& node, const char* p, int depth) {
  node.children.clear();
  node.attributes.clear();
  p = TextEnd(p);
  if (*p == '\0') return nullptr;
  if (p[1] == '/') return p;
  if (depth > info_.max_depth) {
    RecordError(info_, p, kXmlErrorTooDeep, "Elements are nested too deeply.");
    return nullptr;
  }
  // Declarations, comments and CDATA sections before the element; stray text between them is
  // passed over.
  for (;;) {
    bool made_node = false;
    p = PassOverMarkup(node, p, &made_node);
    if (made_node) return p;
    if (*p == '<') break;
    p = TextEnd(p);
    if (*p == '\0') return nullptr;
  }
  if (p[1] == '/') return p;

  ++p;
  const char* name_end = std::strpbrk(p, kTagNameStops);
  if (name_end == nullptr) return nullptr;
  node.name.assign(p, name_end);
  p = ReadAttributes(node, name_end);
  if (p == nullptr) return nullptr;
  if (*p == '/') {
    if (p[1] == '>') return p + 2;
    RecordError(info_, p, kXmlErrorNotClosed, "Element must be closed.");
    return nullptr;
  }
  return ReadContent(node, p + 1, depth);
}

// Passes over the declarations, comments and CDATA sections at p, and the white space between
// them, until nothing more is taken. Inside an element a comment or CDATA section becomes a node of
// the parent, and the reading stops after it (*made_node).
const char* XmlReader::PassOverMarkup(XmlNode& node, const char* p, bool* made_node) {
  for (;;) {
    const char* start = p;
    p = SkipSpace(p);
    if (StartsWith(p, "<?")) {
      p = FindOrEnd(p + 2, "?>");
      if (*p != '\0') p += 2;
    } else if (StartsWithNoCase(p, "<!DOCTYPE")) {
      p = PassOverDoctype(p);
    }
    p = SkipSpace(p);
    for (const auto& [marker, end_marker, kind, kind_name] :
         {std::tuple{"<!--", "-->", XmlNode::kComment, "#COMMENT"},
          std::tuple{"<![CDATA[", "]]>", XmlNode::kCData, "#CDATA"}}) {
      if (!StartsWithNoCase(p, marker)) continue;
      const char* body = p + std::strlen(marker);
      const char* end = FindOrEnd(body, end_marker);
      p = *end != '\0' ? end + std::strlen(end_marker) : end;
      if (node.parent != nullptr) {
        node.parent->AddChild(kind_name, kind)->value.assign(body, end);
        *made_node = true;
        return p;
      }
      p = SkipSpace(p);
    }
    if (p == start) return p;
  }
}

// The attributes from p up to the ">" or "/" that ends them; null when the text ends first or an
// attribute name runs on to its end.
const char* XmlReader::ReadAttributes(XmlNode& node, const char* p) {
  for (;;) {
    p = SkipSpace(p);
    if (*p == '\0') return nullptr;
    if (*p == '>' || *p == '/') return p;
    const char* name_end = std::strpbrk(p, " =");
    if (name_end == nullptr) {
      RecordError(info_, p, kXmlErrorAttribute, "<" + node.name + "> attribute has error ");
      return nullptr;
    }
    XmlAttribute* attribute = node.AddAttribute(std::string_view(p, static_cast<size_t>(name_end - p)), {});
    p = SkipSpace(name_end);
    if (*p != '=') continue;
    p = SkipSpace(p + 1);
    if (*p == '\0') return nullptr;
    const char* value_begin = p;
    const char* value_end;
    if (*p == '"' || *p == '\'') {
      const char quote = *p++;
      value_begin = p;
      while (*p != '\0' && *p != quote) p += *p == escape_ && p[1] != '\0' ? 2 : 1;
      if (*p == '\0') return nullptr;  // no closing quote: the text ends inside the attributes
      value_end = p++;
    } else {
      p = std::strpbrk(p, " >");
      if (p == nullptr) return nullptr;
      value_end = p;
    }
    CopyRange(value_begin, value_end, &attribute->value);
  }
}

// The element's text and children from after its ">" up to its closing tag or the end of the text.
// The value is the first text run that is not blank; once it is set, later texts are passed over.
const char* XmlReader::ReadContent(XmlNode& node, const char* p, int depth) {
  bool value_blank = IsBlank(node.value);
  const char* text_end = TextEnd(p);
  if (value_blank && CopyRange(p, text_end, &node.value)) value_blank = IsBlank(node.value);
  // A text that runs to the end leaves the first child nothing to start at.
  if (*text_end == '\0' && text_end != p) return nullptr;
  p = text_end;
  for (;;) {
    if (*p == '\0') return p;
    auto child = std::make_unique<XmlNode>();
    child->parent = &node;
    p = LoadElement(*child, p, depth + 1);
    if (p == nullptr) return nullptr;
    if (!child->name.empty()) node.children.push_back(std::move(child));
    if (p[0] == '<' && p[1] == '/') {
      bool closed = false;
      p = ReadClosingTag(node, p, &closed);
      if (p == nullptr || closed) return p;
    }
    if (value_blank && *p != '<' && *p != '\0') {
      text_end = TextEnd(p);
      if (CopyRange(p, text_end, &node.value)) value_blank = IsBlank(node.value);
      p = text_end;
    }
  }
}

// The closing tag at p ("</"): its name ends at white space or ">", and only white space may come
// between the name and ">". Returns the position after it, *closed when it closes `node`; a tag of
// another name fails the parse unless the force-parse option passes over it.
const char* XmlReader::ReadClosingTag(XmlNode& node, const char* p, bool* closed) {
  const char* name = SkipSpace(p + 2);
  const char* name_end = std::strpbrk(name, kClosingNameStops);
  const char* after = name_end != nullptr ? SkipSpace(name_end) : nullptr;
  const std::string_view close_name(name, name_end != nullptr ? static_cast<size_t>(name_end - name) : 0);
  if (name_end == nullptr || (close_name == node.name && *after != '>')) {
    RecordError(info_, p, kXmlErrorClosingTag, "it must be closed with </" + node.name + ">");
    return nullptr;
  }
  if (close_name == node.name) {
    *closed = true;
    return after + 1;
  }
  if (!info_.force_parse) {
    RecordError(info_, p, kXmlErrorMismatch,
                "'<" + node.name + "> ... </" + std::string(close_name) + ">' is not wel-formed.");
    return nullptr;
  }
  return *after == '>' ? after + 1 : after;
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
  return XmlReader(info).LoadElement(*this, text, 0);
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
