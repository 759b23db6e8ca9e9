// The typed weak reference and the deletion queue on their own; with nodes on a stage they are
// tested in display_tree_test.cpp.
#include "platform/weak_ref.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/deletion_queue.hpp"
#include "platform/display.hpp"

using namespace platform;

namespace {

// An object that notes its deletion by name, and may queue another object as it goes.
class Noted {
 public:
  Noted(std::string name, std::vector<std::string>& log, Deletion_Queue* queue = nullptr,
        std::unique_ptr<Noted> heir = nullptr)
      : name_(std::move(name)), log_(log), queue_(queue), heir_(std::move(heir)) {}
  ~Noted() {
    log_.push_back(name_);
    if (queue_ != nullptr) queue_->defer(std::move(heir_));
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  Deletion_Queue* queue_;
  std::unique_ptr<Noted> heir_;
};

}  // namespace

TEST(Weak_Ref_Test, EmptyAndResetReferencesReachNothing) {
  const Weak_Ref<Rect> none;
  const Weak_Ref<Rect> null_pointer(static_cast<Rect*>(nullptr));
  for (const Weak_Ref<Rect>* ref : {&none, &null_pointer}) {
    EXPECT_EQ(ref->get(), nullptr);
    EXPECT_FALSE(*ref);
  }
  Group holder;
  auto& rect = holder.add<Rect>(10.0f, 10.0f);
  Weak_Ref<Rect> ref = rect;
  ref.reset();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_TRUE(rect.alive());  // resetting a reference leaves the node alone
}

TEST(Deletion_Queue_Test, QueueDeletesEachObjectOnceOldestFirstWithWhatDestructorsQueue) {
  std::vector<std::string> log;
  {
    Deletion_Queue queue;
    queue.defer(std::make_unique<Noted>("first", log));
    queue.defer(std::unique_ptr<Noted>());  // nothing to delete
    queue.defer(std::make_unique<Noted>("second", log, &queue, std::make_unique<Noted>("heir", log)));
    queue.defer(std::make_unique<int>(3));  // any type
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_TRUE(log.empty());  // nothing goes before the flush

    queue.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "heir"}));
    EXPECT_TRUE(queue.empty());
    queue.flush();
    EXPECT_EQ(log.size(), 3u);

    queue.defer(std::make_unique<Noted>("left", log));
  }
  // The queue's end deletes what it still holds.
  EXPECT_EQ(log.back(), "left");
  EXPECT_EQ(log.size(), 4u);
}

