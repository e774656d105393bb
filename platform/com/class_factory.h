// Class factories: ClassFactory<T> makes instances of one ComObject class for CoCreateInstance and the
// module's DllGetClassObject; FunctionClassFactory does the same through a creator function.
#pragma once

#include <concepts>
#include <new>

#include "com/unknown.h"

namespace lumen {

// Makes a new object and hands out the interface asked for; the creator's own reference is dropped, so
// a refused interface leaves nothing alive.
using ObjectCreator = HRESULT (*)(REFIID riid, void** object);

// Gives the class object (factory) of one class, as DllGetClassObject does for it.
using ClassObjectGetter = HRESULT (*)(REFIID riid, void** object);

namespace detail {
template <class T>
concept HasFinalConstruct = requires(T& t) {
  { t.FinalConstruct() } -> std::same_as<HRESULT>;
};

// Both factories count server locks into the lock count of the module that instantiates them.
inline HRESULT LockServerCount(BOOL lock) {
  if (lock)
    ++g_moduleLockCount;
  else
    --g_moduleLockCount;
  return S_OK;
}
}  // namespace detail

// Makes `T` (a ComObject) with `new T()`; when T has `HRESULT FinalConstruct()`, a failure of it is the
// result of the creation and the object is destroyed again.
template <class T>
HRESULT CreateComInstance(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  T* raw = new (std::nothrow) T();
  if (!raw) return E_OUTOFMEMORY;
  ComPtr<T> instance = ComPtr<T>::Adopt(raw);
  if constexpr (detail::HasFinalConstruct<T>) {
    HRESULT hr = instance->FinalConstruct();
    if (FAILED(hr)) return hr;
  }
  return instance->QueryInterface(riid, object);
}

// The factory of one class. It is an object of the module like any other, so a client that holds it
// keeps the module loaded; LockServer adds a lock of its own on top.
template <class T>
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateComInstance<T>(riid, object);
  }
  HRESULT LockServer(BOOL lock) override { return detail::LockServerCount(lock); }

  // A new factory for T, queried for riid: fits ServerClass::getClassObject.
  static HRESULT GetClassObject(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* raw = new (std::nothrow) ClassFactory();
    if (!raw) return E_OUTOFMEMORY;
    ComPtr<ClassFactory> factory = ComPtr<ClassFactory>::Adopt(raw);
    return factory->QueryInterface(riid, object);
  }
};

// A factory over a creator function, for classes that are not made by a plain `new T()`.
class FunctionClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit FunctionClassFactory(ObjectCreator create) : create_(create) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!create_) return E_UNEXPECTED;
    return create_(riid, object);
  }
  HRESULT LockServer(BOOL lock) override { return detail::LockServerCount(lock); }

  static HRESULT GetClassObject(ObjectCreator create, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* raw = new (std::nothrow) FunctionClassFactory(create);
    if (!raw) return E_OUTOFMEMORY;
    ComPtr<FunctionClassFactory> factory = ComPtr<FunctionClassFactory>::Adopt(raw);
    return factory->QueryInterface(riid, object);
  }

 private:
  ObjectCreator create_;
};

}  // namespace lumen
