// The list widget drawn headless by the SDL backend with the theme's real sheets and font:
// title row, rows with icons, the back button, and the rows cut at the list's edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Torvane_Theme.hpp"
#include "platform/recording_services.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/stage.hpp"
#include "widgets/list.hpp"
#include "widgets/toolkit.hpp"

#ifndef AMPACITY_RESOURCE_DIR
#error "AMPACITY_RESOURCE_DIR must name the built resource folder"
#endif
#ifndef LIST_RENDER_OUT_DIR
#error "LIST_RENDER_OUT_DIR must name a folder for the frames"
#endif

namespace {

struct Rgb {
  int r, g, b;
};

Rgb rgb(std::uint32_t p) {
  return {static_cast<int>((p >> 24) & 0xFF), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF)};
}
bool near_white(Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; }
// The list title row's blue-grey.
bool title_blue(Rgb c) { return c.b > c.r + 20 && c.r < 120; }

class List_Render_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::sdl::Backend_Options o;
    o.screen_width = 640;  // 2 px per unit
    o.screen_height = 960;
    o.headless = true;
    o.resources_dir = AMPACITY_RESOURCE_DIR;
    o.console = &console;
    std::string error;
    backend = platform::sdl::Sdl_Backend::create(o, &error);
    ASSERT_TRUE(backend) << error;
    stage = std::make_unique<platform::Stage>(backend->geometry(), backend->metrics());
    auto& backdrop = stage->root().add<platform::Rect>(320, 480);
    backdrop.fill = platform::Fill::solid({1, 1, 1, 1});
    toolkit = std::make_unique<widgets::Toolkit>(*stage, console);
    Register_Torvane_Theme(*toolkit);
    ASSERT_TRUE(toolkit->load_theme("Torvane_Theme", "Torvane_Theme/"));
  }
  void TearDown() override {
    toolkit.reset();
    stage.reset();
    backend.reset();
  }

  // The pixel at content point (x, y) of the last frame.
  Rgb at(float x, float y) const { return rgb(backend->frame_pixel(static_cast<int>(x * 2), static_cast<int>(y * 2))); }

  platform::Capturing_Console console;
  std::unique_ptr<platform::sdl::Sdl_Backend> backend;
  std::unique_ptr<platform::Stage> stage;
  std::unique_ptr<widgets::Toolkit> toolkit;
};

TEST_F(List_Render_Test, MainMenuLikeListDrawsTitleRowsIconsAndBackButton) {
  auto main = std::make_shared<widgets::List_Record>();
  main->Name = "Main";
  main->items = {{"Conductor Ampacity", 20, 0, {}},
                 {"More Electrical Apps", 20, 0, {}},
                 {"Contact Us", 37, 0, {}},
                 {"Regional/Language Settings", 11, 61, {}}};
  auto apps = std::make_shared<widgets::List_Record>();
  apps->Name = "More_Applications";
  apps->parentList = main;
  for (int i = 1; i <= 7; ++i) apps->items.push_back({"Calculator App " + std::to_string(i), 20, 28, {}});

  widgets::List_Options o;
  o.name = "Main_Menu_List_Widget";
  o.theme = "Torvane_Theme";
  o.x = "center";
  o.y = 240;
  o.width = "95%";
  o.height = "50%";
  o.caption = "Main Menu";
  o.list = main;
  o.font_size = 16;
  widgets::List* list = toolkit->create<widgets::List>(std::move(o));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(backend->write_png(*stage, LIST_RENDER_OUT_DIR "/list_main.png"));

  // Title row: blue-grey at its middle left, away from the caption.
  EXPECT_TRUE(title_blue(at(30, 260)));
  // Row 1's left icon (icon 20 at units 16..44 of the list, row 280..330) is drawn.
  bool icon_ink = false;
  for (float x = 17; x < 43; x += 1) icon_ink = icon_ink || !near_white(at(8 + x, 305));
  EXPECT_TRUE(icon_ink);
  // The rows' background is clear: white between caption and right end.
  EXPECT_TRUE(near_white(at(290, 305)));
  // Caption ink lies in row 1 right of the icon.
  bool caption_ink = false;
  for (float x = 60; x < 200; x += 0.5f) caption_ink = caption_ink || !near_white(at(x, 303));
  EXPECT_TRUE(caption_ink);
  // No back button over the main list: the left corner of the title row is plain title colour.
  const Rgb corner = at(8 + 20, 260);
  EXPECT_TRUE(title_blue(corner));

  // Halfway out to the left: row 1 reaches from the list's left edge leftwards, and what lies
  // beyond the edge is cut away.
  list->set_list(apps, "left");
  stage->advance(125);
  ASSERT_TRUE(backend->write_png(*stage, LIST_RENDER_OUT_DIR "/list_sliding.png"));
  bool ink_outside = false;
  bool ink_inside = false;
  for (float y = 290; y < 320; y += 0.5f) {
    for (float x = 0; x < 7.5f; x += 0.5f) ink_outside = ink_outside || !near_white(at(x, y));
    for (float x = 10; x < 80; x += 0.5f) ink_inside = ink_inside || !near_white(at(x, y));
  }
  EXPECT_FALSE(ink_outside);
  EXPECT_TRUE(ink_inside);
  stage->advance(375);
  list->scroll_to(list->max_scroll());
  ASSERT_TRUE(backend->write_png(*stage, LIST_RENDER_OUT_DIR "/list_apps_scrolled.png"));
  ASSERT_TRUE(list->back_button_shown());
  // The back button's pale face differs from the title colour at its left corner.
  const Rgb button = at(8 + 12, 260);
  EXPECT_FALSE(title_blue(button) && button.r == corner.r && button.g == corner.g && button.b == corner.b);
  // Scrolled to the end: rows scrolled up under the title row are cut away there, and the
  // title row still shows its own colour.
  EXPECT_TRUE(title_blue(at(250, 262)));
  EXPECT_TRUE(console.lines().empty()) << console.lines().front();
}

}  // namespace
