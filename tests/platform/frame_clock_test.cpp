/*
 * Drives a Frame_Clock by hand through step, so time moves only by the amounts the tests give and
 * no real waiting is involved. Calls queued with after run inside step, and their effects on
 * captured variables show when, in what order and whether they ran.
 */
#include "platform/time.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Frame_Clock;
using platform::frame_ms;

TEST(Frame_Clock, DelayedCallFiresInTheFrameThatReachesItsTime) {
  Frame_Clock clock;
  int fired_at_frame = 0;
  int frame = 0;
  clock.after(50, [&] { fired_at_frame = frame; });
  // The call captures frame by reference, so it records the number of the step in progress.
  for (frame = 1; frame <= 5; ++frame) clock.step(frame_ms);
  // 3 × 16.67 ms = 50 ms, despite the rounding of the frame length.
  EXPECT_EQ(fired_at_frame, 3);
  EXPECT_FALSE(clock.has_pending());
}

TEST(Frame_Clock, CallsFireInOrderOfDueTimeThenCreation) {
  Frame_Clock clock;
  std::vector<std::string> order;
  clock.after(30, [&] { order.push_back("b30"); });
  clock.after(10, [&] { order.push_back("a10"); });
  clock.after(30, [&] { order.push_back("c30"); });
  // One step passes all three due times, so the order comes from the clock and not from separate
  // steps.
  clock.step(100);
  EXPECT_EQ(order, (std::vector<std::string>{"a10", "b30", "c30"}));
}

TEST(Frame_Clock, CancelledAndOrphanedCallsDoNotRun) {
  Frame_Clock clock;
  int runs = 0;
  const auto id = clock.after(10, [&] { ++runs; });
  auto owner = std::make_shared<int>(0);
  clock.after(10, [&] { runs += 10; }, owner);
  auto kept = std::make_shared<int>(0);
  clock.after(10, [&] { runs += 100; }, kept);
  clock.cancel(id);
  owner.reset();
  clock.step(20);
  // The increments 1, 10 and 100 make the sum tell which calls ran: 100 means just the one whose
  // owner is still alive.
  EXPECT_EQ(runs, 100);
}

TEST(Frame_Clock, CallMadeWhileFiringWaitsForTheNextStep) {
  Frame_Clock clock;
  std::vector<double> times;
  clock.after(0, [&] {
    times.push_back(clock.now_ms());
    clock.after(0, [&] { times.push_back(clock.now_ms()); });
  });
  clock.step(10);
  EXPECT_EQ(times, (std::vector<double>{10}));
  clock.step(10);
  EXPECT_EQ(times, (std::vector<double>{10, 20}));
}

TEST(Frame_Clock, NextDueIsTheEarliestPendingCall) {
  Frame_Clock clock;
  EXPECT_FALSE(clock.next_due_ms().has_value());
  clock.step(100);
  const auto late = clock.after(500, [] {});
  clock.after(200, [] {});
  EXPECT_DOUBLE_EQ(clock.next_due_ms().value(), 300);
  // Time is now 350, past the call due at 300; the other stays due at 100 + 500 = 600.
  clock.step(250);  // the 200 ms call runs
  EXPECT_DOUBLE_EQ(clock.next_due_ms().value(), 600);
  clock.cancel(late);
  EXPECT_FALSE(clock.next_due_ms().has_value());
}

}  // namespace
