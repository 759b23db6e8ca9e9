/*
 * Transitions are started on a rectangle and the stage's time is moved by hand, so that values,
 * completions and cancellations can be compared at known moments. A Tween holds the end values of
 * the fields it sets; the stage's transitions take it with a target and change that node as
 * advance() steps the clock. Easing is linear unless a case asks otherwise, so half the time gives
 * half the way.
 */
#include "platform/transition.hpp"

#include <gtest/gtest.h>

#include "platform/stage.hpp"
#include "support/fake_text_metrics.hpp"
#include "platform/stage.hpp"

namespace {

using platform::Rect;
using platform::Tween;

class Transition_Test : public ::testing::Test {
 protected:
  test_support::Fake_Text_Metrics metrics;
  platform::Stage stage{platform::Content_Geometry::letterbox(320, 480), metrics};
  Rect& rect = stage.root().add<Rect>(10.0f, 10.0f);
};

Tween tween(double time_ms, platform::easing::Function easing = platform::easing::linear) {
  Tween t;
  t.time_ms = time_ms;
  t.easing = easing;
  return t;
}

TEST_F(Transition_Test, EasedValuesAtExactFrameTimes) {
  Tween t = tween(400, platform::easing::in_out_expo);
  t.x = 100;
  t.alpha = 0;
  stage.transitions().to(rect, t);
  stage.advance(100);
  // At a quarter of the time in_out_expo gives 2^(20 × 0.25 - 10) / 2 = 0.015625. Alpha falls from
  // 1 by the same share.
  EXPECT_NEAR(rect.position.x, 1.5625, 1e-4);  // 100 × in_out_expo(0.25)
  EXPECT_NEAR(rect.alpha, 1 - 0.015625, 1e-5);
  stage.advance(100);
  EXPECT_NEAR(rect.position.x, 50, 1e-4);
  EXPECT_NEAR(rect.alpha, 0.5, 1e-5);
  stage.advance(200);
  // The end value is set exactly, hence EXPECT_EQ here, where the values on the way are given a
  // tolerance.
  EXPECT_EQ(rect.position.x, 100);
  EXPECT_EQ(rect.alpha, 0);
  EXPECT_FALSE(stage.transitions().active());
}

TEST_F(Transition_Test, UnsetFieldsStayAndScaleMoves) {
  rect.position = {7, 9};
  Tween t = tween(200);
  t.x_scale = 2;
  t.y_scale = 0.5f;
  stage.transitions().to(rect, t);
  stage.advance(100);
  EXPECT_NEAR(rect.x_scale, 1.5, 1e-5);
  EXPECT_NEAR(rect.y_scale, 0.75, 1e-5);
  EXPECT_EQ(rect.position.x, 7);
  EXPECT_EQ(rect.position.y, 9);
  EXPECT_EQ(rect.alpha, 1);
}

TEST_F(Transition_Test, CompletionRunsOnceAfterTheLastValue) {
  int completions = 0;
  float alpha_seen = -1;
  Tween t = tween(250);
  t.alpha = 0.25f;
  t.on_complete = [&] {
    ++completions;
    alpha_seen = rect.alpha;
  };
  stage.transitions().to(rect, t);
  stage.advance(250 - platform::frame_ms);
  EXPECT_EQ(completions, 0);
  stage.advance(platform::frame_ms);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(alpha_seen, 0.25f);
  stage.advance(1000);
  EXPECT_EQ(completions, 1);
}

TEST_F(Transition_Test, DelayedTransitionStartsFromTheValueAtItsStart) {
  Tween t = tween(100);
  t.delay_ms = 100;
  t.x = 100;
  stage.transitions().to(rect, t);
  stage.advance(50);
  EXPECT_EQ(rect.position.x, 0);
  rect.position.x = 50;  // moved by someone else before the transition begins
  // Brings the time to 150: the delay ends at 100, where 50 is read as the start, and half of the
  // 100 ms run has passed.
  stage.advance(100);
  EXPECT_NEAR(rect.position.x, 75, 1e-4);  // halfway from 50 to 100
  stage.advance(50);
  EXPECT_EQ(rect.position.x, 100);
}

TEST_F(Transition_Test, CancelStopsWhereItIsWithoutCompletion) {
  int completions = 0;
  Tween t = tween(200);
  t.y = 200;
  t.on_complete = [&] { ++completions; };
  const auto id = stage.transitions().to(rect, t);
  Tween other = tween(200);
  other.alpha = 0;
  stage.transitions().to(rect, other);
  stage.advance(100);
  stage.transitions().cancel(id);
  stage.advance(200);
  EXPECT_NEAR(rect.position.y, 100, 1e-4);
  EXPECT_EQ(rect.alpha, 0);  // the other transition went on
  EXPECT_EQ(completions, 0);

  Tween again = tween(200);
  again.x = 10;
  again.on_complete = [&] { ++completions; };
  stage.transitions().to(rect, again);
  // Two transitions of the same field side by side. Both reach 2.5 (50 of 200 ms towards 10), and
  // cancel_all must stop both without a completion.
  stage.transitions().to(rect, again);
  stage.advance(50);
  stage.transitions().cancel_all(rect);
  stage.advance(500);
  EXPECT_NEAR(rect.position.x, 2.5, 1e-4);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(stage.transitions().active());
}

TEST_F(Transition_Test, TransitionDiesWithItsTarget) {
  auto& group = stage.root().add<platform::Group>();
  auto& child = group.add<Rect>(5.0f, 5.0f);
  int completions = 0;
  Tween t = tween(200);
  t.alpha = 0;
  t.on_complete = [&] { ++completions; };
  stage.transitions().to(child, t);
  // Both targets get the same Tween and raise the same counter, so a completion for the destroyed
  // child would make it 2.
  stage.transitions().to(rect, t);
  stage.advance(100);
  group.remove_self();  // the child goes with its group
  stage.advance(200);   // under ASan, touching the destroyed child would fail here
  EXPECT_EQ(completions, 1);  // only the rect's transition completed
  EXPECT_FALSE(stage.transitions().active());
}

TEST_F(Transition_Test, CompletionMayStartTheNextTransition) {
  Tween second = tween(100);
  second.x = 0;
  Tween first = tween(100);
  first.x = 100;
  // Calls to() from inside a step of the transitions. second is captured by reference and so must
  // outlive the run; it starts from the 100 that first has just reached.
  first.on_complete = [&] { stage.transitions().to(rect, second); };
  stage.transitions().to(rect, first);
  stage.advance(100);
  EXPECT_EQ(rect.position.x, 100);
  stage.advance(50);
  EXPECT_NEAR(rect.position.x, 50, 1e-3);
  stage.advance(50);
  EXPECT_EQ(rect.position.x, 0);
}

TEST_F(Transition_Test, ZeroTimeJumpsToTheEndOnTheNextStep) {
  int completions = 0;
  // A length of zero leaves no share of elapsed time to ease by, so a single step must give both
  // the end value and the completion.
  Tween t = tween(0);
  t.x = 42;
  t.on_complete = [&] { ++completions; };
  stage.transitions().to(rect, t);
  stage.advance(platform::frame_ms);
  EXPECT_EQ(rect.position.x, 42);
  EXPECT_EQ(completions, 1);
}

}  // namespace
