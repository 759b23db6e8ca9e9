// The web page's task runner: work put off until it is waited for or the page is idle, run
// exactly once either way, oldest first, one piece each idle moment.
#include "platform/web/web_tasks.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::web::Idle_Task_Runner;

struct Page {
  int asks = 0;  // idle moments asked for and not given yet
  std::vector<std::string> ran;
  Idle_Task_Runner tasks{[this] { ++asks; }};

  std::unique_ptr<platform::render::Task_Runner::Task> add(const std::string& name) {
    return tasks.run([this, name] { ran.push_back(name); });
  }
  // The page's idle callback, as the browser gives it.
  void idle() {
    ASSERT_GT(asks, 0) << "an idle moment nobody asked for";
    --asks;
    tasks.run_one();
  }
};

TEST(IdleTaskRunner, PutsWorkOffUntilIdleThenRunsItOldestFirstOnePieceAMoment) {
  Page page;
  auto a = page.add("a");
  auto b = page.add("b");
  auto c = page.add("c");
  EXPECT_TRUE(page.ran.empty()) << "work ran when it was handed over";
  EXPECT_EQ(page.asks, 1) << "one idle moment asked for, however much work waits";
  EXPECT_EQ(page.tasks.pending(), 3u);

  page.idle();
  EXPECT_EQ(page.ran, (std::vector<std::string>{"a"}));
  EXPECT_EQ(page.asks, 1) << "more work waits: another moment asked for";
  page.idle();
  page.idle();
  EXPECT_EQ(page.ran, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(page.asks, 0) << "nothing left, and still asking for idle moments";
  EXPECT_EQ(page.tasks.pending(), 0u);
  a->wait();
  c.reset();
  EXPECT_EQ(page.ran.size(), 3u) << "work run again on wait or destruction";
}

TEST(IdleTaskRunner, WaitingRunsTheWorkAtOnceAndIdleMomentsSkipIt) {
  struct Case {
    const char* what;
    bool destroy;  // the task destroyed instead of waited for
  };
  for (const Case& c : {Case{"waited for", false}, Case{"destroyed", true}}) {
    SCOPED_TRACE(c.what);
    Page page;
    auto first = page.add("first");
    auto second = page.add("second");
    if (c.destroy) second.reset();
    else second->wait();
    EXPECT_EQ(page.ran, (std::vector<std::string>{"second"}));
    if (!c.destroy) second->wait();
    EXPECT_EQ(page.ran.size(), 1u) << "a second wait ran it again";
    page.idle();
    EXPECT_EQ(page.ran, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(page.asks, 0) << "a moment asked for work already done";
    first.reset();
    EXPECT_EQ(page.ran.size(), 2u);
  }
}

TEST(IdleTaskRunner, WorkHandedOverByWorkRunsInALaterMoment) {
  Page page;
  std::unique_ptr<platform::render::Task_Runner::Task> inner;
  auto outer = page.tasks.run([&] {
    page.ran.push_back("outer");
    inner = page.add("inner");
  });
  page.idle();
  EXPECT_EQ(page.ran, (std::vector<std::string>{"outer"}));
  ASSERT_EQ(page.asks, 1) << "the new work waits for no moment";
  page.idle();
  EXPECT_EQ(page.ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST(IdleTaskRunner, AnIdleMomentWithNothingToDoDoesNothing) {
  Page page;
  page.tasks.run_one();
  EXPECT_TRUE(page.ran.empty());
  EXPECT_EQ(page.asks, 0);
  auto t = page.add("t");
  t->wait();
  page.idle();  // asked for when t was handed over; t has run since
  EXPECT_EQ(page.ran.size(), 1u);
  EXPECT_EQ(page.asks, 0);
}

}  // namespace
