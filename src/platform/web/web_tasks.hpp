// The render module's task runner in a web page, which has no threads: the work is put off
// until it is needed (a task's wait() runs it then) or the page is idle after a frame,
// whichever comes first. The painter's buffers made ahead of their use (the still layers'
// image) then cost the first frame nothing.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/render/task_runner.hpp"

namespace platform::web {

class Idle_Task_Runner final : public render::Task_Runner {
 public:
  // `ask_for_idle`: asks the page to call run_one() when it is next idle (once per ask).
  explicit Idle_Task_Runner(std::function<void()> ask_for_idle) : ask_for_idle_(std::move(ask_for_idle)) {}

  std::unique_ptr<Task> run(std::function<void()> work) override;
  // Runs the oldest work not yet run, and asks for another idle moment while more waits.
  void run_one();
  // Work not yet run.
  std::size_t pending() const;

 private:
  struct Work {
    std::function<void()> work;
    bool done = false;
    void run_once() {
      if (done) return;
      done = true;  // first: work that waits for itself does not run twice
      if (work) work();
      work = nullptr;
    }
  };
  struct Handle;

  std::function<void()> ask_for_idle_;
  std::deque<std::shared_ptr<Work>> queue_;
  bool asked_ = false;
};

}  // namespace platform::web
