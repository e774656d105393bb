// A small, forgiving XML reader and writer: a text becomes a tree of XmlNode objects (elements with
// attributes and text, comments, CDATA sections). It serves the start-up configuration and the
// markup files. It does not validate; "\" escapes the character after it, only the five named
// entities are decoded, and a document type declaration is passed over with its internal subset.
// A text is read in one pass.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::control {

// One named entity: the character and its reference text ("&amp;").
struct XmlEntity {
  char character = 0;
  char reference[11] = {};
  int length = 0;
};

// The entity references that element texts and attribute values are decoded with.
class XmlEntityTable {
 public:
  // The five entities of XML: & " ' < >.
  XmlEntityTable();
  // Each reference is replaced once; a decoded character is never decoded again.
  std::string Decode(std::string_view text) const;
  // Replaces the five special characters by their references (the writer's direction).
  static void Encode(std::string_view text, std::string* out);
  // The table every parse uses unless it is given another.
  static const XmlEntityTable& Default();

  std::vector<XmlEntity> entities;
};

// Options of one parse and the record of its first error. Every parse starts with a clear record, so
// one parse's error never shows in the next.
struct XmlParseInfo {
  bool trim_value = false;      // cut white space from both ends of texts and attribute values
  bool decode_entities = true;
  const XmlEntityTable* entity_table = &XmlEntityTable::Default();
  char escape_char = '\\';
  bool force_parse = false;     // pass over a closing tag with the wrong name
  int max_depth = 256;          // deeper nesting fails the parse (error kind 5)

  bool error_flag = false;
  const char* error_position = nullptr;
  int error_kind = 0;  // 1 to 5, see below
  std::string error_text;
};

// Error kinds.
inline constexpr int kXmlErrorNotClosed = 1;        // "/" in a start tag not followed by ">"
inline constexpr int kXmlErrorClosingTag = 2;       // closing tag name followed by neither " " nor ">"
inline constexpr int kXmlErrorMismatch = 3;         // closing tag of another element
inline constexpr int kXmlErrorAttribute = 4;        // attribute name followed by neither " " nor "="
inline constexpr int kXmlErrorTooDeep = 5;          // nesting beyond max_depth

class XmlNode;

struct XmlAttribute {
  std::string name;
  std::string value;
  XmlNode* parent = nullptr;
};

class XmlNode {
 public:
  static constexpr int kElement = 0;
  static constexpr int kComment = 2;
  static constexpr int kCData = 3;

  XmlNode() = default;
  ~XmlNode();
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  // Builds the first element of the zero-terminated text into this node. Returns the position after
  // the element (or where the text ended), or null on failure; `info` then holds the error (when the
  // failure has a kind). The text must stay unchanged while Load runs.
  const char* Load(const char* text, XmlParseInfo& info);
  const char* Load(const char* text);

  // The attribute's value, or null when the element has none of that name (exact case).
  const char* GetAttrValue(std::string_view name) const;
  XmlNode* GetChild(int index) const;
  int GetChildCount() const { return static_cast<int>(children.size()); }
  // The first child of exactly that name, or null.
  XmlNode* FindChild(std::string_view name) const;

  // Appends a new child or attribute (for building trees to write).
  XmlNode* AddChild(std::string_view child_name, int child_type = kElement);
  XmlAttribute* AddAttribute(std::string_view attribute_name, std::string_view attribute_value);

  // The node as text that Load reads back to the same tree: names as they are, texts and values
  // with entities and escapes. A blank element text is not kept (Load takes the first text that is
  // not blank); comments and CDATA sections cannot hold their own end marker, which is cut there.
  std::string GetXml() const;
  void WriteXml(std::string* out) const;

  std::string name;
  std::string value;
  XmlNode* parent = nullptr;
  std::vector<std::unique_ptr<XmlNode>> children;
  std::vector<std::unique_ptr<XmlAttribute>> attributes;
  int type = kElement;

};

}  // namespace lumen::control
