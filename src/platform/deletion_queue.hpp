// Deletion deferred to a safe moment.
//
// An object that is let go of while one of its own handlers may be running (a node removed in
// its touch handler, a widget destroyed by its own button, a scene removed from its show)
// cannot be deleted at once. It goes into the stage's one queue, and the stage deletes it once
// the event or frame step that let it go has finished (Stage::collect_garbage).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class Deletion_Queue {
 public:
  Deletion_Queue() = default;
  ~Deletion_Queue() { flush(); }
  Deletion_Queue(const Deletion_Queue&) = delete;
  Deletion_Queue& operator=(const Deletion_Queue&) = delete;

  // Takes `object` to delete at the next flush (nullptr is ignored).
  template <class T>
  void defer(std::unique_ptr<T> object) {
    if (!object) return;
    queue_.emplace_back(object.release(), [](void* p) { delete static_cast<T*>(p); });
  }

  // Deletes everything queued, oldest first, and also what those destructors queue meanwhile;
  // each object exactly once.
  void flush() {
    while (!queue_.empty()) {
      std::vector<Entry> batch = std::move(queue_);
      queue_.clear();
      for (Entry& entry : batch) entry.reset();
    }
  }

  bool empty() const { return queue_.empty(); }
  std::size_t size() const { return queue_.size(); }

 private:
  using Entry = std::unique_ptr<void, void (*)(void*)>;
  std::vector<Entry> queue_;
};

}  // namespace platform
