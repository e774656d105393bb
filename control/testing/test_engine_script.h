// The script and call log of the test engine, a server module that stands in for the viewer components
// in tests. The module serves every component (KvEngine, KvEngineDocument, KvDisplay, KvDisplay3D,
// KvPrinter, KvPrinter3D, KvText, KvLoadSettings, KvConverter, KvLocalEngine); each call is logged with
// its input arguments and answered from the script: an HRESULT, values for the out arguments, and
// events fired back at the caller's sinks before the call returns. Tests reach the one Script of the
// module through TestEngine (test_engine_client.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "com/hresult.h"

namespace lumen::testing::engine {

// A value for an out argument or an event argument. Empty leaves the caller's variable as it was; an
// integer fits any integer or double out argument, a double a double, a text a BSTR, bytes or doubles a
// VARIANT (a one-dimensional VT_UI1 or VT_R8 array). Integers and texts also fill a VARIANT.
struct Value {
  std::variant<std::monostate, int64_t, double, std::string, std::vector<uint8_t>, std::vector<double>> v;

  Value() = default;
  Value(int value) : v(int64_t{value}) {}
  Value(int64_t value) : v(value) {}
  Value(double value) : v(value) {}
  Value(const char* text) : v(std::string(text ? text : "")) {}
  Value(std::string text) : v(std::move(text)) {}
  Value(std::vector<uint8_t> bytes) : v(std::move(bytes)) {}
  Value(std::vector<double> numbers) : v(std::move(numbers)) {}
};

// An event of a component, fired at every sink advised on the object. `args` give the values of its
// arguments in declaration order (by-reference ones start with them); empty ones are 0 or empty texts.
//   KvEngineDocument: 1 FontPath (name, action), 2 Progress (percent, abort), 3 XrefPath (name,
//     action), 4 XrefPathEx (name, stored path, action), 5 Password (password)
//   KvLocalEngine: 1 RedlineFileOpen (name, action), 2 to 5 NewElement, DeleteElement, ChangeElement,
//     PickElement (handle)
// What the sinks leave in the by-reference arguments is logged as the event's record.
struct Event {
  DISPID dispid = 0;
  std::vector<Value> args;
};

// The answer to one call: Answer{"Default", 3} fills the first two out arguments and succeeds;
// Answer::Result(E_FAIL) fails; .Fire(event) raises an event first; .When("2") serves only a call whose
// first input argument, as the log writes it, is that text ("0", "\"a.dgn\"").
struct Answer {
  HRESULT hr = S_OK;
  std::vector<Value> outs;    // the out arguments in declaration order; missing ones stay as they were
  std::vector<Event> events;  // fired, in order, before the outs are written
  std::optional<std::string> firstArg;

  Answer() = default;
  Answer(std::initializer_list<Value> out_values) : outs(out_values) {}
  static Answer Result(HRESULT result) {
    Answer answer;
    answer.hr = result;
    return answer;
  }
  Answer& Fire(Event event) {
    events.push_back(std::move(event));
    return *this;
  }
  Answer& When(std::string first_arg) {
    firstArg = std::move(first_arg);
    return *this;
  }
};

// One logged call or event. Calls log their input arguments; out arguments appear as "out", or as
// "NULL" when the caller passed none. Integers are decimal, doubles as %g, texts quoted (null BSTRs as
// null), interface pointers by the test engine object they are ("KvEngineDocument#1"), else "object".
// An event logs its arguments as the sinks left them.
struct CallRecord {
  std::string component;  // "KvEngineDocument"
  int instance = 0;       // 1 for the first object of that component since the last Reset
  std::string method;     // "Open"; also "created", and "destroyed" with the sinks still advised
  std::string args;       // "\"C:\\a.dgn\""
  bool event = false;

  // "KvEngineDocument.Open(\"a.dgn\")", "event KvEngineDocument.FontPath(\"f.shx\", 1)".
  std::string Text() const { return (event ? "event " : "") + component + "." + method + "(" + args + ")"; }
};

class Script {
 public:
  // Forgets answers, creation failures and the log, and numbers objects from 1 again. Objects still
  // alive keep working.
  virtual void Reset() = 0;

  // `call` is "Component.Method", e.g. "KvEngineDocument.Open". Queued answers serve one call each, in
  // order; a set answer serves every later call that no queued answer takes (the last one set wins).
  virtual void Set(std::string_view call, Answer answer) = 0;
  virtual void Queue(std::string_view call, Answer answer) = 0;

  // Makes the class factory of a component refuse to create objects with `hr` (S_OK: creates again).
  virtual void FailCreation(std::string_view component, HRESULT hr) = 0;

  virtual std::vector<CallRecord> Calls() const = 0;
  virtual void ClearCalls() = 0;

  // Objects of a component alive now, and made since the last Reset.
  virtual int LiveObjects(std::string_view component) const = 0;
  virtual int CreatedObjects(std::string_view component) const = 0;
  // Sinks advised on an object now (instance 0: the last one made); -1 when no such object is alive.
  virtual int SinkCount(std::string_view component, int instance = 0) const = 0;

  // Fires an event of an object that is alive (instance 0: the last one made) outside any call. E_FAIL
  // when there is no such object, E_INVALIDARG for a DISPID the component has no event for.
  virtual HRESULT Fire(std::string_view component, int instance, const Event& event) = 0;

 protected:
  ~Script() = default;
};

// The name the module exports its script under: `Script* LumenTestEngineScript()`.
inline constexpr char kScriptExport[] = "LumenTestEngineScript";
using ScriptGetter = Script* (*)();

// Texts of the records in order, and the "Component.Method" names alone.
inline std::vector<std::string> Texts(const std::vector<CallRecord>& calls) {
  std::vector<std::string> texts;
  for (const CallRecord& c : calls) texts.push_back(c.Text());
  return texts;
}
inline std::vector<std::string> Names(const std::vector<CallRecord>& calls) {
  std::vector<std::string> names;
  for (const CallRecord& c : calls) names.push_back(c.component + "." + c.method);
  return names;
}

}  // namespace lumen::testing::engine
