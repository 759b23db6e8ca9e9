#include <gtest/gtest.h>

#include "support/fake_text_metrics.hpp"
#include "support/touches.hpp"
#include "platform/display.hpp"
#include "platform/stage.hpp"

using namespace platform;

namespace {

// A rectangle that counts its destruction.
class Probe : public Rect {
 public:
  Probe(int& deaths, float w = 10, float h = 10) : Rect(w, h), deaths_(deaths) {}
  ~Probe() override { ++deaths_; }

 private:
  int& deaths_;
};

struct Tree_Test : testing::Test {
  test_support::Fake_Text_Metrics metrics{1.0f, 2.0f};  // each code point size wide, lines 2 × size
  Stage stage{Content_Geometry::letterbox(640, 960), metrics};
  int deaths = 0;
  test_support::Finger finger{stage};
};

}  // namespace

TEST_F(Tree_Test, RemovingAGroupDestroysEverythingItHoldsExactlyOnce) {
  auto& outer = stage.root().add<Group>();
  auto& inner = outer.add<Group>();
  auto& a = outer.add<Probe>(deaths);
  inner.add<Probe>(deaths);
  inner.add<Probe>(deaths);
  auto life = a.life();
  outer.remove_self();
  EXPECT_TRUE(life.expired());  // removed at once ...
  EXPECT_TRUE(stage.root().children().empty());
  outer.remove_self();  // a second removal finds nothing to do
  a.remove_self();      // nor does removing a child of the removed group
  stage.collect_garbage();
  EXPECT_EQ(deaths, 3);  // ... destroyed once each
  stage.collect_garbage();
  EXPECT_EQ(deaths, 3);
}

TEST_F(Tree_Test, NodeRemovedInItsOwnHandlerSurvivesUntilTheHandlerReturns) {
  auto& window = stage.root().add<Group>();
  auto& close_box = window.add<Probe>(deaths, 20, 20);
  bool handler_finished = false;
  close_box.on_touch = [&](Node& self, const Touch_Event&) {
    self.parent()->remove_self();  // the close box removes the window that holds it
    EXPECT_FALSE(self.alive());
    EXPECT_EQ(deaths, 0);
    self.remove_self();  // and itself, which is already on its way out
    handler_finished = true;
    return true;
  };
  EXPECT_TRUE(finger.press({5, 5}));
  EXPECT_TRUE(handler_finished);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(stage.root().children().empty());
}

TEST_F(Tree_Test, RemovalDuringDispatchStopsDeliveryToTheRemovedNode) {
  // Two overlapping nodes; the top one passes the touch on but removes the one below first.
  auto& below = stage.root().add<Probe>(deaths, 50, 50);
  auto& above = stage.root().add<Probe>(deaths, 50, 50);
  int below_calls = 0;
  below.on_touch = [&](Node&, const Touch_Event&) { return ++below_calls, true; };
  above.on_touch = [&](Node&, const Touch_Event&) {
    below.remove_self();
    return false;
  };
  EXPECT_FALSE(finger.press({10, 10}));
  EXPECT_EQ(below_calls, 0);
  EXPECT_EQ(deaths, 1);
}

TEST_F(Tree_Test, ToFrontChangesDrawingOrder) {
  auto& a = stage.root().add<Rect>(10, 10);
  auto& b = stage.root().add<Rect>(10, 10);
  auto& c = stage.root().add<Rect>(10, 10);
  a.to_front();
  const auto& kids = stage.root().children();
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[0].get(), &b);
  EXPECT_EQ(kids[1].get(), &c);
  EXPECT_EQ(kids[2].get(), &a);
}

TEST_F(Tree_Test, ReleaseHandsOwnershipBackWithoutRemoving) {
  auto& g = stage.root().add<Group>();
  auto& r = g.add<Probe>(deaths);
  auto owned = g.release(r);
  ASSERT_TRUE(owned);
  EXPECT_TRUE(owned->alive());
  EXPECT_EQ(owned->parent(), nullptr);
  Rect stranger;
  EXPECT_EQ(g.release(stranger), nullptr);
  stage.root().adopt(std::move(owned));
  EXPECT_EQ(r.parent(), &stage.root());
  EXPECT_EQ(r.stage(), &stage);
  EXPECT_EQ(deaths, 0);
}

TEST_F(Tree_Test, TransformsScaleAboutTheAnchorThroughEveryAncestor) {
  auto& g = stage.root().add<Group>();
  g.position = {100, 50};
  g.x_scale = g.y_scale = 2;
  auto& r = g.add<Rect>(40, 20);
  r.anchor = {20, 10};  // centre
  r.position = {10, 10};
  r.x_scale = 0.5f;
  // The rectangle's centre lands at its position in the group: (100 + 10·2, 50 + 10·2).
  const Point centre = r.local_to_content({20, 10});
  EXPECT_FLOAT_EQ(centre.x, 120);
  EXPECT_FLOAT_EQ(centre.y, 70);
  const Box b = r.content_bounds();
  EXPECT_FLOAT_EQ(b.x, 100);  // half width 20 units · 0.5 · 2
  EXPECT_FLOAT_EQ(b.w, 40);
  EXPECT_FLOAT_EQ(b.y, 50);
  EXPECT_FLOAT_EQ(b.h, 40);
  const Point back = r.content_to_local({110, 60});
  EXPECT_FLOAT_EQ(back.x, 10);
  EXPECT_FLOAT_EQ(back.y, 5);
  // A group's bounds are the union of its visible children.
  auto& far = g.add<Rect>(5, 5);
  far.position = {100, 100};
  EXPECT_FLOAT_EQ(g.local_bounds().right(), 105);
  far.visible = false;
  EXPECT_FLOAT_EQ(g.local_bounds().right(), 20);
}

TEST_F(Tree_Test, AlphaMultipliesAndVisibilityInheritsDownTheTree) {
  auto& g = stage.root().add<Group>();
  auto& h = g.add<Group>();
  auto& r = h.add<Rect>(10, 10);
  g.alpha = 0.5f;
  h.alpha = 0.5f;
  r.alpha = 0.8f;
  EXPECT_FLOAT_EQ(r.effective_alpha(), 0.2f);
  EXPECT_TRUE(r.effectively_visible());
  g.visible = false;
  EXPECT_FALSE(r.effectively_visible());
}

TEST_F(Tree_Test, StageDestroysItsTreeAndPendingGarbage) {
  {
    test_support::Fake_Text_Metrics m{1.0f, 2.0f};
    Stage s(Content_Geometry::letterbox(640, 960), m);
    s.root().add<Probe>(deaths);
    auto& g = s.root().add<Group>();
    g.add<Probe>(deaths);
    g.remove_self();  // buried, not yet collected
  }
  EXPECT_EQ(deaths, 2);
}
