// A typed weak reference: a pointer and the life token of the object it points to.
//
// Display nodes and widgets hand out a life token (`std::weak_ptr<void> life() const`) that
// expires when they are removed or destroyed. A Weak_Ref keeps the two together: get() is the
// object while its token lives and nullptr from the moment it is removed, so a holder (a
// dialog's state, a touch focus, a running transition) can never reach a dead object and
// never has to keep a pointer and a token in step by hand.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

namespace platform {

template <class T>
class Weak_Ref {
 public:
  Weak_Ref() = default;
  Weak_Ref(std::nullptr_t) {}  // NOLINT: implicit, like a null pointer
  // Refers to `object` (nothing for nullptr) for as long as its life token lives.
  Weak_Ref(T* object) : object_(object) {  // NOLINT: implicit, like a pointer
    if (object != nullptr) life_ = object->life();
  }
  Weak_Ref(T& object) : Weak_Ref(&object) {}  // NOLINT
  // A reference to a derived object is a reference to its base.
  template <class U>
    requires std::convertible_to<U*, T*>
  Weak_Ref(const Weak_Ref<U>& other) : object_(other.object_), life_(other.life_) {}  // NOLINT

  // The object, or nullptr once it was removed or destroyed (or when there is none).
  T* get() const { return life_.expired() ? nullptr : object_; }
  // The object; only where it is known to be alive (get() checks).
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return !life_.expired(); }
  bool expired() const { return life_.expired(); }
  // Refers to nothing from now on.
  void reset() {
    object_ = nullptr;
    life_.reset();
  }

 private:
  template <class U>
  friend class Weak_Ref;
  T* object_ = nullptr;
  std::weak_ptr<void> life_;
};

}  // namespace platform
