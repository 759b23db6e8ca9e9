/*
 * Each piece of work is shared by the queue and the handle given to the caller; whichever reaches
 * it first runs it, and the other finds it done.
 */
#include "platform/web/web_tasks.hpp"

#include <algorithm>
#include <utility>

namespace platform::web {

struct Idle_Task_Runner::Handle final : render::Task_Runner::Task {
  std::shared_ptr<Work> work;
  explicit Handle(std::shared_ptr<Work> w) : work(std::move(w)) {}
  ~Handle() override { Handle::wait(); }  // a task is waited for when it is destroyed
  void wait() override { work->run_once(); }
};

std::unique_ptr<render::Task_Runner::Task> Idle_Task_Runner::run(std::function<void()> work) {
  auto shared = std::make_shared<Work>();
  shared->work = std::move(work);
  queue_.push_back(shared);
  if (!asked_ && ask_for_idle_) {
    asked_ = true;
    ask_for_idle_();
  }
  return std::make_unique<Handle>(std::move(shared));
}

void Idle_Task_Runner::run_one() {
  // Cleared before the work runs, so that a run() made from inside it can ask for the next idle
  // moment.
  asked_ = false;
  while (!queue_.empty() && queue_.front()->done) queue_.pop_front();
  if (queue_.empty()) return;
  const std::shared_ptr<Work> next = queue_.front();
  queue_.pop_front();
  next->run_once();
  while (!queue_.empty() && queue_.front()->done) queue_.pop_front();
  if (!asked_ && !queue_.empty() && ask_for_idle_) {  // work the work handed over has asked already
    asked_ = true;
    ask_for_idle_();
  }
}

// Work finished through wait() stays queued behind an unfinished front: with three queued and the
// middle one waited for, this gives 2.
std::size_t Idle_Task_Runner::pending() const {
  return static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), [](const auto& w) { return !w->done; }));
}

}  // namespace platform::web
