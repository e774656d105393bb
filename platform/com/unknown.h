// IUnknown and IClassFactory, the smart pointer ComPtr and ComObject, the base of every class that
// implements interfaces. Interfaces are abstract classes whose virtual functions stand in their vtable
// slot order; each names its base and IID with LUMEN_INTERFACE so that ComObject can answer
// QueryInterface for the whole chain.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "com/guid.h"
#include "com/hresult.h"

// Inside an interface's body: its base interface and its IID.
#define LUMEN_INTERFACE(base, iid_text)                       \
  using Base = base;                                          \
  static constexpr IID kIid = ::lumen::MakeGuid(iid_text)

struct IUnknown {
  using Base = void;
  static constexpr IID kIid = lumen::MakeGuid("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;  // slot 0
  virtual ULONG AddRef() = 0;                                      // slot 1
  virtual ULONG Release() = 0;                                     // slot 2

 protected:
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::kIid;
inline constexpr IID IID_IClassFactory = IClassFactory::kIid;

namespace lumen {

template <class T>
constexpr const IID& IidOf() {
  return T::kIid;
}

// Live objects and server locks of the module that is being compiled. Modules are built with hidden
// visibility, so each shared library keeps a count of its own for DllCanUnloadNow.
inline std::atomic<int32_t> g_moduleLockCount{0};

// Owns one reference to an interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a reference of its own, as a copy would.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& other) : ComPtr(static_cast<T*>(other.get())) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& other) {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  // Adopts a reference the caller already holds.
  static ComPtr Adopt(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  void Attach(T* p) {
    Reset();
    p_ = p;
  }
  [[nodiscard]] T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  void Swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out parameters: releases what is held and hands out the slot.
  T** put() {
    Reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  template <class U>
  HRESULT As(ComPtr<U>* out) const {
    if (!out) return E_POINTER;
    if (!p_) return E_POINTER;
    return p_->QueryInterface(U::kIid, out->put_void());
  }
  // The pointer with a new reference, for returning through an out parameter.
  T* CopyOut() const {
    if (p_) p_->AddRef();
    return p_;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

namespace detail {
template <class I>
constexpr bool InterfaceChainHas(REFIID riid) {
  if constexpr (std::is_same_v<I, IUnknown>) {
    return riid == IUnknown::kIid;
  } else {
    static_assert(std::is_base_of_v<typename I::Base, I>, "LUMEN_INTERFACE names a base the interface lacks");
    static_assert(!(I::kIid == I::Base::kIid), "interface without an IID of its own");
    return riid == I::kIid || InterfaceChainHas<typename I::Base>(riid);
  }
}
}  // namespace detail

// Reference-counted implementation of one or more interfaces. The object starts with one reference,
// owned by whoever called `new`; MakeComObject wraps that in a ComPtr. Classes answer further IIDs by
// overriding QueryExtraInterface.
template <class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  ComObject() { ++g_moduleLockCount; }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  virtual ~ComObject() { --g_moduleLockCount; }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IUnknown::kIid) {
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    } else if (!FindInterface<First, Rest...>(riid, object)) {
      *object = QueryExtraInterface(riid);
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // The identity IUnknown of the object (not AddRef'ed).
  IUnknown* Identity() { return static_cast<IUnknown*>(static_cast<First*>(this)); }

 protected:
  // Answers an IID none of the listed interfaces carry; returns the interface pointer, not AddRef'ed.
  virtual void* QueryExtraInterface(REFIID) { return nullptr; }

 private:
  template <class I, class... More>
  bool FindInterface(REFIID riid, void** object) {
    if (detail::InterfaceChainHas<I>(riid)) {
      *object = CastToChainMember<I>(riid);
      return true;
    }
    if constexpr (sizeof...(More) > 0) return FindInterface<More...>(riid, object);
    return false;
  }
  // The pointer of the exact interface in I's chain that riid names: the same vtable serves them all.
  template <class I>
  void* CastToChainMember(REFIID) {
    return static_cast<I*>(this);
  }

  std::atomic<ULONG> refs_{1};
};

template <class T, class... Args>
ComPtr<T> MakeComObject(Args&&... args) {
  return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace lumen

// Server entry points every in-process module exports.
#define LUMEN_EXPORT extern "C" __attribute__((visibility("default")))
using PFN_DllGetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
using PFN_DllCanUnloadNow = HRESULT (*)();
using PFN_DllRegisterServer = HRESULT (*)();
using PFN_DllUnregisterServer = HRESULT (*)();
