// The typed weak reference and the deletion queue: a reference never reaches a removed object,
// and whatever is let go of is deleted once, after the handler that let it go has returned.
#include "platform/weak_ref.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/deletion_queue.hpp"
#include "probe_stage.hpp"

using namespace platform;
using platform_test::Probe;
using platform_test::touch;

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

struct Weak_Ref_Test : platform_test::Probe_Stage_Test {};

}  // namespace

// Every way a node can go: each reference to it, copies and base references alike, answers
// nullptr from the removal on, while the node itself is deleted only at the collection.
TEST_F(Weak_Ref_Test, ReferencesExpireWhenTheNodeIsRemovedHoweverItGoes) {
  struct Case {
    const char* what;
    std::function<void(Group& holder, Probe& probe)> remove;
  };
  const Case cases[] = {
      {"the node removes itself", [](Group&, Probe& probe) { probe.remove_self(); }},
      {"its parent is removed", [](Group& holder, Probe&) { holder.remove_self(); }},
      {"its grandparent is removed", [](Group& holder, Probe&) { holder.parent()->remove_self(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    deaths = 0;
    auto& outer = stage.root().add<Group>();
    const Weak_Ref<Group> outer_ref = outer;
    auto& holder = outer.add<Group>();
    auto& probe = holder.add<Probe>(deaths, 20, 20);
    const Weak_Ref<Probe> ref(probe);
    const Weak_Ref<Probe> copy = ref;
    const Weak_Ref<Node> base = ref;
    ASSERT_EQ(ref.get(), &probe);
    ASSERT_EQ(base.get(), &probe);
    ASSERT_TRUE(ref);

    c.remove(holder, probe);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(base.get(), nullptr);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.expired());
    EXPECT_EQ(deaths, 0);  // not deleted yet

    stage.collect_garbage();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(ref.get(), nullptr);
    if (Group* left = outer_ref.get()) left->remove_self();  // what the case left behind
    stage.collect_garbage();
    EXPECT_EQ(deaths, 1);
  }
}

TEST_F(Weak_Ref_Test, EmptyAndResetReferencesReachNothing) {
  const Weak_Ref<Rect> none;
  const Weak_Ref<Rect> null_pointer(static_cast<Rect*>(nullptr));
  for (const Weak_Ref<Rect>* ref : {&none, &null_pointer}) {
    EXPECT_EQ(ref->get(), nullptr);
    EXPECT_FALSE(*ref);
  }
  auto& rect = stage.root().add<Rect>(10.0f, 10.0f);
  Weak_Ref<Rect> ref = rect;
  ref.reset();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_TRUE(rect.alive());  // resetting a reference leaves the node alone
}

// A node off the stage is deleted at once when removed from its group; the reference must not
// point at the freed node.
TEST_F(Weak_Ref_Test, ReferenceOutlivesANodeDeletedAtOnce) {
  Group detached;
  auto& probe = detached.add<Probe>(deaths);
  const Weak_Ref<Node> ref(probe);
  probe.remove_self();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(Weak_Ref_Test, QueueDeletesEachObjectOnceOldestFirstWithWhatDestructorsQueue) {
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

// A node that removes itself, its parent and a sibling in its own handler: the handler goes on
// using the node (it is alive in memory, no longer on the stage); each node is deleted once,
// when the dispatch is over; a reference taken in the handler is already empty.
TEST_F(Weak_Ref_Test, NodeDeletingItselfInItsOwnHandlerIsDeletedOnceAfterTheDispatch) {
  auto& window = stage.root().add<Group>();
  auto& sibling = window.add<Probe>(deaths, 20, 20);
  auto& close_box = window.add<Probe>(deaths, 20, 20);
  int handled = 0;
  close_box.on_touch = [&](Node& self, const Touch_Event&) {
    self.remove_self();
    sibling.remove_self();
    window.remove_self();
    const Weak_Ref<Node> ref(self);
    EXPECT_EQ(ref.get(), nullptr);
    self.name = "still usable";  // the object lives until the dispatch has finished
    EXPECT_EQ(deaths, 0);
    ++handled;
    return true;
  };
  EXPECT_TRUE(stage.dispatch_touch(touch(Touch_Phase::began, 5, 5)));
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(deaths, 2);
  EXPECT_TRUE(stage.deletions().empty());
  stage.collect_garbage();
  EXPECT_EQ(deaths, 2);
  EXPECT_FALSE(stage.dispatch_touch(touch(Touch_Phase::began, 5, 5)));
}
