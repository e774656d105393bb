// What the components of the test engine module stand on: a scripted object without events or with
// one connection point, and the class object that makes one unless the script makes it fail.
#pragma once

#include "com/class_factory.h"
#include "com/server_module.h"
#include "control/testing/test_engine_object.h"
#include "oleauto/dispatch_table.h"

namespace lumen::testing::engine {

// A component without events.
template <class I>
class PlainComponent : public ComObject<NoDispatchMembers<I>, ITestEngineObject>, public TestObject {
 public:
  explicit PlainComponent(const char* name) : TestObject(name, this->Identity()) {}
  ~PlainComponent() override { LogDestroyed(); }

  const char* ComponentName() override { return Component(); }
  int Instance() override { return InstanceNumber(); }
};

// A component that raises events through one connection point. The object is its own connection
// point, so that advising and unadvising are logged with the component's calls.
template <class I>
class EventComponent
    : public ComObject<NoDispatchMembers<I>, IConnectionPointContainer, IConnectionPoint, ITestEngineObject>,
      public TestObject {
 public:
  EventComponent(const char* name, const IID& events)
      : TestObject(name, this->Identity()), point_(static_cast<IConnectionPointContainer*>(this), events) {}
  ~EventComponent() override { LogDestroyed(); }

  const char* ComponentName() override { return Component(); }
  int Instance() override { return InstanceNumber(); }
  ConnectionPoint* EventPoint() override { return &point_; }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override {
    if (points) *points = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (!(iid == point_.Iid())) return CONNECT_E_NOCONNECTION;
    *point = static_cast<IConnectionPoint*>(this);
    this->AddRef();
    return S_OK;
  }

  HRESULT GetConnectionInterface(IID* iid) override { return point_.GetConnectionInterface(iid); }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (!container) return E_POINTER;
    *container = static_cast<IConnectionPointContainer*>(this);
    this->AddRef();
    return S_OK;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    HRESULT hr = Record("Advise", {sink});
    if (FAILED(hr)) return hr;
    return point_.Advise(sink, cookie);
  }
  HRESULT Unadvise(DWORD cookie) override {
    HRESULT hr = Record("Unadvise", {cookie});
    if (FAILED(hr)) return hr;
    return point_.Unadvise(cookie);
  }
  HRESULT EnumConnections(IEnumConnections** connections) override { return point_.EnumConnections(connections); }

 private:
  ConnectionPoint point_;
};

template <class T>
HRESULT CreateObject(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (HRESULT hr = ScriptState::Get().CreationFailure(T::kName); hr != S_OK) return hr;
  return CreateComInstance<T>(riid, object);
}

template <class T>
HRESULT GetClassObject(REFIID riid, void** object) {
  return FunctionClassFactory::GetClassObject(&CreateObject<T>, riid, object);
}

// Each component's class object, from the file that implements it.
HRESULT KvEngineClassObject(REFIID riid, void** object);
HRESULT KvEngineDocumentClassObject(REFIID riid, void** object);
HRESULT KvDisplayClassObject(REFIID riid, void** object);
HRESULT KvDisplay3DClassObject(REFIID riid, void** object);
HRESULT KvPrinterClassObject(REFIID riid, void** object);
HRESULT KvPrinter3DClassObject(REFIID riid, void** object);
HRESULT KvTextClassObject(REFIID riid, void** object);
HRESULT KvLoadSettingsClassObject(REFIID riid, void** object);
HRESULT KvConverterClassObject(REFIID riid, void** object);
HRESULT KvLocalEngineClassObject(REFIID riid, void** object);

}  // namespace lumen::testing::engine
