// The facade's text commands: "code;argument;argument;..." with a numeric or a text result, through
// which the control, the view and the markup dialogs reach element details that have no operation
// of their own.
#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "control/markup/markup_geometry.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_user_set.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

namespace {

using lumen::Bstr;

// The items of a command: ":" and ";" both separate, empty items are skipped.
std::vector<std::string_view> CommandItems(std::string_view command) {
  std::vector<std::string_view> items;
  size_t start = 0;
  for (size_t i = 0; i <= command.size(); ++i) {
    if (i == command.size() || command[i] == ':' || command[i] == ';') {
      if (i > start) items.push_back(command.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

// Item `index` as a decimal integer; false when it is missing.
bool IntItem(const std::vector<std::string_view>& items, size_t index, int32_t* value) {
  if (index >= items.size()) return false;
  *value = 0;
  std::from_chars(items[index].data(), items[index].data() + items[index].size(), *value);
  return true;
}

// The element with the handle in the set of user index `user`; null when either is missing.
CMarkupEntity* ElementOfUser(const CMarkupContext& context, int32_t user, int32_t handle) {
  CMarkupUserSet* set = context.UserAt(user);
  for (int i = 0; set && i < set->Count; ++i)
    if (set->Elements[i]->Handle == handle) return set->Elements[i];
  return nullptr;
}

void Regenerate(CMarkupEntity* e) { e->UpdateMeasureText(DocumentViewOf(*e)); }

// Codes 7, 9 and 11: handle -1 sets the default of new elements, else the element's flag follows
// the value and its measurement text is made again.
HRESULT SetFlagOrDefault(CMarkupContext& context, int32_t handle, int32_t value, int32_t flag, int32_t* fallback) {
  if (handle == -1) {
    *fallback = value;
    return S_OK;
  }
  CMarkupEntity* e = context.FindElement(handle);
  if (!e) return E_FAIL;
  e->Flags = value ? (e->Flags | flag) : (e->Flags & ~flag);
  Regenerate(e);
  return S_OK;
}

HRESULT ReadFlag(const CMarkupContext& context, int32_t handle, int32_t flag, int32_t* result) {
  const CMarkupEntity* e = context.FindElement(handle);
  if (!e) return E_FAIL;
  *result = (e->Flags & flag) ? 1 : 0;
  return S_OK;
}

// Item `index` as a decimal number; false when it is missing or no number.
bool RealItem(const std::vector<std::string_view>& items, size_t index, double* value) {
  if (index >= items.size()) return false;
  const std::string text(items[index]);
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end != text.c_str();
}

// Code 22: handle, count, then count pairs x, y; a missing coordinate changes nothing.
HRESULT AddHoleCommand(CMarkupFacade& facade, const std::vector<std::string_view>& items) {
  int32_t handle = 0, count = 0;
  if (!IntItem(items, 1, &handle) || !IntItem(items, 2, &count)) return E_FAIL;
  CMarkupEntity* e = facade.Context.FindElement(handle);
  if (!e || count < 0 || static_cast<size_t>(count) > (items.size() - 3) / 2) return E_FAIL;
  std::vector<MarkupPoint> points(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    if (!RealItem(items, 3 + 2 * i, &points[i].x) || !RealItem(items, 4 + 2 * i, &points[i].y)) return E_FAIL;
  const HRESULT hr = e->AddHole(DocumentViewOf(*e), count, points.data());
  if (hr >= 0) facade.OnElementChanged(handle);
  return hr;
}

// Code 1: copies an element of one user set into another (target -1: the active user's), on
// another layer unless layer is -1, and hides the source when asked.
HRESULT CopyToUserCommand(CMarkupContext& context, const std::vector<std::string_view>& items) {
  int32_t source = 0, handle = 0, target = 0, layer = 0, hide = 0;
  if (!IntItem(items, 1, &source) || !IntItem(items, 2, &handle) || !IntItem(items, 3, &target) ||
      !IntItem(items, 4, &layer))
    return E_FAIL;
  IntItem(items, 5, &hide);
  CMarkupManager* document = context.ActiveManager();
  if (!document) return E_FAIL;
  if (target == -1) target = document->ActiveUser;
  if (source < 0 || source >= document->UserCount || target < 0 || target >= document->UserCount)
    return E_INVALIDARG;
  CMarkupEntity* original = ElementOfUser(context, source, handle);
  if (!original) return E_FAIL;
  CMarkupEntity* copy = nullptr;
  if (!document->Users[target]->AddElementReturning(&copy) || !copy) return E_OUTOFMEMORY;
  copy->CopyFrom(*original);
  if (layer != -1) copy->Layer = layer;
  document->Changed = 1;
  if (hide) original->Hidden = 1;
  return S_OK;
}

// Whether the element lies under the point: inside its turned extent, and for polylines and area
// measures inside their polygon, for a plain arrow line within twice its width of the line.
bool ElementIsHit(const CMarkupEntity& e, const MarkupPoint& point) {
  const std::array<MarkupPoint, 5> extent = e.GetExtentOutline();
  if (!geometry::PointInPolygon(extent.data(), 4, point)) return false;
  if (e.Type == markup_type::kPolyline &&
      (e.SubType == markup_subtype::kPolyline || e.SubType == markup_subtype::kAreaMeasure))
    return geometry::PointInPolygon(e.Points.data(), static_cast<size_t>(e.PointCount()), point);
  if (e.Is(markup_type::kArrow, markup_subtype::kArrowLine))
    return geometry::PointSegmentDistance(point.x, point.y, e.Corner1.x, e.Corner1.y, e.Corner2.x, e.Corner2.y) <=
           2.0 * e.Width;
  return true;
}

// The first element under a point given in document units (the axes as the markup document counts
// them), the active user's set first; its user index goes to `user`.
const CMarkupEntity* HitTestElements(const CMarkupContext& context, const std::vector<std::string_view>& items,
                                     int32_t* user) {
  CMarkupManager* document = context.ActiveManager();
  double x = 0.0, y = 0.0, z = 0.0;
  if (!document || !RealItem(items, 1, &x) || !RealItem(items, 2, &y)) return nullptr;
  RealItem(items, 3, &z);
  if (document->DirectionX == -1) x = document->SizeX - x;
  if (document->DirectionY == -1) y = document->SizeY - y;
  const MarkupPoint point{x + context.OriginX, y + context.OriginY, z};
  const CMarkupUserSet* active = context.ActiveUserSet();
  auto search = [&](const CMarkupUserSet* set) -> const CMarkupEntity* {
    for (int i = 0; set && i < set->Count; ++i)
      if (!set->Elements[i]->IsDeleted && ElementIsHit(*set->Elements[i], point)) return set->Elements[i];
    return nullptr;
  };
  if (const CMarkupEntity* found = search(active)) {
    *user = document->ActiveUser;
    return found;
  }
  for (int i = 0; i < document->UserCount; ++i) {
    if (document->Users[i] == active) continue;
    if (const CMarkupEntity* found = search(document->Users[i])) {
      *user = i;
      return found;
    }
  }
  return nullptr;
}

// One numeric command: its items ("code;first;second;..."), the first two arguments as numbers
// when they are, and where its result goes.
struct NumericCommand {
  CMarkupFacade& facade;
  CMarkupContext& context;
  const std::vector<std::string_view>& items;
  int32_t* result;
  int32_t first = 0, second = 0;
  bool has_first = false, has_second = false;
  // The element the first argument names, when it is given (and, with `both`, the second too).
  CMarkupEntity* Element(bool both = false) const {
    return (both ? has_second : has_first) ? context.FindElement(first) : nullptr;
  }
};

HRESULT HitTestCommand(NumericCommand& c) {
  int32_t user = 0;
  const CMarkupEntity* found = HitTestElements(c.context, c.items, &user);
  if (!found) return E_FAIL;
  *c.result = found->Handle;
  return S_OK;
}

HRESULT ActiveUserCommand(NumericCommand& c) {
  CMarkupManager* document = c.context.ActiveManager();
  if (!document) return E_FAIL;
  *c.result = document->ActiveUser;
  return S_OK;
}

// The layer of an element of one user.
HRESULT UserElementLayerCommand(NumericCommand& c) {
  CMarkupEntity* e = c.has_first && c.has_second ? ElementOfUser(c.context, c.first, c.second) : nullptr;
  if (!e) return E_FAIL;
  *c.result = e->Layer;
  return S_OK;
}

// Reading an element's flag, and setting it (or, for element -1, the default of new elements).
template <int32_t kFlag>
HRESULT ReadFlagCommand(NumericCommand& c) {
  return c.has_first ? ReadFlag(c.context, c.first, kFlag, c.result) : E_FAIL;
}
template <int32_t kFlag, int32_t CMarkupContext::*kDefault>
HRESULT SetFlagCommand(NumericCommand& c) {
  return c.has_second ? SetFlagOrDefault(c.context, c.first, c.second, kFlag, &(c.context.*kDefault)) : E_FAIL;
}

// The label's place: 0 on the line, 1 before it, 2 after it.
HRESULT LabelPlaceCommand(NumericCommand& c) {
  const CMarkupEntity* e = c.Element();
  if (!e) return E_FAIL;
  *c.result = (e->Flags & markup_flag::kLabelAfter) ? 2 : (e->Flags & markup_flag::kLabelBefore) ? 1 : 0;
  return S_OK;
}

HRESULT SetLabelPlaceCommand(NumericCommand& c) {
  if (!c.has_second) return E_FAIL;
  if (c.first == -1) {
    c.context.LabelPlacementDefault = c.second;
    return S_OK;
  }
  CMarkupEntity* e = c.context.FindElement(c.first);
  if (!e) return E_FAIL;
  e->Flags &= ~(markup_flag::kLabelBefore | markup_flag::kLabelAfter);
  if (c.second == 1) e->Flags |= markup_flag::kLabelBefore;
  if (c.second == 2) e->Flags |= markup_flag::kLabelAfter;
  Regenerate(e);
  return S_OK;
}

// A fixed measurement text, or the measured one again.
HRESULT FixedTextCommand(NumericCommand& c) {
  CMarkupEntity* e = c.Element(true);
  if (!e) return E_FAIL;
  if (c.second == 0) {
    e->Flags &= ~markup_flag::kFixedText;
    Regenerate(e);
  } else if (c.items.size() > 3) {
    e->Flags |= markup_flag::kFixedText;
    e->Text = std::string(c.items[3]);
  }
  return S_OK;
}

HRESULT SetHatchCommand(NumericCommand& c) {
  CMarkupEntity* e = c.has_second && c.first != -1 ? c.context.FindElement(c.first) : nullptr;
  if (!e) return E_FAIL;
  e->HatchStyle = c.second;
  return S_OK;
}

HRESULT HatchCommand(NumericCommand& c) {
  const CMarkupEntity* e = c.Element();
  if (!e) return E_FAIL;
  *c.result = e->HatchStyle;
  return S_OK;
}

HRESULT HoleCountCommand(NumericCommand& c) {
  const CMarkupEntity* e = c.Element();
  if (!e) return E_FAIL;
  *c.result = e->HoleCount();
  return S_OK;
}

HRESULT RemoveHoleCommand(NumericCommand& c) {
  CMarkupEntity* e = c.Element(true);
  if (!e) return E_FAIL;
  const HRESULT hr = e->RemoveHole(DocumentViewOf(*e), c.second);
  *c.result = hr >= 0 ? 1 : 0;
  if (hr >= 0) c.facade.OnElementChanged(c.first);
  return hr;
}

struct NumericCommandHandler {
  int32_t code;
  HRESULT (*run)(NumericCommand&);
};

constexpr NumericCommandHandler kNumericCommands[] = {
    {1, [](NumericCommand& c) { return CopyToUserCommand(c.context, c.items); }},
    {2, HitTestCommand},
    {3, ActiveUserCommand},
    {4, UserElementLayerCommand},
    {6, ReadFlagCommand<markup_flag::kPerimeter>},
    {7, SetFlagCommand<markup_flag::kPerimeter, &CMarkupContext::PerimeterDefault>},
    {8, ReadFlagCommand<markup_flag::kNoLabelBackground>},
    {9, SetFlagCommand<markup_flag::kNoLabelBackground, &CMarkupContext::NoLabelBackgroundDefault>},
    {10, ReadFlagCommand<markup_flag::kLabelAlongLine>},
    {11, SetFlagCommand<markup_flag::kLabelAlongLine, &CMarkupContext::LabelAlongLineDefault>},
    {12, LabelPlaceCommand},
    {13, SetLabelPlaceCommand},
    {14, ReadFlagCommand<markup_flag::kFixedText>},
    {15, FixedTextCommand},
    {20, SetHatchCommand},
    {21, HatchCommand},
    {22, [](NumericCommand& c) { return AddHoleCommand(c.facade, c.items); }},
    {23, HoleCountCommand},
    {24, RemoveHoleCommand},
    {27, [](NumericCommand&) { return S_OK; }},
};

}  // namespace

HRESULT CMarkupFacade::ExecuteCommand(std::string_view command, int32_t* result) {
  if (!result) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpExecuteCommand)) {
    LONG value = 0;
    const HRESULT hr = c->ExecuteCommand(Bstr(command).get(), &value);
    *result = value;
    return hr;
  }
  const std::vector<std::string_view> items = CommandItems(command);
  int32_t code = 0;
  if (!IntItem(items, 0, &code)) return E_OUTOFMEMORY;
  *result = 0;
  NumericCommand call{*this, Context, items, result};
  call.has_first = IntItem(items, 1, &call.first);
  call.has_second = IntItem(items, 2, &call.second);
  for (const NumericCommandHandler& handler : kNumericCommands)
    if (handler.code == code) return handler.run(call);
  return E_FAIL;
}

HRESULT CMarkupFacade::ExecuteStringCommand(std::string_view command, std::string* result) {
  if (!result) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpExecuteStringCommand))
    return TakeComponentText(c, &IKvLocalEngine::ExecuteStringCommand, result, kCommandResultBytes,
                             Bstr(command).get());
  const std::vector<std::string_view> items = CommandItems(command);
  int32_t code = 0;
  if (!IntItem(items, 0, &code)) return E_OUTOFMEMORY;
  result->clear();
  int32_t first = 0, second = 0;
  const bool has_first = IntItem(items, 1, &first), has_second = IntItem(items, 2, &second);
  switch (code) {
    case 2: {  // the handle and user index of the element under a point
      int32_t user = 0;
      const CMarkupEntity* found = HitTestElements(Context, items, &user);
      if (!found) return E_FAIL;
      PutText(result, std::to_string(found->Handle) + ";" + std::to_string(user), kCommandResultBytes);
      return S_OK;
    }
    case 5: {  // a stamp's text
      CMarkupEntity* e = has_first && has_second ? ElementOfUser(Context, first, second) : nullptr;
      if (!e || e->SubType != 3) return E_FAIL;
      PutText(result, e->StampText, kCommandResultBytes);
      return S_OK;
    }
    case 14: {  // an element's text
      CMarkupEntity* e = has_first ? Context.FindElement(first) : nullptr;
      if (!e) return E_FAIL;
      PutText(result, e->Text, kCommandResultBytes);
      return S_OK;
    }
    default:
      return E_FAIL;
  }
}

}  // namespace lumen::control
