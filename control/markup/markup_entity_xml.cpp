#include "control/markup/markup_entity_xml.h"

#include <strings.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "control/core/markup_handles.h"
#include "control/core/server_protocol.h"
#include "control/core/text_limits.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_user_set.h"
#include "control/output/base64.h"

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
void ReadPoints(const XmlNode& node, std::vector<MarkupPoint>* points, long room = kMaxPoints) {
  const long count = std::min<long>(node.GetChildCount(), room);
  for (long i = 0; i < count; ++i) {
    const XmlNode* point = node.GetChild(static_cast<int>(i));
    points->push_back({Attribute(*point, "x"), Attribute(*point, "y"), Attribute(*point, "z")});
  }
}

struct Holes {
  std::vector<MarkupPoint> points;
  std::vector<int32_t> sizes;
};

// The holes of an area, each a "Hole" of points; they go behind the outline once it is read.
void ReadHoles(const XmlNode& node, Holes* holes) {
  for (int i = 0; i < node.GetChildCount(); ++i) {
    const size_t before = holes->points.size();
    ReadPoints(*node.GetChild(i), &holes->points, kMaxPoints - static_cast<long>(before));
    if (holes->points.size() > before) holes->sizes.push_back(static_cast<int32_t>(holes->points.size() - before));
  }
}

// Largest payload an element takes from markup XML.
constexpr size_t kMaxPayload = 256u << 20;

// The payload in Base64, compressed when the node says so. Every size comes from the text itself:
// the decoded bytes from its length, the inflated ones from what zlib hands out, never more than
// the announced size. A payload that does not decode or inflate whole is dropped.
void ReadData(const XmlNode& node, std::vector<uint8_t>* data) {
  data->clear();
  const XmlNode* cdata = node.GetChildCount() > 0 ? node.GetChild(0) : nullptr;
  const std::string& text = cdata ? cdata->value : node.value;
  const long uncompressed = std::strtol(node.GetAttrValue("uncompressed") ? node.GetAttrValue("uncompressed") : "0",
                                        nullptr, 10);
  const long compressed =
      std::strtol(node.GetAttrValue("compressed") ? node.GetAttrValue("compressed") : "0", nullptr, 10);
  if (text.size() > kMaxPayload * 2) return;
  try {
    std::vector<uint8_t> decoded(text.size() / 4 * 3 + 3);
    int count = 0;
    Base64Decode(text.data(), static_cast<int>(text.size()), decoded.data(), &count);
    decoded.resize(static_cast<size_t>(count));
    if (compressed < 1) {
      *data = std::move(decoded);
      return;
    }
    // zlib packs at most about a thousand to one.
    const size_t most = std::min(kMaxPayload, decoded.size() * 1100 + 1024);
    if (uncompressed < 1 || static_cast<size_t>(uncompressed) > most) return;
    data->resize(static_cast<size_t>(uncompressed));
    uLongf size = static_cast<uLongf>(uncompressed);
    if (uncompress(data->data(), &size, decoded.data(), static_cast<uLong>(decoded.size())) != Z_OK) {
      data->clear();
      return;
    }
    data->resize(size);
  } catch (const std::bad_alloc&) {
    data->clear();
  }
}

// The attributes year .. second; a missing one gives 0, the milliseconds stay.
void ReadTime(const XmlNode& node, SYSTEMTIME* t) {
  t->wYear = static_cast<WORD>(IntOf(node.GetAttrValue("year")));
  t->wMonth = static_cast<WORD>(IntOf(node.GetAttrValue("month")));
  t->wDayOfWeek = static_cast<WORD>(IntOf(node.GetAttrValue("dayofweek")));
  t->wDay = static_cast<WORD>(IntOf(node.GetAttrValue("day")));
  t->wHour = static_cast<WORD>(IntOf(node.GetAttrValue("hour")));
  t->wMinute = static_cast<WORD>(IntOf(node.GetAttrValue("minute")));
  t->wSecond = static_cast<WORD>(IntOf(node.GetAttrValue("second")));
}

std::string NameOf(const XmlNode& node) {
  std::string name = node.GetAttrValue("name") ? node.GetAttrValue("name") : "";
  CutUtf8(&name, CMarkupEntity::kUserNameBytes - 1);
  return name;
}

// `taken`, when given, holds every handle of the document (then read afresh), so that a document of
// many elements is not searched once per element.
void ReadHandle(const XmlNode& node, CMarkupEntity* element, const std::unordered_set<int32_t>* taken) {
  const int32_t wanted = IntOf(node.value.c_str());
  const int32_t own = element->Handle;
  element->Handle = 0;  // so that the element's own provisional handle does not count as taken
  const bool free = taken ? taken->count(wanted) == 0 : IsMarkupHandleFree(element->Context, wanted);
  if (wanted != 0 && free) {
    element->Handle = wanted;
    ReserveMarkupHandle(element->Context, wanted);
  } else {
    element->Handle = own != 0 ? own : NextMarkupHandle(element->Context);
  }
}

bool ReadStamp(const XmlNode& key, CMarkupEntity* e) {
  if (Is(key, "Created")) e->CreatedBy = NameOf(key), ReadTime(key, &e->Created);
  else if (Is(key, "Modified")) e->ModifiedBy = NameOf(key), ReadTime(key, &e->Modified);
  else if (Is(key, "Deleted")) e->DeletedBy = NameOf(key), ReadTime(key, &e->Deleted), e->IsDeleted = 1;
  else return false;
  return true;
}

bool ReadNamedText(const XmlNode& key, CMarkupEntity* e) {
  using E = CMarkupEntity;
  const struct {
    const char* key;
    std::string E::*field;
    size_t capacity;
  } texts[] = {
      {"Layout", &E::Layout, E::kLayoutBytes},
      {"View", &E::View, E::kViewBytes},
      {"Hyperlink", &E::Hyperlink, E::kHyperlinkBytes},
      {"EntityName", &E::EntityName, E::kEntityNameBytes},
      {"StampText", &E::StampText, E::kStampTextBytes},
      {"SymbolLink", &E::SymbolLink, E::kSymbolLinkBytes},
      {"SymbolDescription", &E::SymbolDescription, E::kMetaDataBytes},
      {"SymbolName", &E::SymbolName, E::kSymbolNameBytes},
      {"LibraryName", &E::LibraryName, E::kSymbolNameBytes},
      {"SymbolID", &E::SymbolID, E::kSymbolNameBytes},
      {"MetaData", &E::MetaData, E::kMetaDataBytes},
      {"Text", &E::Text, 8000},
  };
  for (const auto& t : texts) {
    if (!Is(key, t.key)) continue;
    e->*t.field = Decoded(key, t.capacity);
    return true;
  }
  return false;
}

bool ReadNumber(const XmlNode& key, CMarkupEntity* e) {
  const char* value = key.value.c_str();
  if (Is(key, "Type")) e->Type = static_cast<int16_t>(IntOf(value));
  else if (Is(key, "SubType")) e->SubType = static_cast<int16_t>(IntOf(value));
  else if (Is(key, "Alternative")) e->Alternative = static_cast<int16_t>(IntOf(value));
  else if (Is(key, "Rotation")) e->Rotation = static_cast<int16_t>(IntOf(value));
  else if (Is(key, "Layer")) e->Layer = static_cast<int16_t>(IntOf(value));
  else if (Is(key, "Version")) e->Version = static_cast<uint16_t>(IntOf(value));
  else if (Is(key, "LineStyle")) e->LineStyle = IntOf(value);
  else if (Is(key, "HatchStyle")) e->HatchStyle = IntOf(value);
  else if (Is(key, "Associated")) e->Associated = IntOf(value);
  else if (Is(key, "Revision")) e->Revision = IntOf(value);
  else if (Is(key, "Flags")) e->Flags = IntOf(value);
  else if (Is(key, "Width")) e->Width = RealOf(value);
  else if (Is(key, "DimensionOffset")) e->DimensionOffset = RealOf(value);
  else if (Is(key, "Marker")) e->Marker = strcasecmp(value, "true") == 0 ? 1 : 0;
  else if (Is(key, "On")) e->On = strcasecmp(value, "true") == 0 ? 1 : 0;
  else return false;
  return true;
}

}  // namespace

void ReadEntityXml(const XmlNode& entity, CMarkupEntity* element, std::unordered_set<int32_t>* taken) {
  Holes holes;
  for (int i = 0; i < entity.GetChildCount(); ++i) {
    const XmlNode& key = *entity.GetChild(i);
    if (ReadNumber(key, element) || ReadNamedText(key, element) || ReadStamp(key, element)) continue;
    if (Is(key, "CustomData")) {
      std::string data;
      UrlDecode(key.value, &data);
      element->SetCustomData(data);
    } else if (Is(key, "Handle")) ReadHandle(key, element, taken);
    else if (Is(key, "Color")) element->Color = ColorOf(key.value);
    else if (Is(key, "Font")) ReadFont(key, &element->Font);
    else if (Is(key, "Rect")) {
      element->Corner1 = {Attribute(key, "x1"), Attribute(key, "y1"), 0.0};
      element->Corner2 = {Attribute(key, "x2"), Attribute(key, "y2"), 0.0};
    } else if (Is(key, "Box")) {
      element->Corner1 = {Attribute(key, "x1"), Attribute(key, "y1"), Attribute(key, "z1")};
      element->Corner2 = {Attribute(key, "x2"), Attribute(key, "y2"), Attribute(key, "z2")};
    } else if (Is(key, "AreaTextOffset")) {
      element->AreaTextOffset = {Attribute(key, "x"), Attribute(key, "y"), Attribute(key, "z")};
    } else if (Is(key, "Points")) {
      element->Points.clear(), element->HoleSizes.clear();
      ReadPoints(key, &element->Points);
    } else if (Is(key, "Holes")) ReadHoles(key, &holes);
    else if (Is(key, "Data")) ReadData(key, &element->Data);
  }
  if (taken) taken->insert(element->Handle);
  // Without a font of its own the element's texts take the default markup font, as one drawn by
  // mouse does: a text with no font would show nothing.
  if (!element->HasFont() && element->Owner && element->Owner->Document) element->TakeCurrentFont(*element->Owner->Document);
  if (holes.sizes.empty() || element->Points.empty()) return;
  const size_t room = static_cast<size_t>(kMaxPoints) - std::min<size_t>(element->Points.size(), kMaxPoints);
  if (holes.points.size() > room) return;
  element->Points.insert(element->Points.end(), holes.points.begin(), holes.points.end());
  element->HoleSizes = std::move(holes.sizes);
}

int ReadMarkupXml(CMarkupManager* document, const XmlNode& root, CMarkupUserSet* keep) {
  for (int i = document->UserCount - 1; i >= 0; --i)
    if (document->Users[i] != keep) document->RemoveUser(i);
  std::unordered_set<int32_t> taken;
  for (int i = 0; keep && i < keep->Count; ++i) taken.insert(keep->Elements[i]->Handle);
  const XmlNode* users = root.FindChild("Users");
  if (!users) return 1;
  for (int u = 0; u < users->GetChildCount(); ++u) {
    const XmlNode& user = *users->GetChild(u);
    if (user.type != XmlNode::kElement) continue;  // a comment names no user
    if (keep && NameOf(user) == keep->Name) continue;
    CMarkupUserSet* set = document->AddUser(NameOf(user));
    if (!set) continue;
    for (int k = 0; k < user.GetChildCount(); ++k) {
      const XmlNode& part = *user.GetChild(k);
      if (Is(part, "Time")) ReadTime(part, &set->Time);
      if (!Is(part, "Entities")) continue;
      for (int e = 0; e < part.GetChildCount(); ++e) {
        if (part.GetChild(e)->type != XmlNode::kElement) continue;
        CMarkupEntity* element = set->AddElement(new (std::nothrow) CMarkupEntity(set, document->Context));
        if (!element) break;
        ReadEntityXml(*part.GetChild(e), element, &taken);
      }
    }
  }
  if (keep) document->ActiveUser = 0;
  return 1;
}

}  // namespace lumen::control
