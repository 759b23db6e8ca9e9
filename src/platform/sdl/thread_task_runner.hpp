// The desktop's task runner: each task on a thread of its own (the render module hands it a
// handful at start-up and when a screen first shows its images). Makes no SDL call.
#pragma once

#include "platform/render/task_runner.hpp"

namespace platform::sdl {

class Thread_Task_Runner final : public render::Task_Runner {
 public:
  // A thread per task; the work is done at once when no thread can be had.
  std::unique_ptr<Task> run(std::function<void()> work) override;
};

}  // namespace platform::sdl
