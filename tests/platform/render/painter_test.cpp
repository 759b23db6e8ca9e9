// The render module without SDL: every frame it redraws in part must equal the same tree drawn
// whole by a fresh painter, every pixel that changed must lie in the rectangles it reports as
// damaged, opaque items must hide what lies beneath them, and still layers must be kept while
// what lies beneath stays as it is. Texts and images come from the fakes of render_fakes.hpp.
#include "platform/render/painter.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../keypad_panel.hpp"
#include "platform/recording_services.hpp"
#include "platform/stage.hpp"
#include "render_fakes.hpp"

namespace {

using namespace platform;
using platform::raster::Irect;
using platform::raster::Pixmap;
using platform::render::Device_Metrics;
using platform::render::Inline_Task_Runner;
using platform::render::Painter;
using platform::render::Task_Runner;
using platform::render::Trouble_Log;
using render_test::Fake_Images;
using render_test::Fake_Text;
using render_test::Waited_Task_Runner;

// A painter with its parts, drawing into a frame of its own.
struct Painting {
  Painting(int w, int h, const std::string& resources, Fake_Images& images, Task_Runner& tasks, Console* console = nullptr)
      : geometry(Content_Geometry::letterbox(w, h)),
        frame(w, h, true),
        log(console),
        metrics(text, geometry.scale),
        painter(frame, geometry, resources, text, metrics, images, tasks, log) {}

  Content_Geometry geometry;
  Pixmap frame;
  Fake_Text text;
  Trouble_Log log;
  Device_Metrics metrics;
  Painter painter;
};

Pixmap copy_of(const Pixmap& p) {
  Pixmap c(p.width(), p.height());
  std::memcpy(c.data(), p.data(), p.bytes());
  return c;
}

// "" when equal, else the first differing pixel.
std::string first_difference(const Pixmap& a, const Pixmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width()) * 4) == 0) continue;
    int x = 0;
    while (a.row(y)[x] == b.row(y)[x]) ++x;
    char buf[96];
    std::snprintf(buf, sizeof buf, "at %d,%d: %08X instead of %08X", x, y, a.row(y)[x], b.row(y)[x]);
    return buf;
  }
  return "";
}

bool inside_any(const std::vector<Irect>& rects, int x, int y) {
  for (const auto& r : rects) {
    if (x >= r.x && x < r.right() && y >= r.y && y < r.bottom()) return true;
  }
  return false;
}

long long area_of(const std::vector<Irect>& rects) {
  long long a = 0;
  for (const auto& r : rects) a += r.area();
  return a;
}

Node& named(Group& root, const std::string& name) {
  for (const auto& child : root.children()) {
    if (child->name == name) return *child;
  }
  throw std::runtime_error(name);
}

// A fresh resource folder for each test (the fake decoder's files are written into it).
std::string fresh_resources_dir() {
  std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const auto dir = std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(getpid()) + "_" + name);
  std::filesystem::create_directories(dir);
  return dir.string();
}

class Render_Test : public testing::Test {
 protected:
  Render_Test() {
    register_images(images);
    build_scene(root);
  }
  ~Render_Test() override {
    std::error_code ec;
    std::filesystem::remove_all(resources, ec);
  }

  void register_images(Fake_Images& to) const {
    to.add("Images/Sheet.png", 20, 10, 1);
    to.add("Images/Sheet@2x.png", 40, 20, 2);
    to.add("Images/Logo.png", 64, 32, 3);
    if (more_images) more_images(to);
  }

  // A screen of everything the painter draws: gradients, outlines, round corners, translucent
  // fills, an image scaled, a sprite piece, texts in one colour and in a gradient, a text box.
  void build_scene(Group& root) {
    auto& backdrop = root.add<Rect>(320, 480);
    backdrop.name = "backdrop";
    backdrop.fill = Fill::solid({1, 1, 1, 1});
    auto& card = root.add<Rect>(120, 100);
    card.name = "card";
    card.position = {20, 20};
    card.fill = Fill::gradient({1, 0, 0, 1}, {0, 0, 1, 1});
    card.stroke_width = 3;
    card.corner_radius = 18;
    auto& pill = root.add<Rect>(120, 30);
    pill.name = "pill";
    pill.position = {100, 110};
    pill.fill = Fill::solid({0, 0.6f, 0, 0.5f});
    pill.corner_radius = 15;
    auto& logo = root.add<Image>("Images/Logo.png", 90, 45);
    logo.name = "logo";
    logo.position = {200, 30};
    auto& piece = root.add<Image>("Images/Sheet.png", 30, 15);
    piece.name = "piece";
    piece.position = {50, 305};
    piece.source = Box{5, 0, 10, 10};
    auto& label = root.add<Text>("Ampacity", Text_Style{"", 14, Fill::solid({0, 0, 0, 1}), Align::left});
    label.name = "label";
    label.position = {200, 400};
    auto& shaded = root.add<Text>("Conductor", Text_Style{"Theme", 28, Fill::gradient({0, 0.5f, 0.8f, 1}, {0, 0, 0.2f, 1}),
                                                          Align::center});
    shaded.name = "shaded";
    shaded.position = {0, 230};
    shaded.width = 320;
    auto& box = root.add<Text>("Long lines wrap at word boundaries within the width of their box", Text_Style{"", 12});
    box.name = "box";
    box.position = {20, 280};
    box.width = 150;
    box.height = 60;
  }

  // The same tree drawn whole by a painter of its own.
  Pixmap whole_frame(const Group& root, int w = 320, int h = 480) {
    Fake_Images fresh(resources);
    register_images(fresh);
    Inline_Task_Runner tasks;
    Painting reference(w, h, resources, fresh, tasks);
    reference.painter.draw(root);
    return copy_of(reference.frame);
  }

  // Draws, then checks the frame against the whole one and the changes against the damage.
  void draw_and_check(Painting& p, const Group& root, const std::string& what) {
    const Pixmap before = copy_of(p.frame);
    p.painter.draw(root);
    const Pixmap whole = whole_frame(root, p.frame.width(), p.frame.height());
    EXPECT_EQ(first_difference(p.frame, whole), "") << what;
    const auto& damaged = p.painter.damaged();
    for (std::size_t i = 0; i < damaged.size(); ++i) {
      EXPECT_EQ(raster::intersect(damaged[i], p.frame.bounds()), damaged[i]) << what << ": outside the frame";
      for (std::size_t j = i + 1; j < damaged.size(); ++j) {
        EXPECT_TRUE(raster::intersect(damaged[i], damaged[j]).empty()) << what << ": damaged rectangles overlap";
      }
    }
    for (int y = 0; y < p.frame.height(); ++y) {
      if (std::memcmp(before.row(y), p.frame.row(y), static_cast<std::size_t>(p.frame.width()) * 4) == 0) continue;
      for (int x = 0; x < p.frame.width(); ++x) {
        if (before.row(y)[x] != p.frame.row(y)[x] && !inside_any(damaged, x, y)) {
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " changed outside the damaged rectangles";
          return;
        }
      }
    }
  }

  // A rectangle added to `parent`, `at` in its units.
  static Rect& add_rect(Group& parent, const Box& at, const Fill& fill) {
    auto& r = parent.add<Rect>(at.w, at.h);
    r.position = {at.x, at.y};
    r.fill = fill;
    return r;
  }

  std::string resources = fresh_resources_dir();
  std::function<void(Fake_Images&)> more_images;  // for the decoders made from now on
  Fake_Images images{resources};
  Inline_Task_Runner inline_tasks;
  Painting p{320, 480, resources, images, inline_tasks};  // draws `root` unless a test makes its own
  Group root;                                             // the scene of build_scene()
};

// ---- damage ---------------------------------------------------------------------------------

TEST_F(Render_Test, TheFirstFrameIsDamagedWholeAndAnUnchangedTreeNotAtAll) {
  draw_and_check(p, root, "first frame");
  EXPECT_EQ(p.painter.damaged(), std::vector<Irect>{p.frame.bounds()});
  p.painter.draw(root);
  EXPECT_TRUE(p.painter.damaged().empty());
  EXPECT_EQ(p.painter.stats().redrawn_pixels, 0);
  EXPECT_EQ(p.painter.stats().drawn_pixels, 0);
}

struct Change {
  const char* what;
  std::function<void(Group&)> apply;
  long long at_most;  // pixels the damage may cover (320 x 480 = 153,600)
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.what; }

class Render_Changes : public Render_Test, public testing::WithParamInterface<Change> {};

TEST_P(Render_Changes, RedrawOnlyTheDamageAndMatchAWholeFrame) {
  const Change& change = GetParam();
  auto& marker = add_rect(root, {40, 300, 20, 20}, Fill::gradient({1, 0, 0, 1}, {0, 0, 1, 0.5f}));
  marker.name = "marker";
  marker.corner_radius = 5;
  marker.stroke_width = 2;
  p.painter.draw(root);
  change.apply(root);
  draw_and_check(p, root, change.what);
  EXPECT_GT(area_of(p.painter.damaged()), 0) << change.what;
  EXPECT_LE(area_of(p.painter.damaged()), change.at_most) << change.what;
  EXPECT_EQ(p.painter.stats().redrawn_pixels, area_of(p.painter.damaged())) << change.what;
  p.painter.draw(root);
  EXPECT_TRUE(p.painter.damaged().empty()) << change.what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Render_Changes,
    testing::Values(
        Change{"a rectangle moved by a fraction of a pixel", [](Group& r) { named(r, "marker").position.x += 0.3f; }, 700},
        Change{"a rectangle faded", [](Group& r) { named(r, "marker").alpha = 0.4f; }, 500},
        Change{"a rectangle's colour", [](Group& r) { static_cast<Rect&>(named(r, "marker")).fill = Fill::solid({0, 1, 0, 1}); }, 500},
        Change{"a rectangle's outline", [](Group& r) { static_cast<Rect&>(named(r, "marker")).stroke_width = 4; }, 500},
        Change{"a rectangle hidden", [](Group& r) { named(r, "marker").visible = false; }, 500},
        Change{"a rectangle removed", [](Group& r) { r.release(named(r, "marker")); }, 500},
        Change{"a rectangle raised over another it overlaps", [](Group& r) { named(r, "card").to_front(); }, 130 * 110},
        Change{"a piece's source", [](Group& r) { static_cast<Image&>(named(r, "piece")).source = Box{0, 0, 10, 10}; }, 600},
        Change{"a piece's tint", [](Group& r) { static_cast<Image&>(named(r, "piece")).tint = {1, 0.5f, 0.5f, 0.5f}; }, 600},
        Change{"an image scaled about its anchor", [](Group& r) { named(r, "logo").x_scale = 1.3f; }, 140 * 50},
        Change{"a text changed", [](Group& r) { static_cast<Text&>(named(r, "label")).text = "Ampere"; }, 2000},
        Change{"a text's colour", [](Group& r) { static_cast<Text&>(named(r, "label")).style.color = Fill::solid({1, 0, 0, 1}); }, 2000},
        Change{"a gradient text moved", [](Group& r) { named(r, "shaded").position.y += 1; }, 320 * 40},
        Change{"a gradient text's colour changed by less than a thousandth",  // 0.5 is byte 128, 0.4996 is 127
               [](Group& r) {
                 static_cast<Text&>(named(r, "shaded")).style.color = Fill::gradient({0, 0.4996f, 0.8f, 1}, {0, 0, 0.2f, 1});
               },
               320 * 40},
        Change{"a text box's text", [](Group& r) { static_cast<Text&>(named(r, "box")).text = "Short"; }, 150 * 70},
        Change{"a clip put on the whole tree", [](Group& r) { r.clip = Box{0, 0, 100, 100}; }, 320 * 480},
        Change{"a translucent layer laid over everything",
               [](Group& r) {
                 auto& shade = r.add<Rect>(320, 480);
                 shade.fill = Fill::solid({0, 0, 0, 0.5f});
               },
               320 * 480}),
    [](const testing::TestParamInfo<Change>& info) { return "case" + std::to_string(info.index); });

// ---- occlusion ------------------------------------------------------------------------------

// What an opaque item covers wholly is not drawn beneath it: a change under an opaque cover
// draws the cover alone there, once a pixel.
TEST_F(Render_Test, OpaqueItemsHideWhatLiesBeneathThem) {
  auto& under = root.add<Rect>(40, 40);
  under.name = "under";
  under.position = {60, 60};
  under.fill = Fill::gradient({0, 1, 0, 1}, {0, 0, 1, 0.5f});
  auto& cover = root.add<Rect>(200, 200);
  cover.position = {20.4f, 20.6f};  // fractional edges: only its whole pixels hide
  cover.fill = Fill::gradient({1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
  p.painter.draw(root);
  under.fill = Fill::solid({1, 0, 0, 1});
  draw_and_check(p, root, "under an opaque cover");
  ASSERT_GT(p.painter.stats().redrawn_pixels, 0);
  EXPECT_EQ(p.painter.stats().drawn_pixels, p.painter.stats().redrawn_pixels);
  // A cover that is not opaque hides nothing: the card, the translucent rectangle over it and
  // the cover itself are drawn there (the opaque card still hides the backdrop).
  cover.alpha = 0.99f;
  p.painter.draw(root);
  under.fill = Fill::solid({0, 0, 1, 0.5f});
  draw_and_check(p, root, "under a translucent cover");
  EXPECT_GE(p.painter.stats().drawn_pixels, 3 * p.painter.stats().redrawn_pixels);
}

// Opaque keys over an opaque panel, growing over a fading dim layer as the keypad does: what
// the keys hide is left out, and every frame must still equal the whole frame. Round corners,
// a key translucent at its foot and a frame where the whole panel fades hide less or nothing.
TEST_F(Render_Test, OpaqueItemsHideExactlyWhileTheyGrowAndFade) {
  p.painter.draw(root);
  auto keypad = platform_test::Keypad_Panel::add_to(root, {0, 0, 320, 480});
  for (int frame = 0; frame <= 12; ++frame) {
    keypad.pose(static_cast<float>(frame) / 12, 400, frame == 10);
    draw_and_check(p, root, "frame " + std::to_string(frame));
  }
}

// ---- still layers ---------------------------------------------------------------------------

// A modal window fading in over a still screen: every frame redraws the whole frame from the
// kept image of the screen (nothing beneath is drawn again), and when the window goes the
// screen is back exactly as it was.
TEST_F(Render_Test, AnOverlayOverAStillScreenStartsFromTheImageBeneath) {
  p.painter.draw(root);
  const Pixmap screen = copy_of(p.frame);
  auto& overlay = root.add<Group>();
  overlay.alpha = 0.01f;
  auto& dim = overlay.add<Rect>(320, 480);
  dim.fill = Fill::solid({0, 0, 0, 0.5f});
  auto& window = overlay.add<Rect>(200, 100);
  window.position = {60, 300};
  window.fill = Fill::gradient({1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1});
  auto& caption = overlay.add<Text>("Results", Text_Style{"", 16});
  caption.position = {70, 310};
  for (int frame = 0; frame <= 10; ++frame) {
    overlay.alpha = 0.01f + 0.99f * static_cast<float>(frame) / 10;
    window.position.y = 300 - static_cast<float>(frame) * 5;
    caption.position.y = window.position.y + 10;
    draw_and_check(p, root, "frame " + std::to_string(frame));
    EXPECT_TRUE(p.painter.stats().used_still_layer) << frame;
    EXPECT_EQ(p.painter.stats().redrawn_pixels, 320 * 480) << frame;
    EXPECT_LE(p.painter.stats().drawn_pixels, 200 * 100 + 2000) << frame;  // the window and its caption
  }
  root.release(overlay);
  draw_and_check(p, root, "the overlay gone");
  EXPECT_EQ(first_difference(p.frame, screen), "");
}

// Something beneath the kept layers changes: the image is stale and must not be used.
TEST_F(Render_Test, AChangeBeneathTheStillLayersDropsThem) {
  p.painter.draw(root);
  auto& shade = root.add<Rect>(320, 480);
  shade.fill = Fill::solid({0, 0, 0, 0.3f});
  draw_and_check(p, root, "the shading laid over");
  EXPECT_TRUE(p.painter.stats().used_still_layer);
  named(root, "card").alpha = 0.5f;
  draw_and_check(p, root, "the card faded beneath");
  EXPECT_FALSE(p.painter.stats().used_still_layer);
  shade.alpha = 0.5f;
  draw_and_check(p, root, "the shading faded");
}

// The same screen stays beneath a layer that changes all over for two frames running: from the
// second on, the screen is drawn once into the still layers and each frame starts from them.
TEST_F(Render_Test, AScreenStillBeneathAChangingLayerBecomesAStillLayer) {
  auto& shade = root.add<Rect>(320, 480);
  shade.fill = Fill::solid({0, 0, 0, 0.2f});
  p.painter.draw(root);
  std::vector<bool> from_still;
  for (int frame = 1; frame <= 4; ++frame) {
    shade.alpha = 1.0f - 0.1f * static_cast<float>(frame);
    draw_and_check(p, root, "frame " + std::to_string(frame));
    from_still.push_back(p.painter.stats().used_still_layer);
  }
  EXPECT_EQ(from_still, (std::vector<bool>{false, true, true, true}));
}

// ---- layers the backend composes ----------------------------------------------------------

// What a backend that composes layers keeps on screen, brought up to date from each draw()
// only through what the painter reports (base() and damaged(), each level's image and
// damage), as the web page's canvases are: the screen, and each level's canvas.
struct Shown_Layers {
  Pixmap screen;
  std::vector<Pixmap> levels;

  void take(Painter& painter) {
    const Pixmap& base = painter.base();
    if (!screen) screen = Pixmap(base.width(), base.height());
    for (const auto& r : painter.damaged()) raster::copy(screen, base, r);
    const auto& layers = painter.layers();
    const std::size_t n = layers.on ? layers.levels.size() : 0;
    levels.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      const auto& level = layers.levels[k];
      if (!levels[k] || level.fresh) levels[k] = Pixmap(base.width(), base.height());  // cleared
      for (const auto& r : level.over_damaged) raster::copy(levels[k], *level.over, r);
      EXPECT_EQ(first_difference(levels[k], *level.over), "") << "level " << k << " as shown against the painter's";
    }
  }

  // The screen with each level's shading and image over it, blended by the raster as a
  // browser blends them in its own arithmetic.
  Pixmap composed(const Painter& painter) const {
    Pixmap out = copy_of(screen);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      const auto& level = painter.layers().levels[k];
      raster::copy_shaded(out, out, out.bounds(), level.shade, level.shade_alpha);
      raster::draw_image(out, levels[k], levels[k].bounds(), levels[k].bounds(), {}, out.bounds());
    }
    return out;
  }
};

// A modal window over a 320 x 480 screen: its shading over the whole of it and a white window.
Group& add_modal_window(Group& root) {
  auto& modal = root.add<Group>();
  auto& shading = modal.add<Rect>(320, 480);
  shading.fill = Fill::solid({0, 0, 0, 0.5f});
  auto& window = modal.add<Rect>(200, 140);
  window.position = {60, 100};
  window.fill = Fill::solid({1, 1, 1, 1});
  return modal;
}

// The largest difference of a colour channel between two frames of one size.
int channel_distance(const Pixmap& a, const Pixmap& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a.row(y)[x] >> shift) & 0xFF) - static_cast<int>((b.row(y)[x] >> shift) & 0xFF);
        worst = std::max(worst, std::abs(d));
      }
    }
  }
  return worst;
}

// A modal window fading in over the screen, the keypad rising over it, both going again: with
// the backend composing layers, the window's shading and the keypad's dim layer are each a
// level, only what changes above a shading is drawn again, the screen beneath is never put
// again, picture() is the whole frame exactly, and the layers composed show it within 2 per
// channel (the shading blended over the screen and then the level over that, in place of each
// item blended over the shaded screen).
TEST_F(Render_Test, LayersComposedByTheBackendShowTheWholeFrame) {
  p.painter.set_layers(true);
  Shown_Layers shown;
  p.painter.draw(root);
  shown.take(p.painter);
  const auto check = [&](const std::string& what, std::size_t levels) {
    shown.take(p.painter);
    const Pixmap whole = whole_frame(root);
    EXPECT_EQ(p.painter.layers().on ? p.painter.layers().levels.size() : 0, levels) << what;
    EXPECT_LE(channel_distance(shown.composed(p.painter), whole), 2) << what;
    EXPECT_EQ(first_difference(p.painter.picture(), whole), "") << what;
  };
  auto& modal = root.add<Group>();
  auto& shading = modal.add<Rect>(320, 480);
  shading.fill = Fill::solid({0, 0, 0, 0.5f});
  auto& window = modal.add<Rect>(200, 140);
  window.position = {60, 100};
  window.fill = Fill::gradient({1, 1, 1, 0.9f}, {0.8f, 0.8f, 0.8f, 1});
  window.corner_radius = 10;
  auto& field = modal.add<Text>("30", Text_Style{"", 20});
  field.position = {80, 120};
  for (int frame = 0; frame <= 6; ++frame) {
    modal.alpha = 0.01f + 0.99f * static_cast<float>(frame) / 6;
    p.painter.draw(root);
    check("the window fading in, frame " + std::to_string(frame), 1);
    EXPECT_TRUE(p.painter.damaged().empty()) << "the screen beneath put again, frame " << frame;
  }
  auto keypad = platform_test::Keypad_Panel::add_to(root, {0, 0, 320, 480});
  for (int frame = 0; frame <= 12; ++frame) {
    keypad.pose(static_cast<float>(frame) / 12, 400, false);
    p.painter.draw(root);
    check("the keypad rising, frame " + std::to_string(frame), 2);
    EXPECT_TRUE(p.painter.damaged().empty()) << frame;
    const auto& levels = p.painter.layers().levels;
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_TRUE(levels[0].over_damaged.empty()) << "the window drawn again beneath the keypad, frame " << frame;
    if (frame >= 9) {
      EXPECT_TRUE(levels[1].over_damaged.empty()) << "the keypad at rest drawn again, frame " << frame;
    }
  }
  field.text = "305";  // typed while the keypad is open: beneath its dim layer, above the window's shading
  p.painter.draw(root);
  check("the field typed into", 2);
  EXPECT_FALSE(p.painter.layers().levels[0].over_damaged.empty());
  root.release(keypad.panel);
  root.release(keypad.overlay);
  p.painter.draw(root);
  check("the keypad gone", 1);
  root.release(modal);
  p.painter.draw(root);
  check("the window gone", 0);
  EXPECT_FALSE(p.painter.damaged().empty());
}

// The keypad rising from below the screen over a modal window: its keys come into the frame a
// few at a time, so the number of items above each shading changes from frame to frame. Each
// level goes on from the frame before all the same (a level started afresh is cleared and drawn
// whole, and put whole by the backend): what came into it, moved or left is its damage, the
// window's level beneath is not drawn again, and the levels as the backend keeps them stay the
// painter's images exactly.
TEST_F(Render_Test, ItemsComingIntoALevelAreItsDamageNotAFreshStart) {
  p.painter.set_layers(true);
  Shown_Layers shown;
  p.painter.draw(root);
  shown.take(p.painter);
  add_modal_window(root);
  p.painter.draw(root);
  shown.take(p.painter);
  auto keypad = platform_test::Keypad_Panel::add_to(root, {0, 0, 320, 480});
  for (int frame = 0; frame <= 12; ++frame) {
    keypad.pose(static_cast<float>(frame) / 12, 700, false);
    p.painter.draw(root);
    shown.take(p.painter);
    const std::string what = "frame " + std::to_string(frame);
    const auto& layers = p.painter.layers();
    ASSERT_TRUE(layers.on) << what;
    ASSERT_EQ(layers.levels.size(), 2u) << what;
    EXPECT_FALSE(layers.levels[0].fresh) << what;
    EXPECT_TRUE(layers.levels[0].over_damaged.empty()) << "the window drawn again, " << what;
    EXPECT_EQ(layers.levels[1].fresh, frame == 0) << what;
    const Pixmap whole = whole_frame(root);
    EXPECT_LE(channel_distance(shown.composed(p.painter), whole), 2) << what;
    EXPECT_EQ(first_difference(p.painter.picture(), whole), "") << what;
    // The panel below the frame for five frames (nothing above the dim layer), coming into it a
    // few keys at a time in the next three (the keys at its foot still below), then at rest.
    EXPECT_EQ(!layers.levels[1].over_damaged.empty(), frame >= 5 && frame <= 8) << what;
  }
  root.release(keypad.panel);
  p.painter.draw(root);
  shown.take(p.painter);
  EXPECT_FALSE(p.painter.layers().levels[1].fresh) << "the panel gone at once";
  EXPECT_LE(channel_distance(shown.composed(p.painter), whole_frame(root)), 2);
}

// A level no longer shown (a fade over the whole frame above a modal window, ended) is cleared
// on the task runner, when the backend has the time, not by the level started there next (the
// keypad over the window, whose first frame would clear the whole frame's size): whether the
// clearing ran before or is waited for then, the keypad's level as the backend shows it is the
// painter's image exactly, and the frame composed from the layers is the whole frame.
TEST_F(Render_Test, ALevelNoLongerShownIsClearedWhenTheBackendHasTheTime) {
  for (const bool idle_between : {true, false}) {
    const std::string what = idle_between ? "cleared while idle" : "cleared when used again";
    Waited_Task_Runner tasks;
    Painting waited(320, 480, resources, images, tasks);
    tasks.run_pending();  // the painter's own start-up work
    waited.painter.set_layers(true);
    Group scene;
    build_scene(scene);
    Shown_Layers shown;
    const auto draw = [&](const std::string& step) {
      waited.painter.draw(scene);
      shown.take(waited.painter);
      EXPECT_LE(channel_distance(shown.composed(waited.painter), whole_frame(scene)), 2) << what << ", " << step;
    };
    draw("the screen");
    add_modal_window(scene);
    draw("the window");
    auto& fade = scene.add<Group>();
    auto& dim = fade.add<Rect>(320, 480);
    dim.fill = Fill::solid({0, 0, 0, 0.3f});
    auto& cover = fade.add<Rect>(320, 480);
    cover.fill = Fill::gradient({1, 0.5f, 0, 0.6f}, {0, 0.5f, 1, 0.9f});
    draw("a fade over the whole frame");
    ASSERT_EQ(waited.painter.layers().levels.size(), 2u) << what;
    const int pending = tasks.pending;
    scene.release(fade);
    draw("the fade ended");
    EXPECT_EQ(tasks.pending, pending + 1) << what << ": the fade's level is cleared on the task runner";
    if (idle_between) tasks.run_pending();
    auto keypad = platform_test::Keypad_Panel::add_to(scene, {0, 0, 320, 480});
    for (int frame = 0; frame <= 12; frame += 4) {
      keypad.pose(static_cast<float>(frame) / 12, 400, false);
      draw("the keypad rising, frame " + std::to_string(frame));
      ASSERT_EQ(waited.painter.layers().levels.size(), 2u) << what;
      EXPECT_EQ(tasks.pending, pending) << what << ": the clearing waited for before the level is used";
      EXPECT_EQ(first_difference(waited.painter.picture(), whole_frame(scene)), "") << what << ", frame " << frame;
    }
  }
}

// ---- images ---------------------------------------------------------------------------------

// Images are decoded on the task runner, each file once however many items show it, and the
// frame waits for them before it draws (this runner does the work only when it is waited for).
TEST_F(Render_Test, ImagesAreDecodedOnceOnTheTaskRunnerAndWaitedFor) {
  Waited_Task_Runner tasks;
  Painting waited(320, 480, resources, images, tasks);
  auto& again = root.add<Image>("Images/Logo.png", 40, 20);
  again.position = {10, 440};
  draw_and_check(waited, root, "first frame");
  EXPECT_EQ(images.decodes("Images/Logo.png"), 1);
  EXPECT_EQ(images.decodes("Images/Sheet.png"), 1);
  EXPECT_GE(tasks.started, 2);
  again.position.x += 5;
  draw_and_check(waited, root, "second frame");
  EXPECT_EQ(images.decodes("Images/Logo.png"), 1);
}

// The densest variant the screen's scale calls for is decoded, and only that one.
TEST_F(Render_Test, TheVariantOfTheScreensDensityIsDecoded) {
  struct Case {
    int width, height;
    const char* decoded;
    const char* not_decoded;
  };
  for (const Case& c : {Case{320, 480, "Images/Sheet.png", "Images/Sheet@2x.png"},
                        Case{640, 960, "Images/Sheet@2x.png", "Images/Sheet.png"}}) {
    Fake_Images decoder(resources);
    register_images(decoder);
    Painting painting(c.width, c.height, resources, decoder, inline_tasks);
    Group scene;
    auto& piece = scene.add<Image>("Images/Sheet.png", 30, 15);
    piece.source = Box{5, 0, 10, 10};
    draw_and_check(painting, scene, c.decoded);
    EXPECT_EQ(decoder.decodes(c.decoded), 1) << c.width;
    EXPECT_EQ(decoder.decodes(c.not_decoded), 0) << c.width;
  }
}

// Images that cannot be had are reported once and the frame is drawn without them; a file
// whose size the decoder cannot read from a header is decoded at once, where it is needed.
TEST_F(Render_Test, ImagesThatCannotBeHadAreReportedOnce) {
  struct Case {
    const char* what;
    std::function<void(Fake_Images&)> setup;
    std::vector<std::string> lines;
    int decodes;
  };
  const std::string dir = resources + "/Images/";
  const Case cases[] = {
      {"a missing file", [](Fake_Images&) {}, {"Image not found: " + dir + "Odd.png"}, 0},
      {"a file that cannot be decoded", [](Fake_Images& d) { d.add("Images/Odd.png", 8, 8, 4, false); },
       {"Image cannot be loaded: " + dir + "Odd.png (not an image)"}, 1},
      {"a file without a size in its header", [](Fake_Images& d) { d.add("Images/Odd.png", 8, 8, 4, true, false); }, {}, 1},
  };
  for (const Case& c : cases) {
    more_images = c.setup;
    Fake_Images decoder(resources);
    register_images(decoder);
    Capturing_Console console;
    Painting painting(320, 480, resources, decoder, inline_tasks, &console);
    auto& odd = root.add<Image>("Images/Odd.png", 40, 40);
    odd.position = {100, 100};
    draw_and_check(painting, root, c.what);
    odd.position.x += 1;
    painting.painter.draw(root);
    EXPECT_EQ(console.lines(), c.lines) << c.what;
    EXPECT_EQ(decoder.decodes("Images/Odd.png"), c.decodes) << c.what;
    root.release(odd);
    std::error_code ec;
    std::filesystem::remove(dir + "Odd.png", ec);
  }
}

// ---- sprite sheets --------------------------------------------------------------------------

// A sheet of 12-pixel pieces, four a row, at 1x and 2x; the tests draw pieces of it at 2x
// (640 x 960), where the pieces are 24 pixels of the @2x file.
class Sprite_Sheet_Test : public Render_Test {
 protected:
  Sprite_Sheet_Test() {
    more_images = [](Fake_Images& to) {
      to.add("Images/Pieces.png", 48, 48, 5);
      to.add("Images/Pieces@2x.png", 96, 96, 6);
    };
    more_images(images);
  }

  static Box piece(int n) { return {static_cast<float>((n - 1) % 4) * 12, static_cast<float>((n - 1) / 4) * 12, 12, 12}; }
  static Irect at_2x(int n) {
    const Box b = piece(n);
    return {static_cast<int>(b.x) * 2, static_cast<int>(b.y) * 2, 24, 24};
  }

  // Pieces side by side at the sizes widgets draw them: 1:1, stretched one way and both ways,
  // shrunk, at fractional places, faded and tinted: the samples at a piece's edges decide the
  // rims, so a piece read with its neighbours' pixels (or without its own) shows.
  static void add_pieces(Group& root, const std::vector<std::pair<int, Box>>& pieces) {
    float alpha = 1;
    for (const auto& [n, where] : pieces) {
      auto& image = root.add<Image>("Images/Pieces.png", where.w, where.h);
      image.position = {where.x, where.y};
      image.source = piece(n);
      image.alpha = alpha;
      alpha = alpha > 0.6f ? alpha - 0.15f : 1;
      if (n % 3 == 0) image.tint = {0.9f, 0.6f, 0.3f, 1};
    }
  }

  static std::size_t bytes_of(const std::vector<Irect>& rects) {
    std::size_t bytes = 0;
    for (const Irect& r : rects) bytes += static_cast<std::size_t>(r.area()) * 4;
    return bytes;
  }

  Painting two_x{640, 960, resources, images, inline_tasks};
};

// Each piece drawn from the parts kept gives the pixels it gives from the whole image, and
// of the sheet only the declared pieces were ever made, in one reading, never the whole.
TEST_F(Sprite_Sheet_Test, DeclaredPiecesAreReadAloneAndDrawAsFromTheWholeImage) {
  const std::vector<std::pair<int, Box>> drawn = {
      {1, {10, 10, 12, 12}},  {2, {22, 10, 60, 12}},    {3, {82, 10, 12, 12}},   {5, {10, 22, 12, 47.5f}},
      {6, {22, 22, 60, 47.5f}}, {7, {82, 22, 12, 47.5f}}, {9, {10.3f, 90.6f, 7, 5}}, {16, {100.25f, 90, 31, 9}}};
  const std::vector<int> declared = {1, 2, 3, 5, 6, 7, 9, 11, 16};  // 11 is declared, not drawn
  Stage stage(two_x.geometry, two_x.metrics);
  std::vector<Box> boxes;
  for (const int n : declared) boxes.push_back(piece(n));
  stage.image_pieces().declare("Images/Pieces.png", boxes);
  add_pieces(stage.root(), drawn);
  Group bare;  // the same pieces where nothing is declared: the whole image is kept
  add_pieces(bare, drawn);

  draw_and_check(two_x, stage.root(), "declared pieces");
  EXPECT_EQ(first_difference(two_x.frame, whole_frame(bare, 640, 960)), "");
  const std::string sheet = "Images/Pieces@2x.png";
  EXPECT_EQ(images.decodes(sheet), 0);
  EXPECT_EQ(images.part_reads(sheet), 1);
  std::vector<Irect> expected;
  for (const int n : declared) expected.push_back(at_2x(n));
  EXPECT_EQ(images.parts_read(sheet), expected);
  EXPECT_EQ(images.bytes_made(sheet), bytes_of(expected));
  EXPECT_LT(images.bytes_made(sheet), std::size_t{96 * 96 * 4} * 3 / 4);

  // Moved and faded, the pieces are drawn from what is kept: nothing is read again.
  for (const auto& child : stage.root().children()) child->position.x += 0.5f, child->alpha *= 0.9f;
  draw_and_check(two_x, stage.root(), "moved");
  EXPECT_EQ(images.part_reads(sheet), 1);
}

// A rectangle never declared (a gallery's, one across two pieces) is read where a frame first
// shows it, with every declared piece not kept yet, and drawn right; once kept, it is not
// read again.
TEST_F(Sprite_Sheet_Test, ARectangleNeverDeclaredIsReadWhereFirstShownAndDrawsRight) {
  Stage stage(two_x.geometry, two_x.metrics);
  stage.image_pieces().declare("Images/Pieces.png", {piece(1), piece(2)});
  add_pieces(stage.root(), {{1, {10, 10, 30, 30}}});
  draw_and_check(two_x, stage.root(), "a declared piece");
  const std::string sheet = "Images/Pieces@2x.png";
  EXPECT_EQ(images.parts_read(sheet), (std::vector<Irect>{at_2x(1), at_2x(2)}));

  stage.image_pieces().declare("Images/Pieces.png", {piece(4)});  // after the sheet was read
  add_pieces(stage.root(), {{14, {50, 10, 30, 30}}});
  auto& across = stage.root().add<Image>("Images/Pieces.png", 40, 20);
  across.position = {90, 10};
  across.source = Box{6, 30, 18, 9};  // the lower half of piece 9 and the left half of piece 10
  Group bare;
  add_pieces(bare, {{1, {10, 10, 30, 30}}});
  add_pieces(bare, {{14, {50, 10, 30, 30}}});
  auto& bare_across = bare.add<Image>("Images/Pieces.png", 40, 20);
  bare_across.position = across.position;
  bare_across.source = across.source;

  draw_and_check(two_x, stage.root(), "undeclared rectangles");
  EXPECT_EQ(first_difference(two_x.frame, whole_frame(bare, 640, 960)), "");
  EXPECT_EQ(images.decodes(sheet), 0);
  EXPECT_EQ(images.part_reads(sheet), 2);
  EXPECT_EQ(images.parts_read(sheet), (std::vector<Irect>{at_2x(1), at_2x(2), at_2x(14), at_2x(4), Irect{12, 60, 36, 18}}));
  across.position.y += 1;
  draw_and_check(two_x, stage.root(), "moved");
  EXPECT_EQ(images.part_reads(sheet), 2);
}

// A whole image drawn scaled is drawn from the painter's kept scaled piece once there is
// one; its own pixels are then let go of and read again when a frame needs them (a new
// size), and frames stay right throughout.
TEST_F(Render_Test, AnImageDrawnFromItsKeptScaledPieceIsLetGoOfAndReadAgainWhenNeeded) {
  Group scene;
  auto& logo = scene.add<Image>("Images/Logo.png", 90, 45);
  logo.position = {20, 30};
  for (int frame = 1; frame <= 4; ++frame) {
    logo.position.x += 1;  // moved each frame: the piece is drawn every frame
    draw_and_check(p, scene, "frame " + std::to_string(frame));
  }
  EXPECT_EQ(images.decodes("Images/Logo.png"), 1);
  const std::size_t once = images.bytes_made("Images/Logo.png");
  logo.width = 100;  // a new size: the image's own pixels are needed again
  draw_and_check(p, scene, "resized");
  EXPECT_EQ(images.decodes("Images/Logo.png"), 2);
  scene.release(logo);
  draw_and_check(p, scene, "gone");
  auto& back = scene.add<Image>("Images/Logo.png", 100, 45);
  back.position = {30, 30};
  draw_and_check(p, scene, "back");
  EXPECT_LE(images.bytes_made("Images/Logo.png"), 3 * once);

  // Drawn also at its own size (from its own pixels) after the scaled one, it is kept.
  auto& plain = scene.add<Image>("Images/Logo.png", 64, 32);
  plain.position = {40, 200};
  const int reads = images.decodes("Images/Logo.png");
  for (int frame = 1; frame <= 4; ++frame) {
    back.position.x += 1, plain.position.x += 1;
    draw_and_check(p, scene, "with one at its own size, frame " + std::to_string(frame));
  }
  EXPECT_LE(images.decodes("Images/Logo.png"), reads + 1);
}

// ---- texts ----------------------------------------------------------------------------------

// Texts just below the screen (a panel about to slide up) are rendered ahead, at most four a
// frame, so that the frame that brings them in renders none; one far below is never rendered.
TEST_F(Render_Test, TextsNearTheScreenAreRenderedAheadAFewAFrame) {
  p.painter.draw(root);
  auto& panel = root.add<Group>();
  panel.position = {0, 510};
  for (int i = 0; i < 10; ++i) {
    auto& label = panel.add<Text>("Key " + std::to_string(i), Text_Style{"", 22});
    label.position = {10 + static_cast<float>(i % 5) * 60, static_cast<float>(i / 5) * 30};
  }
  auto& far = panel.add<Text>("Far below", Text_Style{"", 22});
  far.position = {10, 2000};
  int ahead = 0;
  for (int frame = 0; frame < 8; ++frame) {
    panel.position.x += 1;
    p.painter.draw(root);
    EXPECT_LE(p.painter.stats().texts_rendered, 4) << frame;
    ahead += p.painter.stats().texts_rendered;
  }
  EXPECT_EQ(ahead, 10);
  panel.position.y = 100;
  draw_and_check(p, root, "the panel on screen");
  EXPECT_EQ(p.painter.stats().texts_rendered, 0);
  for (const auto& t : p.text.rendered) EXPECT_NE(t, "Far below");
}

// Measuring goes through the rasteriser at the device's pixel size; widths are kept.
TEST_F(Render_Test, DeviceMetricsMeasureAtTheDevicePixelSize) {
  Fake_Text text;
  Device_Metrics metrics(text, 2.0f);
  EXPECT_EQ(metrics.pixel_size(15.3f), 31);
  EXPECT_FLOAT_EQ(metrics.text_width("", 15, "Año 30"), 6 * 15 / 2.0f);  // 6 code points, 15 px each at 30 px
  EXPECT_FLOAT_EQ(metrics.line_height("", 16), (32 + 8) / 2.0f);
}

}  // namespace
