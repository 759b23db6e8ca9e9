// The backend redraws only what changed: every change below is drawn with the painter's check
// on (each partly redrawn frame is compared with the same frame drawn whole, and a difference
// aborts with the pixel and the items over it), and what was redrawn is checked too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "demo_scene.hpp"
#include "keypad_panel.hpp"
#include "platform/sdl/sdl_backend.hpp"

using namespace platform;
using platform::sdl::Backend_Options;
using platform::sdl::Sdl_Backend;

namespace {

std::string redraw_fixture_dir() {
  static const platform_test::Fixture_Folder folder("platform_redraw_test_");
  static const bool written = [] {
    EXPECT_FALSE(folder.path().empty()) << "no temporary folder for the fixture images";
    const bool ok = !folder.path().empty() && platform_test::write_fixture_images(folder.path());
    EXPECT_TRUE(ok);
    return ok;
  }();
  (void)written;
  return folder.path();
}

class Redraw : public testing::Test {
 protected:
  void SetUp() override {
    setenv("AMPACITY_CHECK_REDRAWS", "1", 1);
    Backend_Options o;
    o.screen_width = 640;
    o.screen_height = 960;
    o.headless = true;
    o.resources_dir = redraw_fixture_dir();
    std::string error;
    backend = Sdl_Backend::create(o, &error);
    ASSERT_TRUE(backend) << error;
    stage = std::make_unique<Stage>(backend->geometry(), backend->metrics());
    platform_test::build_demo_scene(*stage);
    backend->render(*stage);
  }
  void TearDown() override { unsetenv("AMPACITY_CHECK_REDRAWS"); }
  long long whole() const { return 640LL * 960; }

  std::unique_ptr<Sdl_Backend> backend;
  std::unique_ptr<Stage> stage;
};

TEST_F(Redraw, AnUnchangedTreeRedrawsNothing) {
  backend->render(*stage);
  EXPECT_EQ(backend->last_redraw().pixels, 0);
  EXPECT_EQ(backend->last_redraw().rects, 0);
}

struct Change {
  const char* what;
  std::function<void(Stage&)> apply;
  long long at_most;  // pixels the redraw may take (640 x 960 = 614,400)
};

class Redraw_Changes : public Redraw, public testing::WithParamInterface<Change> {};

TEST_P(Redraw_Changes, MatchesAWholeFrameAndStaysSmall) {
  const Change& change = GetParam();
  // A small marker and a sprite piece that the changes move, fade, restack and remove.
  auto& marker = stage->root().add<Rect>(20, 20);
  marker.name = "marker";
  marker.position = {40, 300};
  marker.fill = Fill::gradient({1, 0, 0, 1}, {0, 0, 1, 0.5f});
  marker.corner_radius = 5;
  marker.stroke_width = 2;
  auto& piece = stage->root().add<Image>("Images/Sheet.png", 30, 15);
  piece.name = "piece";
  piece.position = {50, 305};
  piece.source = Box{5, 0, 10, 10};
  auto& label = stage->root().add<Text>("Ampacity", Text_Style{"", 14, Fill::solid({0, 0, 0, 1}), Align::left});
  label.name = "label";
  label.position = {200, 400};
  backend->render(*stage);
  change.apply(*stage);
  backend->render(*stage);  // aborts on any difference from the whole frame
  EXPECT_GT(backend->last_redraw().pixels, 0) << change.what;
  EXPECT_LE(backend->last_redraw().pixels, change.at_most) << change.what;
  // And back: the frame must equal the first one again.
  backend->render(*stage);
  EXPECT_EQ(backend->last_redraw().pixels, 0) << change.what;
}

Node& named(Stage& s, const char* name) {
  for (const auto& child : s.root().children()) {
    if (child->name == name) return *child;
  }
  throw std::runtime_error(name);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Redraw_Changes,
    testing::Values(
        Change{"a rectangle moved by a fraction of a pixel", [](Stage& s) { named(s, "marker").position.x += 0.3f; }, 4000},
        Change{"a rectangle faded", [](Stage& s) { named(s, "marker").alpha = 0.4f; }, 3000},
        Change{"a rectangle's colour", [](Stage& s) { static_cast<Rect&>(named(s, "marker")).fill = Fill::solid({0, 1, 0, 1}); }, 3000},
        Change{"a rectangle's outline", [](Stage& s) { static_cast<Rect&>(named(s, "marker")).stroke_width = 4; }, 3000},
        Change{"a piece's source", [](Stage& s) { static_cast<Image&>(named(s, "piece")).source = Box{0, 0, 10, 10}; }, 3000},
        Change{"a piece's tint", [](Stage& s) { static_cast<Image&>(named(s, "piece")).tint = {1, 0.5f, 0.5f, 0.5f}; }, 3000},
        Change{"a piece scaled about its anchor", [](Stage& s) { named(s, "piece").x_scale = 1.7f; }, 8000},
        Change{"the marker raised over the piece", [](Stage& s) { named(s, "marker").to_front(); }, 3000},
        Change{"the piece hidden", [](Stage& s) { named(s, "piece").visible = false; }, 3000},
        Change{"the marker removed", [](Stage& s) { named(s, "marker").remove_self(); s.collect_garbage(); }, 3000},
        Change{"a text changed", [](Stage& s) { static_cast<Text&>(named(s, "label")).text = "Ampere"; }, 12000},
        Change{"a text's colour", [](Stage& s) { static_cast<Text&>(named(s, "label")).style.color = Fill::solid({1, 0, 0, 1}); }, 12000},
        Change{"a text moved", [](Stage& s) { named(s, "label").position.y += 1; }, 12000},
        Change{"a clip put on the whole tree",
               [](Stage& s) { s.root().clip = Box{0, 0, 100, 100}; }, 640LL * 960},
        Change{"a translucent layer over everything",
               [](Stage& s) {
                 auto& shade = s.root().add<Rect>(s.visible().w, s.visible().h);
                 shade.position = {s.visible().x, s.visible().y};
                 shade.fill = Fill::solid({0, 0, 0, 0.5f});
               },
               640LL * 960}),
    [](const testing::TestParamInfo<Change>& info) { return "case" + std::to_string(info.index); });

TEST_F(Redraw, AnOverlayFadingInStartsFromTheImageBeneathAndLeavesItExactlyAsItWas) {
  const std::uint32_t before = backend->frame_pixel(320, 480);
  auto& overlay = stage->root().add<Group>();
  overlay.alpha = 0.01f;
  auto& dim = overlay.add<Rect>(stage->visible().w, stage->visible().h);
  dim.position = {stage->visible().x, stage->visible().y};
  dim.fill = Fill::solid({0, 0, 0, 0.65f});
  auto& panel = overlay.add<Rect>(200, 100);
  panel.position = {60, 300};
  panel.fill = Fill::gradient({1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1});
  for (int frame = 0; frame <= 20; ++frame) {
    overlay.alpha = 0.01f + 0.99f * static_cast<float>(frame) / 20;
    panel.position.y = 300 - static_cast<float>(frame) * 5;
    backend->render(*stage);
    EXPECT_EQ(backend->last_redraw().pixels, whole()) << frame;
    EXPECT_TRUE(backend->last_redraw().from_still_layer) << frame;
  }
  overlay.remove_self();
  stage->collect_garbage();
  backend->render(*stage);
  EXPECT_EQ(backend->frame_pixel(320, 480), before);
  backend->render(*stage);
  EXPECT_EQ(backend->last_redraw().pixels, 0);
}

TEST_F(Redraw, ChangesBeneathAKeptLayerDropIt) {
  auto& shade = stage->root().add<Rect>(stage->visible().w, stage->visible().h);
  shade.position = {stage->visible().x, stage->visible().y};
  shade.fill = Fill::solid({0, 0, 0, 0.3f});
  backend->render(*stage);
  EXPECT_TRUE(backend->last_redraw().from_still_layer);
  // Something beneath the shading changes: the kept image is stale and must not be used.
  auto& first = *stage->root().children().front();
  first.alpha = 0.5f;
  backend->render(*stage);
  EXPECT_FALSE(backend->last_redraw().from_still_layer);
  shade.alpha = 0.5f;
  backend->render(*stage);
}

// Opaque keys over an opaque panel, growing over a fading dim layer as the keypad does: what
// the keys hide is left out of the drawing, and every frame must still equal the whole frame
// drawn item by item (the check draws every item wholly).
TEST_F(Redraw, OpaqueItemsHideWhatTheyCoverExactlyWhileTheyGrowAndFade) {
  auto keypad = platform_test::Keypad_Panel::add_to(stage->root(), stage->visible());
  for (int frame = 0; frame <= 24; ++frame) {
    keypad.pose(static_cast<float>(frame) / 24, 600, frame == 20);  // one frame with nothing opaque
    backend->render(*stage);  // aborts on any difference from the whole frame
  }
}

// Texts just below the screen (a panel about to slide up) are rendered ahead, at most four a
// frame, so that the frame that brings them in renders none.
TEST_F(Redraw, TextsNearTheScreenAreRenderedAheadAFewAFrame) {
  auto& panel = stage->root().add<Group>();
  panel.position = {0, stage->visible().y + stage->visible().h + 30};
  for (int i = 0; i < 10; ++i) {
    auto& label = panel.add<Text>("Key " + std::to_string(i), Text_Style{"", 22, Fill::solid({0, 0, 0, 1}), Align::left});
    label.position = {10 + static_cast<float>(i % 5) * 60, static_cast<float>(i / 5) * 30};
  }
  auto& far = panel.add<Text>("Far below", Text_Style{"", 22, Fill::solid({0, 0, 0, 1}), Align::left});
  far.position = {10, 2000};
  int ahead = 0;
  for (int frame = 0; frame < 8; ++frame) {
    panel.position.x += 1;  // something changes, so that frames are drawn
    backend->render(*stage);
    EXPECT_LE(backend->last_redraw().texts_rendered, 4) << frame;
    ahead += backend->last_redraw().texts_rendered;
  }
  EXPECT_EQ(ahead, 10);  // every near label once; the far one not at all
  panel.position.y = 100;
  backend->render(*stage);
  EXPECT_EQ(backend->last_redraw().texts_rendered, 0);
  EXPECT_GT(backend->last_redraw().pixels, 0);
}

// What is rendered ahead and not drawn yet is bounded: big texts near the screen are rendered
// ahead only up to a few MiB, and the rest when they come on screen.
TEST_F(Redraw, TextsRenderedAheadHoldAtMostAFewMebibytes) {
  auto& panel = stage->root().add<Group>();
  // Below the screen by more than a font size (which still counts as on it) and less than a
  // quarter of the screen beyond that.
  panel.position = {0, stage->visible().y + stage->visible().h + 170};
  constexpr int count = 12;
  for (int i = 0; i < count; ++i) {
    // About 1000 x 230 pixels each at this screen's scale: near 1 MiB a text.
    auto& big = panel.add<Text>("WWWW " + std::to_string(i), Text_Style{"", 120, Fill::solid({0, 0, 0, 1}), Align::left});
    big.position = {0, static_cast<float>(i % 2) * 5};
  }
  int ahead = 0;
  for (int frame = 0; frame < 3 * count; ++frame) {
    panel.position.x = static_cast<float>(frame % 2);  // frames keep being drawn
    backend->render(*stage);
    ahead += backend->last_redraw().texts_rendered;
  }
  EXPECT_GT(ahead, 0);
  EXPECT_LT(ahead, count);
  panel.position = {0, 0};
  backend->render(*stage);  // the rest, rendered to be drawn, and drawn exactly
  EXPECT_EQ(ahead + backend->last_redraw().texts_rendered, count);
}

}  // namespace
