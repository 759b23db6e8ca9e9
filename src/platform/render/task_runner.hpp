// The task runner: where the render module's slow work runs (decoding the images a frame
// needs, making and paging in large buffers) while the drawing thread goes on laying out texts.
//
// The module never starts threads itself. A backend hands it a runner: threads on the desktop,
// the Inline_Task_Runner below on a build without threads (the work is then done at once), or
// one that runs the work when the browser is idle. Whatever runs where, a task's wait()
// returns only once its work has run; the module waits for every task before it uses what the
// task made, and a task is waited for when it is destroyed.
#pragma once

#include <functional>
#include <memory>

namespace platform::render {

class Task_Runner {
 public:
  class Task {
   public:
    virtual ~Task() = default;
    // Returns once the work has run (running it here, if it has not started yet, is allowed).
    virtual void wait() = 0;
  };

  virtual ~Task_Runner() = default;
  // Runs `work` before the returned task's wait() returns: beside the caller, later, or at
  // once. Never null.
  virtual std::unique_ptr<Task> run(std::function<void()> work) = 0;
};

// Runs every task at once, before run() returns.
class Inline_Task_Runner final : public Task_Runner {
 public:
  std::unique_ptr<Task> run(std::function<void()> work) override {
    if (work) work();
    return std::make_unique<Done>();
  }

 private:
  struct Done final : Task {
    void wait() override {}
  };
};

}  // namespace platform::render
