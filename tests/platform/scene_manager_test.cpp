/*
 * Drives a scene manager through creation, fades, slides, removal and touch input, and checks it
 * by an event log and by the state of the scenes' view groups. The fixture registers a factory per
 * scene name; go_to() makes the scene and its view, and stage.advance() moves a running change on
 * by the milliseconds given. Scenes write to one shared log, so comparing it whole proves the
 * order of events as well as their number. Without an effect go_to() finishes within the call; a
 * timed effect needs advance() calls that add up to its duration.
 */
#include "platform/scene_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/stage.hpp"
#include "support/fake_text_metrics.hpp"

namespace {

using platform::Scene_Effect;
using Events = std::vector<std::string>;

// A scene that logs its events as "<name>:<event>" and can run an action on show.
class Logging_Scene : public platform::Scene {
 public:
  Logging_Scene(std::string name, Events& log, std::function<void()> on_show)
      : name_(std::move(name)), log_(log), on_show_(std::move(on_show)) {}
  void create(platform::Group& view) override {
    log_.push_back(name_ + ":create");
    // The background is the view's first child; the lifetime and touch tests reach it through
    // children().front().
    auto& r = view.add<platform::Rect>(320.0f, 480.0f);
    r.name = name_ + "_background";
  }
  void show() override {
    log_.push_back(name_ + ":show");
    // Calling an empty std::function throws, and scenes added without an action have one.
    if (on_show_) on_show_();
  }
  void destroy() override { log_.push_back(name_ + ":destroy"); }

 private:
  std::string name_;
  Events& log_;
  std::function<void()> on_show_;
};

class Scene_Manager_Test : public ::testing::Test {
 protected:
  // The geometry is a parameter so that a derived fixture can run on another screen; TEST_F itself
  // constructs with the default.
  explicit Scene_Manager_Test(platform::Content_Geometry g = platform::Content_Geometry::letterbox(320, 480))
      : stage(g, metrics) {
    add("A");
    add("B");
    add("C");
  }

  void add(const std::string& name, std::function<void()> on_show = {}) {
    // The name and action are captured by copy because the factory runs long after add() has
    // returned, and again when a removed scene is revisited.
    scenes.register_scene(name, [this, name, on_show] {
      return std::make_unique<Logging_Scene>(name, log, on_show);
    });
  }
  // The scene's view group (named after the scene in the scenes layer), or nullptr.
  platform::Group* view(const std::string& name) {
    for (const auto& child : scenes.layer().children()) {
      // Skipping children that are not alive gives nullptr for a removed scene even if its node is
      // still listed. The cast relies on the layer's children of these names being groups.
      if (child->alive() && child->name == name) return static_cast<platform::Group*>(child.get());
    }
    return nullptr;
  }

  Events log;  // outlives the scenes, which log their destruction
  // Declaration order matters from here on: the stage is built from the metrics and the manager
  // from the stage, and destruction runs in reverse.
  test_support::Fake_Text_Metrics metrics;
  platform::Stage stage;
  platform::Scene_Manager scenes{stage};
};

// With no scene to fade out, the whole 250 ms goes to fading in, so 125 ms gives alpha 0.5.
TEST_F(Scene_Manager_Test, FirstFadeCreatesAtOnceAndShowsAtTheEnd) {
  ASSERT_TRUE(scenes.go_to("A", Scene_Effect::fade, 250));
  EXPECT_EQ(log, (Events{"A:create"}));
  EXPECT_TRUE(scenes.exists("A"));
  EXPECT_TRUE(scenes.changing());
  ASSERT_NE(view("A"), nullptr);
  EXPECT_EQ(view("A")->alpha, 0);
  stage.advance(125);
  EXPECT_NEAR(view("A")->alpha, 0.5, 1e-4);
  EXPECT_EQ(log, (Events{"A:create"}));
  stage.advance(125);
  EXPECT_EQ(log, (Events{"A:create", "A:show"}));
  EXPECT_EQ(view("A")->alpha, 1);
  EXPECT_FALSE(scenes.changing());
  EXPECT_EQ(scenes.current(), "A");
}

// The offset shrinks with time: after 200 of 400 ms B is at 320 - 160 = 160 and A at -160, so the
// two stay edge to edge.
TEST_F(Scene_Manager_Test, SlideLeftMovesBothScenesOverTheVisibleWidth) {
  scenes.go_to("A");
  scenes.go_to("B", Scene_Effect::slide_left, 400);
  EXPECT_EQ(log, (Events{"A:create", "A:show", "B:create"}));
  EXPECT_EQ(view("B")->position.x, 320);
  stage.advance(200);
  EXPECT_NEAR(view("B")->position.x, 160, 1e-3);
  EXPECT_NEAR(view("A")->position.x, -160, 1e-3);
  EXPECT_EQ(scenes.scene_names(), (std::vector<std::string>{"A", "B"}));
  stage.advance(200);
  EXPECT_EQ(log, (Events{"A:create", "A:show", "B:create", "B:show"}));
  EXPECT_EQ(view("B")->position.x, 0);
  // The old scene is hidden and put back in place, not destroyed.
  EXPECT_TRUE(scenes.exists("A"));
  EXPECT_FALSE(view("A")->visible);
  EXPECT_EQ(view("A")->position.x, 0);
}

TEST_F(Scene_Manager_Test, SlideRightComesInFromTheLeft) {
  scenes.go_to("A");
  scenes.go_to("B", Scene_Effect::slide_right, 500);
  EXPECT_EQ(view("B")->position.x, -320);
  stage.advance(250);
  EXPECT_NEAR(view("B")->position.x, -160, 1e-3);
  EXPECT_NEAR(view("A")->position.x, 160, 1e-3);
}

// Each half of the 500 ms belongs to one scene. At 125 ms A is halfway out (125/250); at 375 ms A
// is gone and B is halfway in ((375 - 250)/250).
TEST_F(Scene_Manager_Test, FadeBetweenScenesFadesOutThenIn) {
  scenes.go_to("A");
  scenes.go_to("B", Scene_Effect::fade, 500);
  stage.advance(125);
  EXPECT_NEAR(view("A")->alpha, 0.5, 1e-4);
  EXPECT_EQ(view("B")->alpha, 0);
  stage.advance(250);
  EXPECT_EQ(view("A")->alpha, 0);
  EXPECT_NEAR(view("B")->alpha, 0.5, 1e-4);
  EXPECT_EQ(log.back(), "B:create");
  stage.advance(125);
  EXPECT_EQ(log.back(), "B:show");
  EXPECT_EQ(view("B")->alpha, 1);
  EXPECT_FALSE(view("A")->visible);
}

// The menu/calculator pattern: the new scene removes the old once it is shown; the old
// exists for the whole change.
TEST_F(Scene_Manager_Test, ShownSceneRemovesTheOldOneAfterTheChange) {
  // On Menu's first show nothing is hidden, so this does nothing; on its second it destroys
  // Calculator.
  add("Menu", [this] { scenes.remove_hidden(); });
  add("Calculator", [this] { scenes.remove("Menu"); });
  scenes.go_to("Menu", Scene_Effect::fade, 250);
  stage.advance(250);
  scenes.go_to("Calculator", Scene_Effect::slide_left, 400);
  // 23 frames come to about 383 ms, just short of the 400 ms slide, so Menu must still exist after
  // each of them.
  for (int i = 0; i < 23; ++i) {
    stage.advance(platform::frame_ms);
    EXPECT_TRUE(scenes.exists("Menu")) << "frame " << i;
    EXPECT_TRUE(scenes.exists("Calculator"));
  }
  stage.advance(platform::frame_ms);  // 24 frames = 400 ms
  EXPECT_FALSE(scenes.exists("Menu"));
  EXPECT_EQ(view("Menu"), nullptr);
  scenes.go_to("Menu", Scene_Effect::slide_right, 450);
  stage.advance(225);
  scenes.remove_hidden();  // during a change both scenes stay
  EXPECT_TRUE(scenes.exists("Calculator"));
  stage.advance(225);
  // Each destroy follows the other scene's show, and Menu is created twice because its removal
  // discarded the first one.
  EXPECT_EQ(log, (Events{"Menu:create", "Menu:show", "Calculator:create", "Calculator:show", "Menu:destroy",
                         "Menu:create", "Menu:show", "Calculator:destroy"}));
  EXPECT_EQ(scenes.scene_names(), (std::vector<std::string>{"Menu"}));
}

TEST_F(Scene_Manager_Test, RemoveHiddenKeepsOnlyTheCurrentScene) {
  scenes.go_to("A");
  scenes.go_to("B");
  scenes.go_to("C");
  EXPECT_EQ(scenes.scene_names(), (std::vector<std::string>{"A", "B", "C"}));
  scenes.remove_hidden();
  EXPECT_EQ(scenes.scene_names(), (std::vector<std::string>{"C"}));
  EXPECT_EQ(log, (Events{"A:create", "A:show", "B:create", "B:show", "C:create", "C:show", "A:destroy",
                         "B:destroy"}));
}

TEST_F(Scene_Manager_Test, DestroyingASceneRemovesItsView) {
  scenes.go_to("A");
  ASSERT_NE(view("A"), nullptr);
  // A weak pointer does not keep the node alive, so its expiry shows that the background was
  // really destroyed and not just detached from the layer.
  const std::weak_ptr<void> background = view("A")->children().front()->life();
  scenes.remove("A");
  EXPECT_TRUE(background.expired());
  EXPECT_EQ(view("A"), nullptr);
  EXPECT_FALSE(scenes.exists("A"));
  EXPECT_EQ(scenes.current(), "");
  scenes.remove("A");  // a second removal finds nothing
  EXPECT_EQ(log, (Events{"A:create", "A:show", "A:destroy"}));
}

// The two cases differ in their result: an unknown name gives false, the scene already current
// gives true. Neither starts a change or logs anything.
TEST_F(Scene_Manager_Test, UnknownOrCurrentSceneChangesNothing) {
  EXPECT_FALSE(scenes.go_to("Nowhere", Scene_Effect::fade, 250));
  EXPECT_FALSE(scenes.changing());
  scenes.go_to("A");
  EXPECT_TRUE(scenes.go_to("A", Scene_Effect::slide_left, 400));
  EXPECT_FALSE(scenes.changing());
  EXPECT_EQ(log, (Events{"A:create", "A:show"}));
}

TEST_F(Scene_Manager_Test, GoingElsewhereDuringAChangeFinishesItFirst) {
  scenes.go_to("A");
  scenes.go_to("B", Scene_Effect::slide_left, 400);
  stage.advance(100);
  EXPECT_TRUE(scenes.go_to("B", Scene_Effect::slide_left, 400));  // already on its way
  // Heading for C completes the slide at 100 of 400 ms: B is shown and put at 0 and A is hidden,
  // all before C is created.
  scenes.go_to("C", Scene_Effect::fade, 200);
  EXPECT_EQ(log, (Events{"A:create", "A:show", "B:create", "B:show", "C:create"}));
  EXPECT_EQ(view("B")->position.x, 0);
  EXPECT_FALSE(view("A")->visible);
  stage.advance(200);
  EXPECT_EQ(log.back(), "C:show");
  EXPECT_EQ(scenes.current(), "C");
}

TEST_F(Scene_Manager_Test, RemovingTheIncomingSceneCancelsTheChange) {
  scenes.go_to("A");
  scenes.go_to("B", Scene_Effect::slide_left, 400);
  stage.advance(200);
  // A stands at -160 here, so the cancel must also bring it back to 0.
  scenes.remove("B");
  EXPECT_FALSE(scenes.changing());
  EXPECT_EQ(scenes.current(), "A");
  EXPECT_EQ(view("A")->position.x, 0);
  // Running past the original end shows that no late B:show is left over from the cancelled slide.
  stage.advance(400);
  EXPECT_EQ(log, (Events{"A:create", "A:show", "B:create", "B:destroy"}));
}

// While a change runs no touch reaches a scene; a touch held in a scene when the change begins
// is cancelled; what lies above the scenes still takes touches. Afterwards, and after a change
// that was cancelled or had no effect, the scenes take touches again.
TEST_F(Scene_Manager_Test, ScenesTakeNoTouchesWhileAChangeRuns) {
  Events touches;
  const auto touchable = [&](const std::string& name) {
    platform::Node& background = *view(name)->children().front();
    background.on_touch = [&touches, name](platform::Node& self, const platform::Touch_Event& e) {
      // Indexed by the numeric value of the phase, so the names must keep the order of
      // Touch_Phase.
      static const char* phases[] = {"began", "moved", "ended", "cancelled"};
      touches.push_back(name + ":" + phases[static_cast<int>(e.phase)]);
      // Taking the focus ties the finger to this node, which is how it hears of the cancellation
      // when a change begins.
      if (e.phase == platform::Touch_Phase::began) self.stage()->set_focus(&self, e.finger);
      return true;
    };
  };
  // Added to the root after the scenes layer, so it lies on top and covers the point (10, 10) used
  // below.
  auto& above = stage.root().add<platform::Rect>(50.0f, 50.0f);
  above.on_touch = [&touches](platform::Node&, const platform::Touch_Event&) {
    touches.push_back("above");
    return true;
  };
  const auto tap = [this](float x, float y) {
    // Both results are stored before they are combined; calling inside the || would skip the ended
    // event whenever began was handled.
    const bool began = stage.dispatch_touch({platform::Touch_Phase::began, {x, y}, {x, y}, 0});
    const bool ended = stage.dispatch_touch({platform::Touch_Phase::ended, {x, y}, {x, y}, 0});
    return began || ended;
  };

  scenes.go_to("A");
  touchable("A");
  EXPECT_TRUE(tap(160, 240));
  // A finger down on A when the slide to B begins: cancelled, and its end goes to nobody.
  EXPECT_TRUE(stage.dispatch_touch({platform::Touch_Phase::began, {160, 240}, {160, 240}, 0}));
  scenes.go_to("B", Scene_Effect::slide_left, 400);
  touchable("B");
  EXPECT_FALSE(stage.dispatch_touch({platform::Touch_Phase::ended, {160, 240}, {160, 240}, 0}));
  // The steps reach 1, 201 and 391 ms, all within the 400 ms slide. At 201 ms the edge between the
  // scenes is near x 160, so the tap at 100 falls on A and the one at 300 on B.
  for (double at : {1.0, 200.0, 190.0}) {
    stage.advance(at);
    EXPECT_FALSE(tap(100, 240)) << at;
    EXPECT_FALSE(tap(300, 240)) << at;
  }
  EXPECT_TRUE(tap(10, 10));  // above the scenes
  stage.advance(20);
  ASSERT_FALSE(scenes.changing());
  EXPECT_TRUE(tap(160, 240));
  EXPECT_EQ(touches, (Events{"A:began", "A:ended", "A:began", "A:cancelled", "above", "above", "B:began", "B:ended"}));

  // A change cancelled by removing its goal, and one without an effect, leave none blocked.
  scenes.go_to("C", Scene_Effect::fade, 250);
  scenes.remove("C");
  EXPECT_TRUE(tap(160, 240));
  // A was only hidden, so the handler put on its background earlier is still there to take the
  // tap.
  scenes.go_to("A");
  EXPECT_TRUE(tap(160, 240));
}

TEST_F(Scene_Manager_Test, HiddenSceneComesBackWithoutBeingCreatedAgain) {
  scenes.go_to("A");
  scenes.go_to("B");
  scenes.go_to("A", Scene_Effect::fade, 100);
  // The returning scene is made visible when the change starts, not when it ends; otherwise the
  // fade could not be seen.
  EXPECT_TRUE(view("A")->visible);
  stage.advance(100);
  EXPECT_EQ(log, (Events{"A:create", "A:show", "B:create", "B:show", "A:show"}));
  EXPECT_EQ(scenes.layer().children().back()->name, "A");  // on top
}

class Wide_Screen_Scene_Test : public Scene_Manager_Test {
 protected:
  // Fitting 480 units into 1024 pixels gives a scale of about 2.133, so 768 pixels show 360 units:
  // the 320 of the content and 40 more. A slide by only 320 would leave part of a scene in view.
  Wide_Screen_Scene_Test() : Scene_Manager_Test(platform::Content_Geometry::letterbox(768, 1024)) {}
};

TEST_F(Wide_Screen_Scene_Test, SlideCoversTheWholeVisibleWidth) {
  ASSERT_NEAR(stage.visible().w, 360, 1e-3);
  scenes.go_to("A");
  scenes.go_to("B", Scene_Effect::slide_left, 400);
  EXPECT_NEAR(view("B")->position.x, 360, 1e-3);
  stage.advance(400);
  EXPECT_NEAR(view("A")->position.x, 0, 1e-3);
}

}  // namespace

namespace {

// A scene that counts its deletion and removes itself when shown, then goes on using its
// members.
class Self_Removing_Scene : public platform::Scene {
 public:
  Self_Removing_Scene(platform::Scene_Manager& scenes, int& deaths, Events& log)
      : scenes_(scenes), deaths_(deaths), log_(log) {}
  ~Self_Removing_Scene() override { ++deaths_; }
  void create(platform::Group& view) override { view.add<platform::Rect>(320.0f, 480.0f); }
  void show() override {
    scenes_.remove("Self");
    // note_ lives inside the scene, so reading it after remove() is valid only if deletion is put
    // off until show() has returned. The logged count must therefore be 0.
    log_.push_back(note_ + std::to_string(deaths_));  // still alive here
  }

 private:
  platform::Scene_Manager& scenes_;
  int& deaths_;
  Events& log_;
  std::string note_ = "shown, deaths so far: ";
};

}  // namespace

TEST_F(Scene_Manager_Test, SceneRemovedFromItsOwnShowIsDeletedOnceAfterTheStep) {
  int deaths = 0;
  scenes.register_scene("Self", [this, &deaths] { return std::make_unique<Self_Removing_Scene>(scenes, deaths, log); });
  // With 0 ms the fade ends inside go_to(), so show() runs there; with 100 ms it runs inside
  // advance(). Removal must be put off on both paths.
  for (const double time_ms : {0.0, 100.0}) {  // shown within go_to, and from a frame step
    SCOPED_TRACE(time_ms);
    deaths = 0;
    log.clear();
    // The second round also needs the name to be free again, so that the factory makes a new
    // scene.
    ASSERT_TRUE(scenes.go_to("Self", Scene_Effect::fade, time_ms));
    stage.advance(time_ms);
    EXPECT_EQ(log, Events{"shown, deaths so far: 0"});
    EXPECT_FALSE(scenes.exists("Self"));
    stage.collect_garbage();  // what the driver does after each command
    EXPECT_EQ(deaths, 1);
    // Further steps and remove_all() must not delete the scene a second time, so the count stays
    // at 1.
    stage.advance(100);
    scenes.remove_all();
    EXPECT_EQ(deaths, 1);
  }
}
