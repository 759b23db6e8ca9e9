/*
 * Touches, keys and time are fed into a real stage by hand, and what its listeners receive is
 * compared with an expected log. The fixture adds rectangles whose handlers write name and phase
 * to one shared log, and two simulated fingers send the phases. Nodes added later lie on top, so
 * the order of the adds decides who is asked first. The last two tests leave input aside and step
 * the stage's clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_text_metrics.hpp"
#include "support/touches.hpp"
#include "platform/stage.hpp"

using namespace platform;

namespace {

struct Input_Test : testing::Test {
  test_support::Fake_Text_Metrics metrics{1.0f, 2.0f};  // each code point size wide, lines 2 × size
  // Declared after the metrics and before the fingers: members are built in the order of
  // declaration, and the stage is handed the metrics, the fingers the stage.
  Stage stage{Content_Geometry::letterbox(640, 960), metrics};
  std::vector<std::string> log;

  // A rectangle at (x, y) that logs every touch it sees and takes it when `takes`.
  Rect& listener(Group& parent, const std::string& name, float x, float y, float w, float h, bool takes = true) {
    auto& r = parent.add<Rect>(w, h);
    r.name = name;
    r.position = {x, y};
    r.on_touch = [this, takes](Node& self, const Touch_Event& e) {
      static const char* phases[] = {"began", "moved", "ended", "cancelled"};
      // The phase's number indexes the table, so the four names must stand in the order of
      // Touch_Phase's values.
      log.push_back(self.name + ":" + phases[static_cast<int>(e.phase)]);
      return takes;
    };
    return r;
  }

  // A touch of the first finger, or of the second when `finger` is 1.
  bool send(Touch_Phase phase, float x, float y, int finger = 0) {
    return (finger == 0 ? first : second).touch(phase, {x, y});
  }
  test_support::Finger first{stage, 0};
  test_support::Finger second{stage, 1};
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(Input_Test, TopmostListenerUnderTheFingerTakesTheTouch) {
  listener(stage.root(), "back", 0, 0, 320, 480);
  listener(stage.root(), "button", 100, 100, 50, 50);
  auto& plain = stage.root().add<Rect>(320, 480);  // on top, but does not listen
  plain.name = "plain";

  EXPECT_TRUE(send(Touch_Phase::began, 120, 120));
  EXPECT_TRUE(send(Touch_Phase::began, 10, 10));
  EXPECT_EQ(log, (Log{"button:began", "back:began"}));
  // The button is found although the plain rectangle covers it: hit() passes over a node without a
  // handler.
  EXPECT_EQ(stage.hit({120, 120})->name, "button");
  EXPECT_EQ(stage.hit({500, 500}), nullptr);
}

TEST_F(Input_Test, ATouchNotTakenReachesWhatLiesBelow) {
  listener(stage.root(), "bottom", 0, 0, 100, 100, true);
  listener(stage.root(), "middle", 0, 0, 100, 100, false);
  listener(stage.root(), "top", 0, 0, 100, 100, false);
  EXPECT_TRUE(send(Touch_Phase::began, 50, 50));
  EXPECT_EQ(log, (Log{"top:began", "middle:began", "bottom:began"}));
  log.clear();
  // Children are kept bottom to top, so the front one is the first added, the only one that took
  // the touch; without its handler nobody takes it and the send gives false.
  stage.root().children().front()->on_touch = nullptr;
  EXPECT_FALSE(send(Touch_Phase::began, 50, 50));
  EXPECT_EQ(log, (Log{"top:began", "middle:began"}));
}

TEST_F(Input_Test, HiddenNodesAndClippedChildrenAreNotHit) {
  auto& hidden = listener(stage.root(), "hidden", 0, 0, 100, 100);
  hidden.visible = false;
  auto& clipper = stage.root().add<Group>();
  clipper.position = {0, 200};
  clipper.clip = Box{0, 0, 100, 100};
  // On the stage the clip spans y 200 to 300 and this child 250 to 450. A touch at 260 lies in
  // both, one at 330 on the child alone.
  listener(clipper, "scrolled", 0, 50, 100, 200);
  auto& faded = listener(stage.root(), "faded", 200, 0, 50, 50);
  faded.alpha = 0;  // alpha does not stop hitting (a modal layer fading in swallows touches)

  EXPECT_FALSE(send(Touch_Phase::began, 50, 50));
  EXPECT_TRUE(send(Touch_Phase::began, 50, 260));   // inside the clip
  EXPECT_FALSE(send(Touch_Phase::began, 50, 330));  // on the child but outside the clip
  EXPECT_TRUE(send(Touch_Phase::began, 210, 10));
  EXPECT_EQ(log, (Log{"scrolled:began", "faded:began"}));
}

TEST_F(Input_Test, FocusSendsTheRestOfTheTouchToItsHolderWhereverTheFingerMoves) {
  auto& button = listener(stage.root(), "button", 0, 0, 50, 50);
  listener(stage.root(), "other", 100, 100, 50, 50);
  // A copy of the logging handler, taken before the next line replaces it; the new one calls it,
  // so the log still shows what the button got.
  auto handler = button.on_touch;
  button.on_touch = [&, handler](Node& self, const Touch_Event& e) {
    if (e.phase == Touch_Phase::began) stage.set_focus(&self, e.finger);
    return handler(self, e);
  };
  send(Touch_Phase::began, 10, 10);
  send(Touch_Phase::moved, 120, 120);  // over "other", still the button's
  send(Touch_Phase::began, 120, 120, 1);  // a second finger is not affected
  send(Touch_Phase::ended, 300, 400);
  send(Touch_Phase::moved, 120, 120);  // the focus ended with the touch
  EXPECT_EQ(log, (Log{"button:began", "button:moved", "other:began", "button:ended", "other:moved"}));
}

TEST_F(Input_Test, WhenTheFocusHolderIsRemovedTheRestOfItsTouchGoesToNobody) {
  listener(stage.root(), "below", 0, 0, 320, 480);
  auto& button = stage.root().add<Rect>(50, 50);
  button.on_touch = [&](Node& self, const Touch_Event& e) {
    if (e.phase == Touch_Phase::began) stage.set_focus(&self, e.finger);
    // The node leaves the stage in the middle of its own handler. The end of the touch then
    // reaches nobody, not even the listener lying under the finger.
    if (e.phase == Touch_Phase::moved) self.remove_self();
    return true;
  };
  EXPECT_TRUE(send(Touch_Phase::began, 10, 10));
  EXPECT_TRUE(send(Touch_Phase::moved, 10, 10));
  EXPECT_FALSE(send(Touch_Phase::ended, 10, 10));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(send(Touch_Phase::began, 10, 10));  // the next touch is delivered again
  EXPECT_EQ(log, (Log{"below:began"}));
}

TEST_F(Input_Test, HitTestingUndoesScaleAndPosition) {
  auto& g = stage.root().add<Group>();
  g.position = {160, 240};
  g.x_scale = g.y_scale = 2;
  auto& r = listener(g, "scaled", 0, 0, 20, 20);
  // Anchored in its middle, the square spans -10 to 10 in the group, which at scale 2 is x 140 to
  // 180 on the stage. So x 141 hits (local -9.5) and x 139 misses (local -10.5).
  r.anchor = {10, 10};
  EXPECT_TRUE(send(Touch_Phase::began, 160 - 19, 240 + 19));
  EXPECT_FALSE(send(Touch_Phase::began, 160 - 21, 240));
  g.x_scale = 0;  // collapsed: not hit
  EXPECT_FALSE(send(Touch_Phase::began, 160, 240));
  EXPECT_EQ(log, (Log{"scaled:began"}));
}

TEST_F(Input_Test, KeysGoToTheNewestListenerFirstUntilOneHandlesThem) {
  std::vector<std::string> seen;
  stage.add_key_listener([&](const Key_Event& e) { return seen.push_back("old:" + e.name), true; });
  Listener_Id newer = 0;
  newer = stage.add_key_listener([&](const Key_Event& e) {
    seen.push_back("new:" + e.name);
    stage.remove_key_listener(newer);  // removing itself while handling is fine
    return e.name == "back";
  });
  EXPECT_TRUE(stage.dispatch_key({"b", Key_Phase::up}));  // passed on to the older one
  EXPECT_TRUE(stage.dispatch_key({"back", Key_Phase::down}));
  EXPECT_EQ(seen, (std::vector<std::string>{"new:b", "old:b", "old:back"}));
}

TEST_F(Input_Test, AdvanceStepsInFramesAndRunsFrameListeners) {
  std::vector<double> times;
  const auto id = stage.add_frame_listener([&](double now) { times.push_back(now); });
  EXPECT_TRUE(stage.animating());
  stage.advance(40);
  ASSERT_EQ(times.size(), 3u);  // 16.7 + 16.7 + 6.7
  EXPECT_NEAR(times[0], frame_ms, 1e-9);
  EXPECT_NEAR(times[2], 40, 1e-9);
  stage.remove_frame_listener(id);
  EXPECT_FALSE(stage.animating());
  bool fired = false;
  // The clock stands at 40, so the timer is due at 140: 99 more gives 139 and nothing, 1 more
  // fires it. A waiting timer alone keeps the stage animating.
  stage.clock().after(100, [&] { fired = true; });
  EXPECT_TRUE(stage.animating());
  stage.advance(99);
  EXPECT_FALSE(fired);
  stage.advance(1);
  EXPECT_TRUE(fired);
}

TEST_F(Input_Test, ANodeRemovedByATimerIsDestroyedAfterTheStep) {
  auto& r = stage.root().add<Rect>(10, 10);
  auto life = r.life();
  // Due at 20, the timer is not reached by the first step (to 16.7) and runs in the second (to
  // 33.3). After that r refers to a destroyed node; only the weak handle may be asked.
  stage.clock().after(20, [&] { r.remove_self(); });
  stage.advance(frame_ms);
  EXPECT_FALSE(life.expired());
  stage.advance(frame_ms);
  EXPECT_TRUE(life.expired());
  EXPECT_TRUE(stage.root().children().empty());
}
