// A shared state that holds one value or none. The lock is held only while the value is read
// or replaced, never while it is used: a caller takes the shared pointer and works on it
// unlocked, so a slow file write never blocks a dialog task that installs a new value.
#pragma once

#include <memory>
#include <mutex>

namespace albora {

template <class T>
class SharedSlot {
 public:
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  // Installs `next` (or clears the slot with nullptr) and hands back the previous value.
  std::shared_ptr<T> exchange(std::shared_ptr<T> next) {
    std::lock_guard lock(mutex_);
    value_.swap(next);
    return next;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> value_;
};

}  // namespace albora
