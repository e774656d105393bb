// The table that turns GDI handles into objects. A handle holds the object kind, a reuse counter and
// a slot number, so a stale or forged handle is refused instead of reaching freed memory.
#pragma once

#include <memory>

#include "gdi/gdi.h"

namespace lumen::gdi {

class GdiObject {
 public:
  explicit GdiObject(DWORD type) : type_(type) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  DWORD type() const { return type_; }
  HGDIOBJ handle() const { return handle_; }
  bool stock() const { return stock_; }
  void MarkStock() { stock_ = true; }

  // Selections in device contexts and their saved states; a used object cannot be deleted.
  int uses = 0;

 private:
  friend class HandleTable;
  DWORD type_;
  HGDIOBJ handle_ = nullptr;
  bool stock_ = false;
};

class HandleTable {
 public:
  // Takes the object; null when the table is full.
  static HGDIOBJ Add(std::unique_ptr<GdiObject> object);
  static GdiObject* Find(HGDIOBJ handle);
  // Gives the object back to the caller (which usually lets it die); null for an unknown handle.
  static std::unique_ptr<GdiObject> Remove(HGDIOBJ handle);
  static size_t LiveCount();
};

template <class T>
T* FindAs(HGDIOBJ handle, DWORD type) {
  GdiObject* object = HandleTable::Find(handle);
  return object && object->type() == type ? static_cast<T*>(object) : nullptr;
}

template <class H, class T>
H AddAs(std::unique_ptr<T> object) {
  return static_cast<H>(HandleTable::Add(std::move(object)));
}

// Keeps an object counted as used while a DC state refers to it.
class ObjRef {
 public:
  ObjRef() = default;
  explicit ObjRef(GdiObject* object) : object_(object) { if (object_) ++object_->uses; }
  ObjRef(const ObjRef& other) : ObjRef(other.object_) {}
  ObjRef& operator=(const ObjRef& other) {
    if (this != &other) { Reset(other.object_); }
    return *this;
  }
  ~ObjRef() { if (object_) --object_->uses; }
  void Reset(GdiObject* object) {
    if (object) ++object->uses;
    if (object_) --object_->uses;
    object_ = object;
  }
  GdiObject* get() const { return object_; }
  template <class T> T* as() const { return static_cast<T*>(object_); }
  HGDIOBJ handle() const { return object_ ? object_->handle() : nullptr; }

 private:
  GdiObject* object_ = nullptr;
};

}  // namespace lumen::gdi
