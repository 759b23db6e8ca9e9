#include "platform/sdl/thread_task_runner.hpp"

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::sdl {

namespace {

struct Thread_Task final : render::Task_Runner::Task {
  std::thread thread;
  ~Thread_Task() override { Thread_Task::wait(); }
  void wait() override {
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

std::unique_ptr<render::Task_Runner::Task> Thread_Task_Runner::run(std::function<void()> work) {
  auto task = std::make_unique<Thread_Task>();
  // Held apart from the thread, so that it is still there when no thread can be started.
  auto shared = std::make_shared<std::function<void()>>(std::move(work));
  try {
    task->thread = std::thread([shared] {
      if (*shared) (*shared)();
    });
  } catch (const std::system_error&) {
    if (*shared) (*shared)();  // no thread to be had: run it here
  }
  return task;
}

}  // namespace platform::sdl
