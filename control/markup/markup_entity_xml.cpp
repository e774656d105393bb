#include "control/markup/markup_entity_xml.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "control/core/markup_handles.h"
#include "control/core/server_protocol.h"
#include "control/core/text_limits.h"

namespace lumen::control {

namespace {

// Points one element may carry; more would not be drawable anyway.
constexpr long kMaxPoints = 100000;

bool Is(const XmlNode& node, const char* key) { return strcasecmp(node.name.c_str(), key) == 0; }

int32_t IntOf(const char* text) { return text ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0; }
double RealOf(const char* text) { return text ? std::strtod(text, nullptr) : 0.0; }
double Attribute(const XmlNode& node, const char* name) { return RealOf(node.GetAttrValue(name)); }

std::string Decoded(const XmlNode& node, size_t capacity) {
  std::string text;
  UrlDecode(node.value, &text);
  CutUtf8(&text, capacity - 1);
  return text;
}

// "#RRGGBB" as the COLORREF 0x00BBGGRR; 0 for anything else.
COLORREF ColorOf(const std::string& text) {
  if (text.size() < 7 || text[0] != '#') return 0;
  const unsigned long rgb = std::strtoul(text.substr(1, 6).c_str(), nullptr, 16);
  return static_cast<COLORREF>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

void ReadFont(const XmlNode& node, LOGFONT* font) {
  font->lfHeight = IntOf(node.GetAttrValue("height"));
  font->lfWidth = IntOf(node.GetAttrValue("width"));
  font->lfEscapement = IntOf(node.GetAttrValue("escapement"));
  font->lfOrientation = IntOf(node.GetAttrValue("orientation"));
  font->lfWeight = IntOf(node.GetAttrValue("weight"));
  font->lfItalic = static_cast<BYTE>(IntOf(node.GetAttrValue("italic")));
  font->lfUnderline = static_cast<BYTE>(IntOf(node.GetAttrValue("underline")));
  font->lfStrikeOut = static_cast<BYTE>(IntOf(node.GetAttrValue("strikeout")));
  font->lfCharSet = static_cast<BYTE>(IntOf(node.GetAttrValue("charset")));
  font->lfOutPrecision = static_cast<BYTE>(IntOf(node.GetAttrValue("outprecision")));
  font->lfClipPrecision = static_cast<BYTE>(IntOf(node.GetAttrValue("clipprecision")));
  font->lfQuality = static_cast<BYTE>(IntOf(node.GetAttrValue("quality")));
  font->lfPitchAndFamily = static_cast<BYTE>(IntOf(node.GetAttrValue("pitch")));
  std::string face = node.GetAttrValue("facename") ? node.GetAttrValue("facename") : "";
  CutUtf8(&face, LF_FACESIZE - 1);
  std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
  std::memcpy(font->lfFaceName, face.data(), face.size());
}

// The points are taken from the children there are, whatever the count attribute announces.
void ReadPoints(const XmlNode& node, std::vector<MarkupPoint>* points) {
  points->clear();
  const long count = std::min<long>(node.GetChildCount(), kMaxPoints);
  for (long i = 0; i < count; ++i) {
    const XmlNode* point = node.GetChild(static_cast<int>(i));
    points->push_back({Attribute(*point, "x"), Attribute(*point, "y"), Attribute(*point, "z")});
  }
}

void ReadHandle(const XmlNode& node, CMarkupEntity* element) {
  const int32_t wanted = IntOf(node.value.c_str());
  const int32_t own = element->Handle;
  element->Handle = 0;  // so that the element's own provisional handle does not count as taken
  if (wanted != 0 && IsMarkupHandleFree(element->Context, wanted)) {
    element->Handle = wanted;
    ReserveMarkupHandle(element->Context, wanted);
  } else {
    element->Handle = own != 0 ? own : NextMarkupHandle(element->Context);
  }
}

}  // namespace

void ReadEntityXml(const XmlNode& entity, CMarkupEntity* element) {
  for (int i = 0; i < entity.GetChildCount(); ++i) {
    const XmlNode& key = *entity.GetChild(i);
    const char* value = key.value.c_str();
    if (Is(key, "Type")) element->Type = static_cast<int16_t>(IntOf(value));
    else if (Is(key, "SubType")) element->SubType = static_cast<int16_t>(IntOf(value));
    else if (Is(key, "Alternative")) element->Alternative = static_cast<int16_t>(IntOf(value));
    else if (Is(key, "Rotation")) element->Rotation = static_cast<int16_t>(IntOf(value));
    else if (Is(key, "Layer")) element->Layer = static_cast<int16_t>(IntOf(value));
    else if (Is(key, "LineStyle")) element->LineStyle = IntOf(value);
    else if (Is(key, "Revision")) element->Revision = IntOf(value);
    else if (Is(key, "Width")) element->Width = RealOf(value);
    else if (Is(key, "Layout")) element->Layout = Decoded(key, 25);
    else if (Is(key, "View")) element->View = Decoded(key, 25);
    else if (Is(key, "Hyperlink")) element->Hyperlink = Decoded(key, 260);
    else if (Is(key, "EntityName")) element->EntityName = Decoded(key, 100);
    else if (Is(key, "SymbolName")) element->SymbolName = Decoded(key, 200);
    else if (Is(key, "StampText")) element->StampText = Decoded(key, 1024);
    else if (Is(key, "Text")) element->Text = Decoded(key, 8000);
    else if (Is(key, "CustomData")) {
      std::string data;
      UrlDecode(key.value, &data);
      element->SetCustomData(data);
    } else if (Is(key, "Handle")) ReadHandle(key, element);
    else if (Is(key, "Color")) element->Color = ColorOf(key.value);
    else if (Is(key, "Marker")) element->Marker = strcasecmp(value, "true") == 0 ? 1 : 0;
    else if (Is(key, "Font")) ReadFont(key, &element->Font);
    else if (Is(key, "Rect")) {
      element->Corner1 = {Attribute(key, "x1"), Attribute(key, "y1"), 0.0};
      element->Corner2 = {Attribute(key, "x2"), Attribute(key, "y2"), 0.0};
    } else if (Is(key, "Points")) ReadPoints(key, &element->Points);
  }
}

}  // namespace lumen::control
