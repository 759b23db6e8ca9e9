// Text boxes, input fields and the scroll view.
#include "widget_fixture.hpp"

using namespace widgets_test;
using platform::Point;

// Builds text boxes, input fields and a scroll view through the fixture's toolkit, then reads back
// what they show: their lines, the nodes in their groups and the result of platform::layout_text.
// Text goes in as a caption, either in the options or later by name through set_caption. Expected
// widths and line counts hold for the fixture's fake metrics, the same object the stage was given.
// The touch tests send a finger through the stage, so the order of nodes in the scene decides who
// receives each touch.
class Text_Test : public Widget_Test {
 protected:
  // Size, padding and border keep the defaults of the options, so a test sets just the values it
  // measures.
  widgets::Text_Box_Options text_box(const std::string& name, const std::string& text) {
    widgets::Text_Box_Options o;
    o.name = name;
    o.theme = "Torvane_Theme";
    o.caption = text;
    return o;
  }
};

// The bar ends a line, so the two bars in a row close the first line and then an empty one: three
// entries, the middle one "".
TEST_F(Text_Test, LineMarkupStartsLinesAndADoubleBarLeavesAnEmptyOne) {
  auto o = text_box("Contact_Text", "Torvane Corporation||Version: 1.6.5");
  o.width = 300;
  widgets::Text_Box* t = toolkit->create<widgets::Text_Box>(o);
  EXPECT_EQ(t->shown_lines(), (std::vector<std::string>{"Torvane Corporation", "", "Version: 1.6.5"}));
  // As tall as its text when no height is given.
  EXPECT_FLOAT_EQ(t->frame().h, 3 * 16 * 1.25f);
}

TEST_F(Text_Test, ScrollingTextLayoutCutsAfterTheLastLineThatFitsTheHeight) {
  // Lines 8 in, wrapped within width − 16, from 2 below the top, 16 apart, in a box 1000 tall.
  std::string text;
  for (int i = 1; i <= 70; ++i) {
    // The bar goes before each line but the first, so the text does not end with one.
    if (i > 1) text += '|';
    text += "Line ";
    text += std::to_string(i);
  }
  auto o = text_box("Help_Text", text);
  o.width = 275;
  o.height = 1000;
  o.padding_left = 8;
  o.padding_right = 8;
  o.padding_top = 2;
  o.line_height = 16;
  widgets::Text_Box* t = toolkit->create<widgets::Text_Box>(o);
  const auto lines = t->shown_lines();
  ASSERT_EQ(lines.size(), 62u);
  EXPECT_EQ(lines.back(), "Line 62");
  const auto laid = platform::layout_text(metrics, t->text_node());
  EXPECT_FLOAT_EQ(laid[0].x, 8);
  EXPECT_FLOAT_EQ(laid[0].y, 2);
  EXPECT_FLOAT_EQ(laid[1].y, 18);

  // A long line wraps within the width less 16.
  std::string words;
  // Twenty times five characters make a text of 100 characters without a bar, so only wrapping can
  // break it.
  for (int i = 0; i < 20; ++i) words += "word ";
  toolkit->set_caption("Help_Text", words);
  // The node is asked for and laid out again, because `laid` above still describes the old
  // caption.
  for (const auto& line : platform::layout_text(metrics, t->text_node())) EXPECT_LE(line.width, 275 - 16);
  EXPECT_GT(t->shown_lines().size(), 1u);
  // The first line must start with the word itself, not with a blank or an empty line from the
  // wrapping.
  EXPECT_EQ(t->shown_lines()[0].rfind("word", 0), 0u);
}

TEST_F(Text_Test, InsetBorderHasTheDarkOutlineOneUnitUpAndLeftOfTheLightOne) {
  auto o = text_box("Input_Help_Text", "Enter the current");
  o.width = 200;
  o.height = 100;
  o.border = widgets::Border_Options{};
  widgets::Text_Box* t = toolkit->create<widgets::Text_Box>(o);
  std::vector<const platform::Rect*> rects;
  // A std::function, because the lambda has to call itself. It visits a node before its children
  // and the children in their order, so `rects` runs from back to front.
  std::function<void(const platform::Node&)> walk = [&](const platform::Node& n) {
    if (const auto* r = dynamic_cast<const platform::Rect*>(&n)) rects.push_back(r);
    if (const auto* g = dynamic_cast<const platform::Group*>(&n)) {
      for (const auto& c : g->children()) walk(*c);
    }
  };
  walk(t->group());
  // The count is asserted before the indexing below; a missing outline stops the test here.
  ASSERT_EQ(rects.size(), 2u);
  const platform::Rect& dark = *rects[0];
  const platform::Rect& light = *rects[1];
  EXPECT_EQ(dark.stroke.r, 0);
  EXPECT_EQ(light.stroke.r, 1);
  EXPECT_FLOAT_EQ(dark.position.x, light.position.x - 1);
  EXPECT_FLOAT_EQ(dark.position.y, light.position.y - 1);
  EXPECT_EQ(dark.corner_radius, 5);
  EXPECT_EQ(dark.stroke_width, 1);
  EXPECT_GT(light.fill.top.r, 0.9f);
  EXPECT_LT(light.fill.top.r, 1.0f);
  // The dark rectangle is an outline only; the off-white fill belongs to the light one.
  EXPECT_EQ(dark.fill.kind, platform::Fill::Kind::none);
}

TEST_F(Text_Test, InputFieldKeepsTheTouchThatOpensSomethingOverIt) {
  std::vector<std::string> log;
  widgets::Input_Field_Options o;
  o.name = "Input_Widget";
  o.theme = "Torvane_Theme";
  o.x = "center";
  o.y = 100;
  o.width = 200;
  o.font_size = 20;
  o.on_touch_began = [&](widgets::Input_Field& f, const platform::Touch_Event&) {
    log.push_back("opened with " + f.text());
    // What the handler opens covers the field; the lift must not reach it.
    auto& layer = stage.root().add<platform::Rect>(320, 480);
    layer.on_touch = [&](platform::Node&, const platform::Touch_Event&) {
      log.push_back("layer");
      return true;
    };
  };
  widgets::Input_Field* field = toolkit->create<widgets::Input_Field>(o);
  field->set_text("30");
  tap(centre_of("Input_Widget"));
  // One entry means that the lift of the same tap went to the field and not to the new layer.
  EXPECT_EQ(log, (std::vector<std::string>{"opened with 30"}));
  // This point is above the field, which starts at y 100. It shows that the layer does take
  // touches, so its absence from the log before means something.
  tap({10, 10});
  EXPECT_EQ(log.back(), "layer");
}

TEST_F(Text_Test, InputFieldShowsItsTextFromTheLeftMarginAndCutsItWithAnEllipsis) {
  widgets::Input_Field_Options o;
  o.name = "Input_Box";
  o.theme = "Torvane_Theme";
  o.width = 225;
  o.font_size = 20;
  widgets::Input_Field* f = toolkit->create<widgets::Input_Field>(o);
  EXPECT_EQ(f->frame().h, 40);
  toolkit->set_caption("Input_Box", "305.2");
  EXPECT_EQ(f->shown_text(), "305.2");
  const platform::Text* t = platform::find_topmost_text(stage.root(), "305.2");
  ASSERT_NE(t, nullptr);
  // The 12 is the theme's InputMarginX.
  EXPECT_FLOAT_EQ(t->position.x, 12);
  toolkit->set_caption("Input_Box", std::string(40, '7'));
  const std::string shown = f->shown_text();
  EXPECT_EQ(shown.substr(0, 5), "77777");
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // The cut affects only what is shown; the field still holds all 40 digits.
  EXPECT_EQ(f->text(), std::string(40, '7'));
}

TEST_F(Text_Test, ScrollViewDragsVerticallyWithinTheContentAndClipsIt) {
  widgets::Scroll_View_Options o;
  o.name = "Help_Scroll_View";
  o.theme = "Torvane_Theme";
  o.x = 26;
  o.y = 41;
  o.width = 320;
  o.height = 200;
  o.scroll_width = 1000;
  o.scroll_height = 500;
  widgets::Scroll_View* view = toolkit->create<widgets::Scroll_View>(o);
  ASSERT_TRUE(view->group().clip.has_value());
  EXPECT_EQ(view->group().clip->h, 200);
  // 500 − 200: the scroll height less the visible height.
  EXPECT_FLOAT_EQ(view->max_scroll(), 300);  // the extent, while the content is shorter

  press({100, 200});
  move({130, 120});  // up by 80: horizontal movement is ignored
  EXPECT_FLOAT_EQ(view->scroll_y(), 80);
  EXPECT_FLOAT_EQ(view->content().position.x, 0);
  EXPECT_FLOAT_EQ(view->content().position.y, -80);
  // The finger is now 300 below where it was pressed, which would give −300; the scroll position
  // stops at 0.
  move({100, 500});
  release({100, 500});
  EXPECT_FLOAT_EQ(view->scroll_y(), 0);

  // Content taller than the extent can be scrolled to its end.
  std::string text;
  for (int i = 1; i <= 50; ++i) text += i > 1 ? "|Line" : "Line";
  widgets::Text_Box_Options t;
  t.name = "Help_Text";
  t.theme = "Torvane_Theme";
  // The parent is the view's content group, so the text moves with it and counts towards the
  // scroll range.
  t.parent = view->content();
  t.caption = text;
  t.width = 275;
  t.height = 1000;
  t.padding_top = 2;
  t.line_height = 16;
  toolkit->create<widgets::Text_Box>(t);
  // The range follows the laid-out text, 802 − 200 = 602. The box's own height of 1000 would have
  // given 800.
  EXPECT_FLOAT_EQ(view->max_scroll(), 2 + 50 * 16 - 200);
  view->scroll_to(5000);
  EXPECT_FLOAT_EQ(view->scroll_y(), 2 + 50 * 16 - 200);
}
