// A member of an object that may be missing, read or written in one step: the control's properties
// that answer from the active document or its format settings.
#pragma once

#include <type_traits>
#include <utility>

namespace lumen::control {

// The member `field` of `object`, or `absent` when there is no object.
template <class Object, class T>
T ValueOr(const Object* object, T Object::*field, std::type_identity_t<T> absent) {
  return object ? object->*field : absent;
}

// Sets the member `field` of `object` where there is one.
template <class Object, class T>
void SetIfPresent(Object* object, T Object::*field, std::type_identity_t<T> value) {
  if (object) object->*field = std::move(value);
}

}  // namespace lumen::control
