// Windows: modal shading, close box, tap-to-front, destruction with the widgets inside.
#include "widget_fixture.hpp"

using namespace widgets_test;
using platform::Point;

// Creates windows on a stage and follows them through time, touches and destruction. A modal
// window brings a shading rectangle, a sibling directly behind its group, which must take outside
// touches and disappear with the window. Tests move the clock with stage.advance, both to follow
// the fade and to let removed nodes leave the scene before counting children. Most points are
// worked out from the fixture's window, 280 × 300 at (20, 40).
class Window_Test : public Widget_Test {};

TEST_F(Window_Test, ModalShadingFadesInOverExactly750ms) {
  widgets::Window* w = toolkit->create<widgets::Window>(window("List_Window", true));
  platform::Rect* shade = w->shading();
  ASSERT_NE(shade, nullptr);
  EXPECT_FLOAT_EQ(shade->alpha, 0);
  stage.advance(375);
  // Halfway through the 750 ms the alpha is half of its final 0.5, so the fade is linear.
  EXPECT_NEAR(shade->alpha, 0.25f, 1e-4);
  stage.advance(375);
  EXPECT_NEAR(shade->alpha, 0.5f, 1e-6);
  // Well past the end, the alpha must neither rise further nor start again.
  stage.advance(500);
  EXPECT_NEAR(shade->alpha, 0.5f, 1e-6);
  // The fill itself is opaque black; the dimming comes from the node's alpha alone.
  EXPECT_EQ(shade->fill.top.r, 0);
  EXPECT_EQ(shade->fill.top.a, 1);
}

TEST_F(Window_Test, ModalShadingSwallowsEveryTouchOutsideTheWindowFromTheStart) {
  int below = 0;
  auto o = button("Button_Below");
  o.x = 0;
  // The window ends at y 340, so the button lies wholly outside it and only the shading can keep
  // touches away.
  o.y = 400;
  o.on_release = [&](widgets::Button_Event&) { ++below; };
  toolkit->create<widgets::Button>(o);
  auto& plain = stage.root().add<platform::Rect>(320, 30);
  int plain_touches = 0;
  // The count is above 0 after the increment, so the handler returns true and would claim any
  // touch that reached it.
  plain.on_touch = [&](platform::Node&, const platform::Touch_Event&) { return ++plain_touches > 0; };

  toolkit->create<widgets::Window>(window("Help_Window", true));  // (20, 40) 280 × 300
  const Point on_button = centre_of("Button_Below");
  // No time has passed yet and the shading is still fully transparent, but each phase must already
  // be taken.
  for (auto phase : {platform::Touch_Phase::began, platform::Touch_Phase::moved, platform::Touch_Phase::ended}) {
    EXPECT_TRUE(touch(phase, on_button));
  }
  // Lands on the plain strip, which covers the top 30 units.
  tap({5, 10});
  // Past the end of the fade, to try the same button again under the finished shading.
  stage.advance(800);
  tap(on_button);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(plain_touches, 0);
  // The button must not be left in its pressed state by a touch that began on it.
  EXPECT_FALSE(toolkit->find_as<widgets::Button>("Button_Below")->pressed());
}

TEST_F(Window_Test, ShadingCoversTheWholeVisibleAreaInFrontOfEverythingButBehindTheWindow) {
  // A 9:16 screen: the visible area is taller than the content area.
  platform::Stage tall(platform::Content_Geometry::letterbox(1080, 1920), metrics);
  // The fixture's toolkit belongs to another stage, so this one registers and loads the theme for
  // itself. It is declared after the stage and is therefore destroyed before it.
  widgets::Toolkit kit(tall, console);
  Register_Torvane_Theme(kit);
  kit.load_theme("Torvane_Theme", "Torvane_Theme/");
  auto& earlier = tall.root().add<platform::Group>();
  earlier.add<platform::Rect>(10, 10);
  auto o = window("Input_Window", true);
  widgets::Window* w = kit.create<widgets::Window>(o);
  const platform::Box shade = w->shading()->content_bounds();
  const platform::Box& vis = tall.visible();
  EXPECT_FLOAT_EQ(shade.x, vis.x);
  EXPECT_FLOAT_EQ(shade.y, vis.y);
  EXPECT_FLOAT_EQ(shade.w, vis.w);
  EXPECT_FLOAT_EQ(shade.h, vis.h);
  // 320 units of width at 9:16 make about 569 of height against 480 of content, so the visible
  // area starts above 0. Without this check the comparisons above could pass on a screen with no
  // extra height.
  EXPECT_LT(vis.y, 0);
  // Children are listed from back to front: the earlier group, the shading, then the window.
  const auto& order = tall.root().children();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].get(), &earlier);
  EXPECT_EQ(order[1].get(), w->shading());
  EXPECT_EQ(order[2].get(), &w->group());

  // A button in the modal window still works.
  int pressed = 0;
  auto b = button("Button_OK");
  b.parent = "Input_Window";
  b.on_release = [&](widgets::Button_Event&) { ++pressed; };
  kit.create<widgets::Button>(b);
  const platform::Point at = kit.find("Button_OK")->group().local_to_content({5, 5});
  // A finger of its own, because the fixture's sends its touches to the other stage.
  test_support::Finger(tall).tap(at);
  EXPECT_EQ(pressed, 1);
}

TEST_F(Window_Test, DestroyingAWindowDestroysItsWidgetsAndFreesTheirNames) {
  auto& dialog_group = stage.root().add<platform::Group>();
  auto o = window("Input_Window", true);
  // The window lies in a group, not in the root, so its shading has to be removed from that group
  // as well.
  o.parent = dialog_group;
  toolkit->create<widgets::Window>(o);
  for (const char* name : {"Button_OK", "Button_Cancel"}) {
    auto b = button(name);
    // The widgets name the window as their parent; this tie is what makes them go with it.
    b.parent = "Input_Window";
    ASSERT_NE(toolkit->create<widgets::Button>(b), nullptr);
  }
  widgets::Text_Box_Options t;
  t.name = "Input_Help_Text";
  t.theme = "Torvane_Theme";
  t.parent = "Input_Window";
  t.caption = "Help";
  ASSERT_NE(toolkit->create<widgets::Text_Box>(t), nullptr);
  widgets::Input_Field_Options f;
  f.name = "Input_Widget";
  f.theme = "Torvane_Theme";
  f.parent = "Input_Window";
  ASSERT_NE(toolkit->create<widgets::Input_Field>(f), nullptr);
  auto outside = button("Button_Outside");
  // Shares the group with the window but does not belong to it, so it must survive.
  outside.parent = dialog_group;
  toolkit->create<widgets::Button>(outside);

  EXPECT_TRUE(toolkit->destroy("Input_Window"));
  for (const char* name : {"Input_Window", "Button_OK", "Button_Cancel", "Input_Help_Text", "Input_Widget"}) {
    EXPECT_EQ(toolkit->find(name), nullptr) << name;
  }
  EXPECT_NE(toolkit->find("Button_Outside"), nullptr);
  // The names are checked before this step and the nodes after it, since the scene is cleared only
  // as the stage moves on.
  stage.advance(20);
  // Only the outside button is left in the dialog's group, and the shading is gone too.
  ASSERT_EQ(dialog_group.children().size(), 1u);
  EXPECT_EQ(dialog_group.children()[0]->name, "Button_Outside");
  // The same dialog can be built again.
  EXPECT_NE(toolkit->create<widgets::Window>(o), nullptr);
  auto again = button("Button_OK");
  again.parent = "Input_Window";
  EXPECT_NE(toolkit->create<widgets::Button>(again), nullptr);
}

TEST_F(Window_Test, CloseBoxCallsTheHandlerOnlyForAReleaseInsideIt) {
  int closes = 0;
  auto o = window("Results_Window", true);
  o.close_button = true;
  o.on_close = [&](widgets::Window& w) {
    ++closes;
    w.destroy();  // destroying the window inside its own handler is safe
  };
  toolkit->create<widgets::Window>(o);
  // Works out to (280, 60), the middle of the 40 × 40 box at the right end of the title bar.
  const Point close{20 + 280 - 20, 40 + 20};  // the close box: the title bar's right 40 units

  press(close);
  // The press starts in the box but the finger leaves it before the lift, which cancels the close.
  move({close.x - 100, close.y + 100});
  release({close.x - 100, close.y + 100});
  EXPECT_EQ(closes, 0);

  press(close);
  release(close);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(toolkit->find("Results_Window"), nullptr);
  stage.advance(20);
  // An empty root means that the shading went together with the window.
  EXPECT_TRUE(stage.root().children().empty());
}

TEST_F(Window_Test, TapToFrontRaisesOnlyWhenOn) {
  auto a = window("Window_A");
  // Has to be switched off here; Window_B below leaves the option alone and is raised.
  a.tap_to_front = false;
  toolkit->create<widgets::Window>(a);
  auto& text_above = stage.root().add<platform::Rect>(10, 10);
  // Inside the window but away from the small rectangle at the corner, so the window receives the
  // tap.
  tap({100, 200});
  EXPECT_EQ(stage.root().children().back().get(), &text_above);

  toolkit->create<widgets::Window>(window("Window_B"));
  auto& above_b = stage.root().add<platform::Rect>(10, 10);
  (void)above_b;
  // Window_B lies over Window_A at the same place and gets the tap. It has to pass the rectangle
  // added after it.
  tap({100, 200});
  EXPECT_EQ(stage.root().children().back()->name, "Window_B");
}

TEST_F(Window_Test, CaptionHasItsShadowCopyOneUnitRightAndDown) {
  auto o = window("Help_Window");
  o.caption = "Help";
  o.icon = 43;
  widgets::Window* w = toolkit->create<widgets::Window>(o);
  std::vector<const platform::Text*> copies;
  std::function<void(const platform::Node&)> walk = [&](const platform::Node& n) {
    // Filters by the caption, so other text nodes in the window do not disturb the count.
    if (const auto* t = dynamic_cast<const platform::Text*>(&n); t && t->text == "Help") copies.push_back(t);
    if (const auto* g = dynamic_cast<const platform::Group*>(&n)) {
      for (const auto& c : g->children()) walk(*c);
    }
  };
  walk(w->group());
  ASSERT_EQ(copies.size(), 2u);
  const widgets::Theme& t = w->theme();
  // The shadow comes first in the group and so is drawn behind the caption; it uses
  // WindowCaptionColor2.
  EXPECT_FLOAT_EQ(copies[0]->position.x, copies[1]->position.x + 1);
  EXPECT_FLOAT_EQ(copies[0]->position.y, copies[1]->position.y + 1);
  EXPECT_FLOAT_EQ(copies[0]->style.color.top.r, t.WindowCaptionColor2.r);
  EXPECT_FLOAT_EQ(copies[1]->style.color.top.r, t.WindowCaptionColor1.r);
  EXPECT_EQ(copies[1]->style.size, 18);
  // The window is addressed by its name here, not by its caption, which is a different text.
  toolkit->set_caption("Help_Window", "Ayuda");
  EXPECT_NE(platform::find_topmost_text(stage.root(), "Ayuda"), nullptr);
}
