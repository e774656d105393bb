#include "control/testing/test_engine_object.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "oleauto/bstr.h"
#include "oleauto/event_firing.h"
#include "oleauto/safearray.h"
#include "oleauto/variant.h"

namespace lumen::testing::engine {

namespace {

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Quoted(BSTR text) {
  if (!text) return "null";
  std::string quoted = "\"";
  quoted += Utf8FromBstr(text);
  quoted += '"';
  return quoted;
}

std::string ObjectText(IUnknown* object) {
  if (!object) return "null";
  ComPtr<ITestEngineObject> ours;
  if (SUCCEEDED(object->QueryInterface(ITestEngineObject::kIid, ours.put_void())) && ours)
    return std::string(ours->ComponentName()) + "#" + std::to_string(ours->Instance());
  return "object";
}

std::string VariantText(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY:
      return "empty";
    case VT_I2:
      return std::to_string(value.iVal);
    case VT_I4:
      return std::to_string(value.lVal);
    case VT_R8:
      return Number(value.dblVal);
    case VT_BOOL:
      return value.boolVal ? "true" : "false";
    case VT_BSTR:
      return Quoted(value.bstrVal);
    case VT_DISPATCH:
      return ObjectText(value.pdispVal);
    case VT_UNKNOWN:
      return ObjectText(value.punkVal);
    default:
      break;
  }
  if ((value.vt & VT_ARRAY) && !(value.vt & VT_BYREF) && value.parray) {
    // One-dimensional arrays of numbers, as view matrices travel.
    const SAFEARRAY* array = value.parray;
    VARTYPE element = static_cast<VARTYPE>(value.vt & VT_TYPEMASK);
    if (array->cDims != 1 || !array->pvData) return "array";
    std::string text = "[";
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) {
      if (i) text += ",";
      if (element == VT_R8)
        text += Number(static_cast<const double*>(array->pvData)[i]);
      else if (element == VT_I4)
        text += std::to_string(static_cast<const int32_t*>(array->pvData)[i]);
      else if (element == VT_UI1)
        text += std::to_string(static_cast<const uint8_t*>(array->pvData)[i]);
      else
        return "array";
    }
    return text + "]";
  }
  return "variant";
}

// Makes a one-dimensional array VARIANT of plain elements.
template <class T>
void FillArray(VARIANT* out, VARTYPE element, const std::vector<T>& values) {
  SAFEARRAY* array = SafeArrayCreateVector(element, 0, static_cast<ULONG>(values.size()));
  if (!array) return;
  void* data = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    std::copy(values.begin(), values.end(), static_cast<T*>(data));
    SafeArrayUnaccessData(array);
  }
  VariantInit(out);
  out->vt = static_cast<VARTYPE>(VT_ARRAY | element);
  out->parray = array;
}

int64_t AsInteger(const Value& value) {
  if (auto* i = std::get_if<int64_t>(&value.v)) return *i;
  if (auto* d = std::get_if<double>(&value.v)) return static_cast<int64_t>(*d);
  return 0;
}

std::string AsText(const Value& value) {
  if (auto* s = std::get_if<std::string>(&value.v)) return *s;
  if (auto* i = std::get_if<int64_t>(&value.v)) return std::to_string(*i);
  return {};
}

}  // namespace

// --- Param ---

Param::Param(int32_t value) : text_(std::to_string(value)) {}
Param::Param(int16_t value) : text_(std::to_string(value)) {}
Param::Param(uint32_t value) : text_(std::to_string(value)) {}
Param::Param(double value) : text_(Number(value)) {}
Param::Param(BSTR text) : text_(Quoted(text)) {}
Param::Param(HDC dc) : text_(dc ? "HDC" : "null") {}
Param::Param(HENHMETAFILE metafile) : text_(metafile ? "HENHMETAFILE" : "null") {}
Param::Param(void* handle) : text_(handle ? "handle" : "null") {}
Param::Param(IUnknown* object) : text_(ObjectText(object)) {}
Param::Param(IDispatch* object) : text_(ObjectText(object)) {}
Param::Param(const VARIANT& value) : text_(VariantText(value)) {}

std::string Param::Text() const {
  if (!IsOut()) return text_;
  bool null = std::visit(
      [](auto p) {
        if constexpr (std::is_same_v<decltype(p), std::monostate>)
          return true;
        else
          return p == nullptr;
      },
      out_);
  return null ? "NULL" : "out";
}

void Param::Fill(const Value& value) const {
  if (std::holds_alternative<std::monostate>(value.v)) return;
  if (auto p = std::get_if<int32_t*>(&out_); p && *p) {
    **p = static_cast<int32_t>(AsInteger(value));
  } else if (auto p = std::get_if<int16_t*>(&out_); p && *p) {
    **p = static_cast<int16_t>(AsInteger(value));
  } else if (auto p = std::get_if<uint32_t*>(&out_); p && *p) {
    **p = static_cast<uint32_t>(AsInteger(value));
  } else if (auto p = std::get_if<double*>(&out_); p && *p) {
    if (auto* d = std::get_if<double>(&value.v))
      **p = *d;
    else
      **p = static_cast<double>(AsInteger(value));
  } else if (auto p = std::get_if<BSTR*>(&out_); p && *p) {
    **p = BstrFromUtf8(AsText(value));
  } else if (auto p = std::get_if<HDC*>(&out_); p && *p) {
    **p = reinterpret_cast<HDC>(static_cast<intptr_t>(AsInteger(value)));
  } else if (auto p = std::get_if<VARIANT*>(&out_); p && *p) {
    VARIANT* out = *p;
    if (auto* bytes = std::get_if<std::vector<uint8_t>>(&value.v)) {
      FillArray(out, VT_UI1, *bytes);
    } else if (auto* doubles = std::get_if<std::vector<double>>(&value.v)) {
      FillArray(out, VT_R8, *doubles);
    } else if (auto* text = std::get_if<std::string>(&value.v)) {
      VariantInit(out);
      out->vt = VT_BSTR;
      out->bstrVal = BstrFromUtf8(*text);
    } else if (auto* d = std::get_if<double>(&value.v)) {
      VariantInit(out);
      out->vt = VT_R8;
      out->dblVal = *d;
    } else {
      VariantInit(out);
      out->vt = VT_I4;
      out->lVal = static_cast<int32_t>(AsInteger(value));
    }
  }
}

// --- ScriptState ---

ScriptState& ScriptState::Get() {
  static ScriptState state;
  return state;
}

void ScriptState::Reset() {
  queued_.clear();
  set_.clear();
  creation_failures_.clear();
  created_.clear();
  calls_.clear();
}

void ScriptState::Set(std::string_view call, Answer answer) {
  set_[std::string(call)].push_back(std::move(answer));
}

void ScriptState::Queue(std::string_view call, Answer answer) {
  queued_[std::string(call)].push_back(std::move(answer));
}

void ScriptState::FailCreation(std::string_view component, HRESULT hr) {
  if (hr == S_OK)
    creation_failures_.erase(std::string(component));
  else
    creation_failures_[std::string(component)] = hr;
}

HRESULT ScriptState::CreationFailure(std::string_view component) const {
  auto it = creation_failures_.find(component);
  return it == creation_failures_.end() ? S_OK : it->second;
}

int ScriptState::LiveObjects(std::string_view component) const {
  return static_cast<int>(
      std::count_if(live_.begin(), live_.end(), [&](TestObject* o) { return o->Component() == component; }));
}

int ScriptState::CreatedObjects(std::string_view component) const {
  auto it = created_.find(component);
  return it == created_.end() ? 0 : it->second;
}

TestObject* ScriptState::Find(std::string_view component, int instance) const {
  TestObject* found = nullptr;
  for (TestObject* o : live_) {
    if (o->Component() != component) continue;
    if (instance == 0 ? (!found || o->InstanceNumber() > found->InstanceNumber())
                      : o->InstanceNumber() == instance)
      found = o;
  }
  return found;
}

int ScriptState::SinkCount(std::string_view component, int instance) const {
  TestObject* object = Find(component, instance);
  if (!object) return -1;
  ConnectionPoint* point = object->EventPoint();
  return point ? static_cast<int>(point->ConnectionCount()) : 0;
}

HRESULT ScriptState::Fire(std::string_view component, int instance, const Event& event) {
  TestObject* object = Find(component, instance);
  if (!object) return E_FAIL;
  return object->FireEvent(event);
}

int ScriptState::Register(TestObject* object) {
  live_.push_back(object);
  return ++created_[object->Component()];
}

void ScriptState::Forget(TestObject* object) { std::erase(live_, object); }

Answer ScriptState::Take(const std::string& call, const std::string& first_arg) {
  auto fits = [&](const Answer& a) { return !a.firstArg || *a.firstArg == first_arg; };
  if (auto it = queued_.find(call); it != queued_.end()) {
    auto& list = it->second;
    auto hit = std::find_if(list.begin(), list.end(), fits);
    if (hit != list.end()) {
      Answer answer = std::move(*hit);
      list.erase(hit);
      return answer;
    }
  }
  if (auto it = set_.find(call); it != set_.end()) {
    auto& list = it->second;
    auto hit = std::find_if(list.rbegin(), list.rend(), fits);
    if (hit != list.rend()) return *hit;
  }
  return {};
}

// --- TestObject ---

TestObject::TestObject(const char* component, IUnknown* identity)
    : component_(component), identity_(identity), instance_(ScriptState::Get().Register(this)) {
  ScriptState::Get().Log({component_, instance_, "created", ""});
}

TestObject::~TestObject() { ScriptState::Get().Forget(this); }

void TestObject::LogDestroyed() {
  if (destroyed_logged_) return;
  destroyed_logged_ = true;
  ConnectionPoint* point = EventPoint();
  std::string sinks = point ? "sinks=" + std::to_string(point->ConnectionCount()) : "";
  ScriptState::Get().Log({component_, instance_, "destroyed", sinks});
}

HRESULT TestObject::Record(const char* method, std::initializer_list<Param> params) {
  ComPtr<IUnknown> keep(identity_);
  std::string args;
  std::string first_input;
  bool have_first = false;
  for (const Param& p : params) {
    if (!args.empty()) args += ", ";
    std::string text = p.Text();
    args += text;
    if (!have_first && !p.IsOut()) {
      first_input = text;
      have_first = true;
    }
  }
  ScriptState& state = ScriptState::Get();
  state.Log({component_, instance_, method, args});
  Answer answer = state.Take(std::string(component_) + "." + method, first_input);
  for (const Event& event : answer.events) FireEvent(event);
  size_t out_index = 0;
  for (const Param& p : params) {
    if (!p.IsOut()) continue;
    if (out_index < answer.outs.size()) p.Fill(answer.outs[out_index]);
    ++out_index;
  }
  return answer.hr;
}

namespace {

// The shape of each event argument.
enum class ArgKind { kLong, kText, kTextRef, kLongRef, kShortRef };

struct EventShape {
  const char* component;
  DISPID dispid;
  const char* name;
  std::vector<ArgKind> args;
};

const std::vector<EventShape>& EventShapes() {
  using K = ArgKind;
  static const std::vector<EventShape> shapes = {
      {"KvEngineDocument", 1, "FontPath", {K::kTextRef, K::kLongRef}},
      {"KvEngineDocument", 2, "Progress", {K::kLong, K::kShortRef}},
      {"KvEngineDocument", 3, "XrefPath", {K::kTextRef, K::kLongRef}},
      {"KvEngineDocument", 4, "XrefPathEx", {K::kTextRef, K::kText, K::kLongRef}},
      {"KvEngineDocument", 5, "Password", {K::kTextRef}},
      {"KvLocalEngine", 1, "RedlineFileOpen", {K::kTextRef, K::kLongRef}},
      {"KvLocalEngine", 2, "NewElement", {K::kLong}},
      {"KvLocalEngine", 3, "DeleteElement", {K::kLong}},
      {"KvLocalEngine", 4, "ChangeElement", {K::kLong}},
      {"KvLocalEngine", 5, "PickElement", {K::kLong}},
  };
  return shapes;
}

}  // namespace

HRESULT TestObject::FireEvent(const Event& event) {
  const EventShape* shape = nullptr;
  for (const EventShape& s : EventShapes())
    if (s.component == std::string_view(component_) && s.dispid == event.dispid) shape = &s;
  ConnectionPoint* point = EventPoint();
  if (!shape || !point) return E_INVALIDARG;

  ComPtr<IUnknown> keep(identity_);
  size_t n = shape->args.size();
  std::vector<std::string> texts(n);
  std::vector<int32_t> longs(n);
  std::vector<int16_t> shorts(n);
  std::vector<EventArgument> arguments(n);
  for (size_t i = 0; i < n; ++i) {
    Value v = i < event.args.size() ? event.args[i] : Value{};
    texts[i] = AsText(v);
    longs[i] = static_cast<int32_t>(AsInteger(v));
    shorts[i] = static_cast<int16_t>(AsInteger(v));
  }
  for (size_t i = 0; i < n; ++i) {
    switch (shape->args[i]) {
      case ArgKind::kLong:
        arguments[i] = MakeEventArgument(longs[i]);
        break;
      case ArgKind::kText:
        arguments[i] = MakeEventArgument(std::string_view(texts[i]));
        break;
      case ArgKind::kTextRef:
        arguments[i] = MakeEventArgument(ByRef(texts[i]));
        break;
      case ArgKind::kLongRef:
        arguments[i] = MakeEventArgument(ByRef(longs[i]));
        break;
      case ArgKind::kShortRef:
        arguments[i] = MakeEventArgument(ByRef(shorts[i]));
        break;
    }
  }
  FireEventArguments(point, event.dispid, arguments.data(), n);

  std::string args;
  for (size_t i = 0; i < n; ++i) {
    if (i) args += ", ";
    switch (shape->args[i]) {
      case ArgKind::kLong:
      case ArgKind::kLongRef:
        args += std::to_string(longs[i]);
        break;
      case ArgKind::kShortRef:
        args += std::to_string(shorts[i]);
        break;
      case ArgKind::kText:
      case ArgKind::kTextRef:
        args += "\"" + texts[i] + "\"";
        break;
    }
  }
  ScriptState::Get().Log({component_, instance_, shape->name, args, true});
  return S_OK;
}

}  // namespace lumen::testing::engine
