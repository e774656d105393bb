// Inside the test engine module: the script state, and TestObject, the base of every component object,
// which logs a call, picks its answer, fires the answer's events and fills the out arguments.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "com/connection_point.h"
#include "control/testing/test_engine_script.h"
#include "gdi/gdi.h"
#include "oleauto/types.h"

namespace lumen::testing::engine {

// Tells the log which test engine object an interface pointer is.
struct ITestEngineObject : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{C8200762-279F-440B-818C-E5EF2B3E7823}");
  virtual const char* ComponentName() = 0;
  virtual int Instance() = 0;

 protected:
  ~ITestEngineObject() = default;
};

// One argument of a logged call: an input, logged by value, or an out argument to fill.
class Param {
 public:
  Param(int32_t value);
  Param(int16_t value);
  Param(uint32_t value);
  Param(double value);
  Param(BSTR text);
  Param(HDC dc);
  Param(HENHMETAFILE metafile);
  Param(void* handle);
  Param(IUnknown* object);
  Param(IDispatch* object);
  Param(const VARIANT& value);

  Param(int32_t* out) : out_(out) {}
  Param(int16_t* out) : out_(out) {}
  Param(uint32_t* out) : out_(out) {}
  Param(double* out) : out_(out) {}
  Param(BSTR* out) : out_(out) {}
  Param(VARIANT* out) : out_(out) {}
  Param(HDC* out) : out_(out) {}
  Param(IUnknown** out) : out_(out) {}

  bool IsOut() const { return out_.index() != 0; }
  // The text the log shows for the argument.
  std::string Text() const;
  // Writes a scripted value into an out argument; an empty value or a null pointer writes nothing.
  void Fill(const Value& value) const;

 private:
  using Out = std::variant<std::monostate, int32_t*, int16_t*, uint32_t*, double*, BSTR*, VARIANT*, HDC*,
                           IUnknown**>;
  std::string text_;
  Out out_;
};

class TestObject;

// The one script of the module.
class ScriptState final : public Script {
 public:
  static ScriptState& Get();

  void Reset() override;
  void Set(std::string_view call, Answer answer) override;
  void Queue(std::string_view call, Answer answer) override;
  void FailCreation(std::string_view component, HRESULT hr) override;
  std::vector<CallRecord> Calls() const override { return calls_; }
  void ClearCalls() override { calls_.clear(); }
  int LiveObjects(std::string_view component) const override;
  int CreatedObjects(std::string_view component) const override;
  int SinkCount(std::string_view component, int instance) const override;
  HRESULT Fire(std::string_view component, int instance, const Event& event) override;

  HRESULT CreationFailure(std::string_view component) const;
  // Numbers a new object and keeps it in the list of live ones until Forget.
  int Register(TestObject* object);
  void Forget(TestObject* object);
  void Log(CallRecord record) { calls_.push_back(std::move(record)); }
  // The answer for a call: the first queued one that fits (taken off the queue), else the last set
  // one that fits, else S_OK with nothing.
  Answer Take(const std::string& call, const std::string& first_arg);

 private:
  TestObject* Find(std::string_view component, int instance) const;

  std::map<std::string, std::vector<Answer>, std::less<>> queued_;
  std::map<std::string, std::vector<Answer>, std::less<>> set_;
  std::map<std::string, HRESULT, std::less<>> creation_failures_;
  std::map<std::string, int, std::less<>> created_;
  std::vector<TestObject*> live_;
  std::vector<CallRecord> calls_;
};

// What every component object shares. The derived class is a ComObject whose first interface is the
// component's own; it hands its identity and, for components with events, its connection point.
class TestObject {
 public:
  TestObject(const char* component, IUnknown* identity);
  virtual ~TestObject();
  TestObject(const TestObject&) = delete;
  TestObject& operator=(const TestObject&) = delete;

  const char* Component() const { return component_; }
  int InstanceNumber() const { return instance_; }
  // The component's connection point, or null when it raises no events.
  virtual ConnectionPoint* EventPoint() { return nullptr; }

  // Fires one event at the advised sinks and logs what they left in its by-reference arguments.
  HRESULT FireEvent(const Event& event);

 protected:
  // Logs the call, fires the answer's events, fills the outs and returns the answer's HRESULT. The
  // object stays alive until the call returns, even when a sink lets go of it.
  HRESULT Record(const char* method, std::initializer_list<Param> params);
  // Logs the end of the object; called by the destructor of the derived class while its connection
  // point still exists.
  void LogDestroyed();

 private:
  const char* component_;
  IUnknown* identity_;
  int instance_;
  bool destroyed_logged_ = false;
};

}  // namespace lumen::testing::engine
