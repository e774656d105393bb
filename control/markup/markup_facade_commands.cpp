// The facade's text commands: "code;argument;argument;..." with a numeric or a text result, through
// which the control, the view and the markup dialogs reach element details that have no operation
// of their own.
#include <charconv>
#include <string>
#include <vector>

#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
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
  int32_t first = 0, second = 0;
  const bool has_first = IntItem(items, 1, &first), has_second = IntItem(items, 2, &second);
  CMarkupManager* document = Context.ActiveManager();
  switch (code) {
    case 3:  // the active user's index
      if (!document) return E_FAIL;
      *result = document->ActiveUser;
      return S_OK;
    case 4: {  // the layer of an element of one user
      CMarkupEntity* e = has_first && has_second ? ElementOfUser(Context, first, second) : nullptr;
      if (!e) return E_FAIL;
      *result = e->Layer;
      return S_OK;
    }
    case 27:
      return S_OK;
    default:
      // The measurement, hatch, hole and hit-test codes come with the element geometry.
      return E_FAIL;
  }
}

HRESULT CMarkupFacade::ExecuteStringCommand(std::string_view command, std::string* result) {
  if (!result) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpExecuteStringCommand)) {
    Bstr value;
    c->ExecuteStringCommand(Bstr(command).get(), value.put());
    TakeText(value, result, kCommandResultBytes);
    return S_OK;
  }
  const std::vector<std::string_view> items = CommandItems(command);
  int32_t code = 0;
  if (!IntItem(items, 0, &code)) return E_OUTOFMEMORY;
  result->clear();
  int32_t first = 0, second = 0;
  const bool has_first = IntItem(items, 1, &first), has_second = IntItem(items, 2, &second);
  switch (code) {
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
