// The list widget driven through simulated touches on a real stage with fixed text metrics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Torvane_Theme.hpp"
#include "platform/recording_services.hpp"
#include "platform/stage.hpp"
#include "platform/tree_dump.hpp"
#include "support/fake_text_metrics.hpp"
#include "support/touches.hpp"
#include "widgets/list.hpp"
#include "widgets/toolkit.hpp"
#include "widgets/window.hpp"

namespace {

using platform::Point;
using platform::Touch_Event;
using platform::Touch_Phase;
using widgets::List;
using widgets::List_Event;
using widgets::List_Item;
using widgets::List_Ptr;
using widgets::List_Record;

List_Ptr make_list(const std::string& name, int count, const std::string& prefix = "Item ", int icon_l = 20,
                   int icon_r = 0) {
  auto list = std::make_shared<List_Record>();
  list->Name = name;
  for (int i = 1; i <= count; ++i) list->items.push_back({prefix + std::to_string(i), icon_l, icon_r, {}});
  return list;
}

Point centre(const platform::Box& b) { return {b.x + b.w / 2, b.y + b.h / 2}; }

// What the handlers saw: which handler, the item's address and caption, the index, the list.
struct Call {
  std::string handler;
  const List_Item* item;
  std::string caption;
  int index;
  List_Ptr list;
  std::string name;
  double at_ms;
};

class List_Test : public ::testing::Test {
 protected:
  List_Test() : stage(platform::Content_Geometry::letterbox(320, 480), metrics), toolkit(stage, console) {
    Register_Torvane_Theme(toolkit);
    toolkit.load_theme("Torvane_Theme", "Torvane_Theme/");
  }

  // A handler that records its calls under `label`.
  widgets::List_Handler recorder(const std::string& label) {
    return [this, label](List_Event& e) {
      calls.push_back({label, &e.Item, e.Item.caption, e.selectedIndex, e.List, e.name, stage.clock().now_ms()});
    };
  }

  // The main menu's placement: 95 % × 50 % of the content area, centred, bottom on the bottom.
  widgets::List_Options options(List_Ptr list, const std::string& caption = "Main Menu") {
    widgets::List_Options o;
    o.name = "Test_List";
    o.theme = "Torvane_Theme";
    o.x = "center";
    o.y = 240;
    o.width = "95%";
    o.height = "50%";
    o.caption = caption;
    o.list = std::move(list);
    o.item_height = 50;
    o.font_size = 16;
    return o;
  }

  List* make(widgets::List_Options o, bool all_handlers = true) {
    if (all_handlers) {
      o.on_select = recorder("select");
      o.on_icon_press = recorder("icon");
      o.on_icon_press_r = recorder("icon_r");
    }
    return toolkit.create<List>(std::move(o));
  }

  void press(Point p) { finger.press(p); }
  void move(Point p) { finger.move(p); }
  void release(Point p) { finger.release(p); }
  void tap(Point p) { finger.tap(p); }
  // A press at `from`, 20 even moves, and the release at `to`.
  void drag(Point from, Point to) { finger.drag(from, to); }

  std::vector<std::string> captions(const List& list) {
    std::vector<std::string> out;
    const nlohmann::json described = list.describe();
    for (const auto& row : described["list"]["rows"]) out.push_back(row["caption"].get<std::string>());
    return out;
  }
  // How far the rows are moved sideways from the list's left edge.
  float slide_offset(const List& list) {
    return list.row_bounds(1)->x - list.group().local_to_content({0, 0}).x;
  }

  test_support::Fake_Text_Metrics metrics{0.5f, 1.25f};
  platform::Stage stage;
  platform::Capturing_Console console;
  widgets::Toolkit toolkit;
  std::vector<Call> calls;
  test_support::Finger finger{stage};
};

TEST_F(List_Test, MainMenuPlacementTitleAndFourRowsFillTheListExactly) {
  auto main = make_list("Main", 4);
  List* list = make(options(main));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->frame().x, 8);
  EXPECT_EQ(list->frame().w, 304);
  EXPECT_EQ(list->frame().h, 240);
  EXPECT_EQ(list->rows_top(), 40);
  EXPECT_EQ(list->row_bounds(1)->y, 280);
  EXPECT_EQ(list->row_bounds(4)->bottom(), 480);
  EXPECT_EQ(list->max_scroll(), 0);
  EXPECT_FALSE(list->row_bounds(5).has_value());
  EXPECT_FALSE(list->back_button_shown());
  EXPECT_EQ(list->props()["list"], "Main");
  EXPECT_EQ(list->props()["caption"], "Main Menu");

  // Without a caption there is no title row: the rows start at the list's top.
  List* bare = toolkit.create<List>([&] {
    auto o = options(make_list("", 4), "");
    o.name = "Bare";
    o.y = 0;
    return o;
  }());
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->rows_top(), 0);
  EXPECT_EQ(bare->row_bounds(1)->y, 0);
  EXPECT_TRUE(bare->props()["list"].is_null());
}

TEST_F(List_Test, RowTapCallsOnSelectWithTheSharedItemExactly50MsAfterTheRelease) {
  auto main = make_list("Main", 4);
  List* list = make(options(main));
  press(centre(*list->row_bounds(2)));
  stage.advance(200);  // holding the finger down does nothing
  release(centre(*list->row_bounds(2)));
  const double released = stage.clock().now_ms();
  stage.advance(49.9);
  EXPECT_TRUE(calls.empty());
  stage.advance(0.1);
  ASSERT_EQ(calls.size(), 1u);
  const Call& c = calls[0];
  EXPECT_EQ(c.handler, "select");
  EXPECT_DOUBLE_EQ(c.at_ms - released, 50);
  EXPECT_EQ(c.item, &main->items[1]);  // the record itself, not a copy
  EXPECT_EQ(c.caption, "Item 2");
  EXPECT_EQ(c.index, 2);
  EXPECT_EQ(c.list, main);
  EXPECT_EQ(c.name, "Test_List");
  stage.advance(500);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(List_Test, IconTapsGoToTheirOwnHandlerOrDoNothingWhenItIsNotSet) {
  struct Case {
    const char* what;
    List::Part part;
    int icon_l, icon_r;
    bool with_icon_handlers;
    const char* expected;  // "" for no call at all
  };
  const Case cases[] = {
      {"left icon", List::Part::left_icon, 20, 28, true, "icon"},
      {"right icon", List::Part::right_icon, 20, 28, true, "icon_r"},
      {"left icon, no handler", List::Part::left_icon, 20, 28, false, ""},
      {"right icon, no handler", List::Part::right_icon, 20, 28, false, ""},
      {"left end of an item without a left icon", List::Part::left_icon, 0, 28, true, "select"},
      {"right end of an item without a right icon", List::Part::right_icon, 20, 0, true, "select"},
      {"caption", List::Part::row, 20, 28, true, "select"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    auto items = make_list("", 4, "Item ", c.icon_l, c.icon_r);
    auto o = options(items);
    o.on_select = recorder("select");
    if (c.with_icon_handlers) {
      o.on_icon_press = recorder("icon");
      o.on_icon_press_r = recorder("icon_r");
    }
    List* list = toolkit.create<List>(std::move(o));
    ASSERT_NE(list, nullptr);
    // The zone's outer part: well on the icon for icon parts, the row's middle otherwise.
    const platform::Box zone = *list->row_bounds(3, c.part);
    tap(centre(zone));
    stage.advance(100);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].handler, c.expected);
      EXPECT_EQ(calls[0].index, 3);
    }
    list->destroy();
    stage.advance(1);
  }
}

TEST_F(List_Test, ATapIsDecidedWhereItBeganNotWhereItEnds) {
  auto items = make_list("", 4, "Item ", 20, 28);
  List* list = make(options(items));
  // Begins on the left icon, released 8 units to the right, on the caption.
  const Point on_icon = centre(*list->row_bounds(1, List::Part::left_icon));
  press(on_icon);
  release({on_icon.x + 8, on_icon.y});
  stage.advance(60);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].handler, "icon");
}

TEST_F(List_Test, PressAndReleaseLessThanTenUnitsApartInBothDirectionsIsATap) {
  struct Case {
    float dx, dy;
    bool tap;
  };
  const Case cases[] = {{0, 0, true},    {9.5f, 0, true},  {0, -9.5f, true},  {9.5f, 9.5f, true},
                        {10, 0, false},  {0, 10, false},   {-10, 0, false},   {0, -25, false},
                        {9.5f, 10, false}};
  auto items = make_list("", 12);
  List* list = make(options(items));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
    calls.clear();
    list->scroll_to(50);
    const Point from = centre(*list->row_bounds(3));
    drag(from, {from.x + c.dx, from.y + c.dy});
    stage.advance(100);
    EXPECT_EQ(calls.size(), c.tap ? 1u : 0u);
    if (c.tap) {
      EXPECT_EQ(calls[0].index, 3);
      EXPECT_EQ(list->scroll(), 50);  // a tap leaves the rows where they were
    } else {
      EXPECT_FLOAT_EQ(list->scroll(), 50 - c.dy);
    }
  }
}

TEST_F(List_Test, DraggingScrollsWithinTheRowsAndTapsThenHitTheMovedRows) {
  auto items = make_list("", 10);  // 500 units of rows in a 200-unit area
  List* list = make(options(items));
  EXPECT_EQ(list->max_scroll(), 300);
  const Point middle = centre(*list->row_bounds(2));
  drag(middle, {middle.x, middle.y - 120});
  EXPECT_FLOAT_EQ(list->scroll(), 120);
  stage.advance(100);
  EXPECT_TRUE(calls.empty());

  // The finger may leave the list while dragging; the rows stop at their ends.
  drag({middle.x, 470}, {middle.x, -200});
  EXPECT_FLOAT_EQ(list->scroll(), 300);
  EXPECT_EQ(list->row_bounds(10)->bottom(), 480);
  drag({middle.x, 300}, {middle.x, 900});
  EXPECT_FLOAT_EQ(list->scroll(), 0);

  // Scrolled by 75: the top of the rows area shows the lower half of row 2.
  list->scroll_to(75);
  tap({middle.x, 285});
  stage.advance(60);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, 2);
  EXPECT_EQ(calls[0].caption, "Item 2");
}

TEST_F(List_Test, RowsAreClippedToTheListsArea) {
  auto items = make_list("", 10);
  List* list = make(options(items));
  list->scroll_to(30);
  // The upper part of row 1 now lies under the title row, where it is cut away.
  const platform::Box row1 = *list->row_bounds(1);
  EXPECT_EQ(row1.y, 250);
  tap({160, 260});  // on the title row: not a row tap
  stage.advance(60);
  EXPECT_TRUE(calls.empty());

  // Outside the list no row is hit, though the scrolled content reaches there.
  list->scroll_to(0);
  EXPECT_GT(list->row_bounds(6)->y, 480 - 1);
  EXPECT_FALSE(finger.tap({160, 490}));
  stage.advance(60);
  EXPECT_TRUE(calls.empty());
  // The clip is the rows area inside the frame's outline: from the title row's bottom down.
  const auto* viewport = list->group().children()[1].get();
  const auto& clip = dynamic_cast<const platform::Group&>(*viewport).clip;
  ASSERT_TRUE(clip.has_value());
  EXPECT_EQ(clip->x, 1);
  EXPECT_EQ(clip->w, 302);
  EXPECT_EQ(clip->h, 199);
}

TEST_F(List_Test, SetListSlidesOutThenInAt250MsEachWayScrolledToTheTop) {
  auto main = make_list("Main", 10, "Main ");
  auto apps = make_list("More_Applications", 3, "App ");
  List* list = make(options(main));
  list->scroll_to(80);
  list->set_list(apps, "left");
  // The shown list answers the new one at once (the back key reads it during the slide).
  EXPECT_EQ(list->list(), apps);
  EXPECT_EQ(list->props()["list"], "More_Applications");
  EXPECT_TRUE(list->sliding());
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);

  stage.advance(125);
  EXPECT_FLOAT_EQ(slide_offset(*list), -152);
  EXPECT_EQ(captions(*list)[0], "Main 1");
  EXPECT_FLOAT_EQ(list->scroll(), 80);
  stage.advance(124);
  EXPECT_EQ(captions(*list)[0], "Main 1");
  stage.advance(1);  // 250 ms: the old rows are out, the new ones wait at the right
  EXPECT_EQ(captions(*list), (std::vector<std::string>{"App 1", "App 2", "App 3"}));
  EXPECT_FLOAT_EQ(slide_offset(*list), 304);
  EXPECT_FLOAT_EQ(list->scroll(), 0);
  stage.advance(125);
  EXPECT_FLOAT_EQ(slide_offset(*list), 152);
  EXPECT_TRUE(list->sliding());
  stage.advance(125);  // 500 ms
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);
  EXPECT_FALSE(list->sliding());
  EXPECT_EQ(list->row_bounds(1)->y, 280);

  // "right" the other way round.
  list->set_list(main, "right");
  stage.advance(125);
  EXPECT_FLOAT_EQ(slide_offset(*list), 152);
  stage.advance(125);
  EXPECT_FLOAT_EQ(slide_offset(*list), -304);
  EXPECT_EQ(captions(*list)[0], "Main 1");
  stage.advance(250);
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);
  EXPECT_FALSE(list->sliding());

  // Started between two frames, a slide still ends 500 ms later, not at the next frame after.
  stage.advance(7);
  list->set_list(apps, "left");
  stage.advance(499.9);
  EXPECT_TRUE(list->sliding());
  stage.advance(0.1);
  EXPECT_FALSE(list->sliding());
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);
}

TEST_F(List_Test, TouchesDuringASlideAreTakenAndIgnored) {
  auto main = make_list("Main", 4, "Main ");
  auto apps = make_list("More_Applications", 3, "App ");
  List* list = make(options(main));
  list->set_list(apps, "left");
  stage.advance(300);
  tap({160, 305});
  stage.advance(300);
  EXPECT_TRUE(calls.empty());
  tap({160, 305});
  stage.advance(60);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caption, "App 1");
}

TEST_F(List_Test, SetListToTheListShownDoesNothing) {
  auto main = make_list("Main", 10);
  List* list = make(options(main));
  list->scroll_to(60);
  list->set_list(main, "left");
  EXPECT_FALSE(list->sliding());
  stage.advance(500);
  EXPECT_FLOAT_EQ(list->scroll(), 60);
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);

  // Also while it is still coming in: the running slide goes on undisturbed.
  auto apps = make_list("More_Applications", 3);
  list->set_list(apps, "left");
  stage.advance(300);
  const float offset = slide_offset(*list);
  list->set_list(apps, "right");
  EXPECT_FLOAT_EQ(slide_offset(*list), offset);
  stage.advance(200);
  EXPECT_FALSE(list->sliding());
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);
}

TEST_F(List_Test, SetListDuringASlideCompletesItFirst) {
  auto a = make_list("A", 3, "A ");
  auto b = make_list("B", 3, "B ");
  auto c = make_list("C", 3, "C ");
  List* list = make(options(a));
  list->set_list(b, "left");
  stage.advance(100);
  list->set_list(c, "right");
  EXPECT_EQ(list->list(), c);
  stage.advance(250);
  EXPECT_EQ(captions(*list)[0], "C 1");
  EXPECT_FLOAT_EQ(slide_offset(*list), -304);
  stage.advance(250);
  EXPECT_FALSE(list->sliding());
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);
}

TEST_F(List_Test, BackButtonCallsItsHandlerThenFollowsTheParentListAsTheHandlerLeftIt) {
  auto top = make_list("", 3, "Setting ");
  auto rebuilt = make_list("", 3, "Rebuilt ");
  auto sub = make_list("", 2, "Choice ");
  sub->parentList = top;
  auto o = options(sub, " ");
  std::vector<std::string> order;
  List_Ptr seen;
  o.on_back_button = [&](widgets::List_Back_Event& e) {
    order.push_back("handler");
    seen = e.List;
    EXPECT_EQ(e.widget.list(), sub);  // nothing has moved yet
    EXPECT_FALSE(e.widget.sliding());
    sub->parentList = rebuilt;  // re-pointed before the list reads it
  };
  List* list = make(std::move(o));
  ASSERT_TRUE(list->back_button_shown());
  const platform::Box back = *list->back_button_bounds();
  EXPECT_EQ(back.x, 8);
  EXPECT_EQ(back.y, 240);
  EXPECT_EQ(back.w, 40);
  EXPECT_EQ(back.h, 40);

  press(centre(back));
  EXPECT_TRUE(order.empty());  // it acts on the release
  release(centre(back));
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(seen, sub);
  EXPECT_EQ(list->list(), rebuilt);
  EXPECT_TRUE(list->sliding());
  stage.advance(125);
  EXPECT_FLOAT_EQ(slide_offset(*list), 152);  // to the right
  stage.advance(125);
  EXPECT_FLOAT_EQ(slide_offset(*list), -304) << stage.clock().now_ms();
  stage.advance(125);
  EXPECT_FLOAT_EQ(slide_offset(*list), -152) << stage.clock().now_ms();
  stage.advance(125);
  EXPECT_FLOAT_EQ(slide_offset(*list), 0) << stage.clock().now_ms();
  EXPECT_EQ(captions(*list), (std::vector<std::string>{"Rebuilt 1", "Rebuilt 2", "Rebuilt 3"}));
  EXPECT_FALSE(list->back_button_shown());  // the settings list has no parentList
  EXPECT_FALSE(list->sliding());
}

TEST_F(List_Test, BackButtonWithoutHandlerAndAReleaseOffTheButton) {
  auto main = make_list("Main", 4, "Main ");
  auto apps = make_list("More_Applications", 3, "App ");
  apps->parentList = main;
  List* list = make(options(main));
  EXPECT_FALSE(list->back_button_shown());
  list->set_list(apps, "left");
  stage.advance(250);
  EXPECT_TRUE(list->back_button_shown());  // shown with the rows of a list that has a parent
  stage.advance(250);
  const platform::Box back = *list->back_button_bounds();

  // Released elsewhere: nothing.
  press(centre(back));
  release({centre(back).x + 60, centre(back).y});
  stage.advance(600);
  EXPECT_EQ(list->list(), apps);

  tap(centre(back));
  EXPECT_EQ(list->list(), main);
  EXPECT_EQ(list->props()["list"], "Main");
  stage.advance(500);
  EXPECT_EQ(captions(*list)[0], "Main 1");
  EXPECT_FALSE(list->back_button_shown());
  EXPECT_TRUE(calls.empty());
}

TEST_F(List_Test, BackButtonHandlerThatDestroysTheListEndsThere) {
  auto top = make_list("", 3);
  auto sub = make_list("", 2);
  sub->parentList = top;
  auto o = options(sub, " ");
  o.on_back_button = [this](widgets::List_Back_Event&) { toolkit.destroy("Test_List"); };
  List* list = make(std::move(o));
  tap(centre(*list->back_button_bounds()));
  stage.advance(600);
  EXPECT_EQ(toolkit.find("Test_List"), nullptr);
}

TEST_F(List_Test, UpdateRedrawsFromTheItemsAndKeepsTheScrollPosition) {
  auto items = make_list("", 10, "Item ", 20, 20);
  List* list = make(options(items));
  list->scroll_to(120);
  items->items[4].caption = "Changed";
  items->items[4].iconR = 28;
  EXPECT_EQ(list->describe()["list"]["rows"][4]["caption"], "Item 5");  // drawn rows: not before the refresh
  list->update();
  EXPECT_EQ(list->describe()["list"]["rows"][4]["caption"], "Changed");
  EXPECT_EQ(list->describe()["list"]["rows"][4]["iconR"], 28);
  EXPECT_FLOAT_EQ(list->scroll(), 120);
  EXPECT_FALSE(list->sliding());

  // A list that got shorter keeps as much of the position as its rows allow.
  items->items.resize(6);
  list->update();
  EXPECT_FLOAT_EQ(list->scroll(), 100);
}

TEST_F(List_Test, TheEventsItemIsTheSharedRecordAndItsChangesShowAfterUpdate) {
  auto items = make_list("", 3, "Choice ", 0, 20);
  auto o = options(items, "Pick");
  o.on_select = [this, &items](List_Event& e) {
    for (auto& item : e.List->items) item.iconR = item.caption == e.Item.caption ? 28 : 20;
    e.widget.update();
    calls.push_back({"select", &e.Item, e.Item.caption, e.selectedIndex, e.List, e.name, 0});
    EXPECT_EQ(e.List, items);
  };
  List* list = make(std::move(o), false);
  tap(centre(*list->row_bounds(2)));
  stage.advance(60);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(items->items[1].iconR, 28);
  EXPECT_EQ(items->items[0].iconR, 20);
  const auto rows = list->describe()["list"]["rows"];
  EXPECT_EQ(rows[0]["iconR"], 20);
  EXPECT_EQ(rows[1]["iconR"], 28);
  EXPECT_EQ(rows[2]["iconR"], 20);
  // Marks outlive the widget.
  list->destroy();
  stage.advance(1);
  EXPECT_EQ(items->items[1].iconR, 28);
}

TEST_F(List_Test, SetReplacesListAndTitleAtOnceScrolledToTheTop) {
  auto old_list = make_list("Main", 10, "Old ");
  auto new_list = make_list("Main", 4, "New ");
  List* list = make(options(old_list, "Main Menu"));
  list->scroll_to(150);
  list->set(new_list, "Menu Principal");
  EXPECT_FALSE(list->sliding());
  EXPECT_EQ(list->list(), new_list);
  EXPECT_EQ(captions(*list)[0], "New 1");
  EXPECT_EQ(list->scroll(), 0);
  EXPECT_EQ(list->props()["caption"], "Menu Principal");
  EXPECT_EQ(list->describe()["props"]["caption"], "Menu Principal");
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);

  // During a slide: the slide stops, the new list stands at rest.
  list->set_list(old_list, "left");
  stage.advance(100);
  list->set(new_list, "");
  EXPECT_FALSE(list->sliding());
  EXPECT_EQ(list->rows_top(), 0);
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);
  stage.advance(500);
  EXPECT_EQ(captions(*list)[0], "New 1");
  EXPECT_FLOAT_EQ(slide_offset(*list), 0);
}

TEST_F(List_Test, SetCaptionByNameRedrawsTheTitle) {
  List* list = make(options(make_list("Main", 4)));
  ASSERT_TRUE(toolkit.set_caption("Test_List", "Changed Title"));
  EXPECT_EQ(list->describe()["props"]["caption"], "Changed Title");
  const auto* text = platform::find_topmost_text(stage.root(), "Changed Title");
  ASSERT_NE(text, nullptr);
}

TEST_F(List_Test, DestroyFreesTheNameAndDropsAPendingHandler) {
  List* list = make(options(make_list("Main", 4)));
  EXPECT_EQ(toolkit.create<List>(options(make_list("Other", 2))), nullptr);  // name in use
  tap(centre(*list->row_bounds(1)));
  stage.advance(30);
  list->destroy();
  EXPECT_EQ(toolkit.find("Test_List"), nullptr);
  stage.advance(100);
  EXPECT_TRUE(calls.empty());
  EXPECT_NE(make(options(make_list("Main", 4))), nullptr);
}

TEST_F(List_Test, ListInAGroupThatIsRemovedDropsAPendingHandlerAndFreesItsName) {
  auto& view = stage.root().add<platform::Group>();
  auto o = options(make_list("Main", 4));
  o.parent = view;
  List* list = make(std::move(o));
  ASSERT_NE(list, nullptr);
  tap(centre(*list->row_bounds(2)));
  list->set_list(make_list("More_Applications", 3), "left");
  view.remove_self();  // as a scene's view goes when the scene is removed
  stage.advance(600);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(toolkit.find("Test_List"), nullptr);
  EXPECT_NE(make(options(make_list("Main", 4))), nullptr);
}

TEST_F(List_Test, HandlerThatDestroysItsListRunsSafely) {
  auto o = options(make_list("", 4));
  o.on_select = [this](List_Event& e) {
    calls.push_back({"select", &e.Item, e.Item.caption, e.selectedIndex, e.List, e.name, 0});
    e.widget.destroy();
    EXPECT_EQ(e.Item.caption, "Item 3");  // the item lives in the shared list
  };
  List* list = toolkit.create<List>(std::move(o));
  tap(centre(*list->row_bounds(3)));
  stage.advance(100);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(toolkit.find("Test_List"), nullptr);
}

TEST_F(List_Test, DestroyingItsWindowDestroysTheListAndCancelsASlide) {
  widgets::Window_Options w;
  w.name = "List_Window";
  w.theme = "Torvane_Theme";
  w.x = 15;
  w.y = 15;
  w.width = 290;
  w.height = 450;
  w.caption = "Pick";
  ASSERT_NE(toolkit.create<widgets::Window>(std::move(w)), nullptr);
  auto o = options(make_list("", 4));
  o.parent = "List_Window";
  o.x = 15;
  o.y = 10;
  o.width = 260;
  o.height = 240;
  List* list = make(std::move(o));
  ASSERT_NE(list, nullptr);
  // The body of the window starts below its 40-unit title bar.
  EXPECT_EQ(list->group().local_to_content({0, 0}).y, 15 + 40 + 10);
  tap(centre(*list->row_bounds(1)));
  list->set_list(make_list("", 2), "left");
  toolkit.destroy("List_Window");
  stage.advance(600);
  EXPECT_EQ(toolkit.find("Test_List"), nullptr);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
