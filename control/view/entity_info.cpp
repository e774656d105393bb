// The entity information mode: the drawing entity under a click named in the status bar, with its
// layer, colour and handle, in the words of the translation table.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "control/content/document_file.h"
#include "control/content/snap_geometry.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

namespace {

constexpr int kSectionGeneral = 0;
constexpr int kEntryNoEntity = 21, kEntryOnLayer = 33, kEntryColor = 34, kEntryHandle = 35, kEntryLayerIndex = 36;

// One argument of a translated format: a text or a number.
struct FormatArgument {
  std::string text;
  unsigned long long number = 0;
  bool is_number = false;
};

// printf-like formatting of a format from the translation file, which is outside input: every
// conversion takes the next argument (texts for %s, numbers for the integer conversions, with their
// width and zero flag), and one with no argument left, or of an unknown kind, is copied as it stands.
std::string FormatTranslated(const std::string& format, const std::vector<FormatArgument>& arguments) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    const bool zero = j < format.size() && format[j] == '0';
    int width = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 64) width = width * 10 + (format[j++] - '0');
    const char kind = j < format.size() ? format[j] : '\0';
    if (next >= arguments.size() || std::string_view("sdiuxX").find(kind) == std::string_view::npos) {
      out += format.substr(i, j + 1 - i);
      i = j;
      continue;
    }
    const FormatArgument& a = arguments[next++];
    char text[96];
    if (kind == 's') {
      out += a.is_number ? std::to_string(a.number) : a.text;
    } else if (kind == 'x' || kind == 'X') {
      std::snprintf(text, sizeof text, zero ? (kind == 'X' ? "%0*llX" : "%0*llx") : (kind == 'X' ? "%*llX" : "%*llx"),
                    width, a.number);
      out += text;
    } else {
      std::snprintf(text, sizeof text, zero ? "%0*lld" : "%*lld", width, static_cast<long long>(a.number));
      out += text;
    }
    i = j;
  }
  return out;
}

FormatArgument Text(std::string text) { return {std::move(text), 0, false}; }
FormatArgument Number(long long value) { return {{}, static_cast<unsigned long long>(value), true}; }
FormatArgument Unsigned(uint32_t value) { return {{}, value, true}; }

}  // namespace

std::string CPanorelView::EntityInfoText(bool found, const EntityDescription& entity) const {
  auto entry = [this](int number) { return State ? State->GetTranslatedText(kSectionGeneral, number) : std::string(); };
  if (!found) return entry(kEntryNoEntity);
  std::string name = entry(kEntryNoEntity + entity.EntityKind);
  std::string label;
  if (entity.EntityId >= 0 && Document && SUCCEEDED(Document->GetEntityLabel(entity.EntityId, &label))) {
    name = label;
  }
  std::string layer;
  COLORREF layer_color = 0;
  if (Document) Document->GetLayer(entity.Layer, &layer, &layer_color);
  if (layer.size() > 99) layer.resize(99);  // the layer name's field holds 100 bytes
  std::string text = layer.empty() ? FormatTranslated(entry(kEntryLayerIndex), {Text(name), Number(entity.Layer)})
                                   : FormatTranslated(entry(kEntryOnLayer), {Text(name), Text("'" + layer + "'")});
  if (entity.PenNumber != -1) text += FormatTranslated(entry(kEntryColor) + "%d", {Number(entity.PenNumber)});
  if (entity.HandleHigh != 0) {
    text += FormatTranslated(entry(kEntryHandle) + "%X%08X", {Unsigned(entity.HandleHigh), Unsigned(entity.HandleLow)});
  } else if (entity.HandleLow != 0) {
    text += FormatTranslated(entry(kEntryHandle) + "%X", {Unsigned(entity.HandleLow)});
  }
  return text;
}

void CPanorelView::ShowEntityInfo(double x, double y) {
  if (!Document) return;
  const double tolerance = (State ? State->SnapTolerance : 10) / ZoomFactor;
  EntityDescription entity{};
  const bool found = SUCCEEDED(Document->GetEntityAtPoint(x, y, tolerance, &entity)) && entity.Found;
  if (const auto& status = GetViewServices().set_status_pane) status(State, 0, EntityInfoText(found, entity));
}

}  // namespace lumen::control
