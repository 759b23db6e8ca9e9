// The toolkit's registry of names, its themes and the placement of widgets.
#include "widget_fixture.hpp"

#include <functional>
#include <string_view>

using namespace widgets_test;
using platform::Point;

// Checks the widget toolkit against a live display tree: tests create widgets by name and then
// look at the registry, the stage's nodes, the console and the widgets' props. The toolkit and the
// stage come from the Widget_Test fixture, which has Torvane_Theme loaded before a test body
// starts. A widget lives in two places, the toolkit's registry and a display group under the
// stage, and many tests check that both agree after a refusal or a removal. Deletion is a third
// step: destroying frees the name at once, while the object waits for the stage's collection or
// the toolkit's end. Counted_Widget makes that last step visible by counting its destructor calls.
class Toolkit_Test : public Widget_Test {};

TEST_F(Toolkit_Test, SecondWidgetOfANameInUseIsRefusedWithAConsoleLineNamingIt) {
  widgets::Button* first = toolkit->create<widgets::Button>(button("Button_OK"));
  ASSERT_NE(first, nullptr);
  auto clash = button("Button_OK");
  // A caption unlike the first one's, so that the caption check below would notice if the refused
  // options had been applied to the existing button.
  clash.caption = "Other";
  EXPECT_EQ(toolkit->create<widgets::Button>(clash), nullptr);
  EXPECT_TRUE(console_mentions("\"Button_OK\""));
  // The first keeps its name, its caption and its place on the screen.
  EXPECT_EQ(toolkit->find("Button_OK"), first);
  EXPECT_EQ(first->caption(), "Button_OK");
  // Counts display nodes, because find() alone would not reveal a second group left on the stage
  // by the refused creation.
  int named = 0;
  for (const auto& child : stage.root().children()) named += child->name == "Button_OK" ? 1 : 0;
  EXPECT_EQ(named, 1);
  // A refusal of another kind names the name as well.
  widgets::Window_Options w = window("Button_OK");
  // Names are shared by all kinds of widget: a window cannot take a name that a button holds.
  EXPECT_EQ(toolkit->create<widgets::Window>(w), nullptr);
}

TEST_F(Toolkit_Test, DestroyFreesTheNameAndRemovesTheDisplayGroup) {
  toolkit->create<widgets::Button>(button("Button_Help"));
  EXPECT_TRUE(toolkit->destroy("Button_Help"));
  EXPECT_EQ(toolkit->find("Button_Help"), nullptr);
  // Destroying a name that is no longer registered is reported by false, so a second call is
  // harmless.
  EXPECT_FALSE(toolkit->destroy("Button_Help"));
  stage.advance(20);
  EXPECT_TRUE(stage.root().children().empty());
  EXPECT_NE(toolkit->create<widgets::Button>(button("Button_Help")), nullptr);
}

TEST_F(Toolkit_Test, WidgetsGoneWithARemovedParentGroupFreeTheirNames) {
  auto& scene = stage.root().add<platform::Group>();
  toolkit->create<widgets::Button>(button("Button_Back", &scene));
  // The group is removed without going through the toolkit, and the stage is not advanced before
  // the lookup: the name has to be free at once.
  scene.remove_self();
  EXPECT_EQ(toolkit->find("Button_Back"), nullptr);
  EXPECT_NE(toolkit->create<widgets::Button>(button("Button_Back")), nullptr);
}

TEST_F(Toolkit_Test, CreationIsRefusedWithoutANameALoadedThemeOrAnExistingParentWindow) {
  auto nameless = button("");
  EXPECT_EQ(toolkit->create<widgets::Button>(nameless), nullptr);
  auto themeless = button("Button_A");
  themeless.theme = "";
  EXPECT_EQ(toolkit->create<widgets::Button>(themeless), nullptr);
  EXPECT_TRUE(console_mentions("Button_A"));
  auto orphan = button("Button_B");
  // Here the parent is given as a window's name; the same option also takes a display group, as in
  // the deletion test below.
  orphan.parent = "No_Such_Window";
  EXPECT_EQ(toolkit->create<widgets::Button>(orphan), nullptr);
  EXPECT_TRUE(console_mentions("No_Such_Window"));
  // None of the refusals may leave a name behind, and the unknown parent must not have been
  // created on demand.
  EXPECT_TRUE(toolkit->names().empty());
}

TEST_F(Toolkit_Test, CaptionSetByNameIsStoredInPropsAndRedrawn) {
  widgets::Button* b = toolkit->create<widgets::Button>(button("Button_Selection_Temperature"));
  // props() gives access to the widget's own record, so an app field written here must survive the
  // caption change, which may touch "caption" alone.
  b->props()["Selection"] = "";
  EXPECT_TRUE(toolkit->set_caption("Button_Selection_Temperature", "Rating: 75° C"));
  EXPECT_EQ(b->props()["caption"], "Rating: 75° C");
  EXPECT_EQ(b->props()["Selection"], "");
  EXPECT_NE(platform::find_topmost_text(stage.root(), "Rating: 75° C"), nullptr);
  // The button was first captioned with its name. Finding that text no longer in the tree shows
  // that the old caption was replaced, not drawn over.
  EXPECT_EQ(platform::find_topmost_text(stage.root(), "Button_Selection_Temperature"), nullptr);

  EXPECT_FALSE(toolkit->set_caption("Missing_Widget", "x"));
  EXPECT_TRUE(console_mentions("Missing_Widget"));
}

TEST_F(Toolkit_Test, PropsKeepTheAppsOwnFieldsAndThePlacementAsGiven) {
  auto o = button("Button_Selection_Conductor_Material");
  o.x = "center";
  o.y = 200;
  o.width = 250;
  o.extra = {{"Selection", ""}, {"Selection_Data", {{"k", 1}}}};
  widgets::Button* b = toolkit->create<widgets::Button>(o);
  const widgets::Props& p = b->props();
  EXPECT_EQ(p["name"], "Button_Selection_Conductor_Material");
  // The placement stays the word that was given, not the number it resolves to; the resolved
  // position is read from frame().
  EXPECT_EQ(p["x"], "center");
  EXPECT_EQ(p["y"], 200);
  EXPECT_EQ(p["width"], 250);
  EXPECT_EQ(p["Selection"], "");
  EXPECT_EQ(p["Selection_Data"]["k"], 1);
}

TEST_F(Toolkit_Test, ThemeIsLoadedOnceUnderItsName) {
  // The fixture has already loaded this theme, so a second load under the same name is refused and
  // the first record stays in use.
  EXPECT_FALSE(toolkit->load_theme("Torvane_Theme", "Torvane_Theme/"));
  EXPECT_TRUE(console_mentions("Torvane_Theme"));
  EXPECT_FALSE(toolkit->load_theme("Unknown_Theme", "Unknown_Theme/"));
  const widgets::Theme* t = toolkit->theme("Torvane_Theme");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->folder, "Torvane_Theme/");
  // File names are joined straight onto the folder, which therefore has to end with its slash.
  EXPECT_EQ(t->widget_sheet_file, "Torvane_Theme/Torvane_Widgets.png");
  EXPECT_EQ(t->icon_sheet_file, "Torvane_Theme/Torvane_Icons.png");
  EXPECT_EQ(t->mask_file, "Torvane_Theme/GFX_Mask.png");
  // 12 × 12 pieces on the widget sheet, and 8 × 8 icons on the icon sheet below.
  EXPECT_EQ(t->pieces.size(), 144u);
  EXPECT_EQ(t->icons.size(), 64u);
}

TEST_F(Toolkit_Test, SheetsAreNumberedFromOneRowByRow) {
  const widgets::Theme& t = *toolkit->theme("Torvane_Theme");
  struct Case {
    bool icon;
    int number;
    float x, y, size;
  };
  // With n counted from 1, a piece lies at x = (n − 1) % 12 × 40 and y = (n − 1) / 12 × 40. Piece
  // 67: 66 % 12 = 6 gives x 240, 66 / 12 = 5 gives y 200. Icons use 8 columns of 32, so icon 9
  // starts the second row at (0, 32).
  const Case cases[] = {
      {false, 1, 0, 0, 40},   {false, 12, 440, 0, 40}, {false, 13, 0, 40, 40},
      {false, 67, 240, 200, 40}, {false, 144, 440, 440, 40}, {true, 1, 0, 0, 32},
      {true, 8, 224, 0, 32},  {true, 9, 0, 32, 32},    {true, 64, 224, 224, 32},
  };
  for (const Case& c : cases) {
    const auto r = c.icon ? t.icon(c.number) : t.piece(c.number);
    // Stops the test on an empty result, since the lines below dereference it.
    ASSERT_TRUE(r.has_value()) << c.number;
    EXPECT_EQ(r->x, c.x) << c.number;
    EXPECT_EQ(r->y, c.y) << c.number;
    EXPECT_EQ(r->w, c.size) << c.number;
  }
  // Numbers outside the sheet give an empty result rather than the nearest piece, so a caller has
  // to check before using it. The limit belongs to the sheet: 65 is a valid piece but lies past
  // the last of the 64 icons.
  EXPECT_FALSE(t.piece(0).has_value());
  EXPECT_FALSE(t.piece(145).has_value());
  EXPECT_FALSE(t.icon(65).has_value());
}

TEST_F(Toolkit_Test, TorvaneThemeRecordCarriesTheAppsLook) {
  const widgets::Theme t = Torvane_Theme();
  EXPECT_EQ(t.name, "Torvane_Theme");
  EXPECT_EQ(t.WindowCaptionFont, "DINAlternate-Bold");
  EXPECT_EQ(t.WidgetFont, "DINAlternate-Bold");
  EXPECT_EQ(t.WindowFontSize, 18);
  EXPECT_EQ(t.WidgetFontSize, 16);
  EXPECT_EQ(t.WindowCaptionOffsetY, -2);
  EXPECT_EQ(t.WindowIconSize, 32);
  EXPECT_FLOAT_EQ(t.WindowShadowAlpha, 0.32f);
  EXPECT_EQ(t.WindowShadowOffset, 10);
  EXPECT_EQ(t.WindowShadowCornerSize, 8);
  EXPECT_EQ(t.WindowGradientMargin, 4);
  EXPECT_EQ(t.ButtonIconSize, 26);
  EXPECT_EQ(t.ListIconSize, 28);
  EXPECT_EQ(t.MarginX, 4);
  EXPECT_EQ(t.InputMarginX, 12);
  EXPECT_EQ(t.WidgetTextYOffset, -2);
  EXPECT_FALSE(t.SwitchRange.has_value());
  EXPECT_FLOAT_EQ(t.WidgetTextColor.r, 0.19f);
  EXPECT_FLOAT_EQ(t.WindowCaptionColor2.g, 0.1f);
  EXPECT_EQ(t.ListItemSelectedColor.a, 0);
  EXPECT_TRUE(t.SoundFiles.empty());
  const int frames[] = {t.Frame_Win_TL, t.Frame_Win_BR, t.Frame_Win_CloseButton, t.Frame_Win_CloseButtonDown,
                        t.Frame_Button_L, t.Frame_ButtonDown_R, t.Frame_Input_L, t.Frame_Input_R,
                        t.Frame_List_TL, t.Frame_List_ItemBG, t.Frame_List_BackButton, t.Frame_ProgressBar_R};
  // Paired with the frames above by position, so an entry added to one array needs its partner at
  // the same place in the other.
  const int expected[] = {1, 27, 67, 68, 10, 24, 40, 42, 37, 89, 64, 84};
  for (std::size_t i = 0; i < std::size(frames); ++i) EXPECT_EQ(frames[i], expected[i]) << i;
}

TEST_F(Toolkit_Test, PositionsAndSizesResolveInTheParentsArea) {
  // In a group: the content area. In a window: its body, below the 40-unit title bar.
  auto o = button("Button_Center");
  o.x = "center";
  o.y = "50%";
  o.width = "50%";
  o.height = 40;
  widgets::Button* b = toolkit->create<widgets::Button>(o);
  // The content area is 320 × 480. Half its width is 160, which leaves (320 − 160) / 2 = 80 on the
  // left. A percentage for y places the top edge, not the middle: 50% of 480 is 240, whereas
  // centring a height of 40 would give 220.
  EXPECT_EQ(b->frame().x, 80);
  EXPECT_EQ(b->frame().y, 240);
  EXPECT_EQ(b->frame().w, 160);

  toolkit->create<widgets::Window>(window("Some_Window"));  // 280 × 300 at (20, 40)
  auto in = button("Button_In_Window");
  in.parent = "Some_Window";
  in.x = "right";
  in.y = "center";
  in.width = 100;
  widgets::Button* inner = toolkit->create<widgets::Button>(in);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->window(), toolkit->find("Some_Window"));
  // The body is as wide as the window, so "right" gives 280 − 100 = 180. The frame is relative to
  // the body, not to the screen.
  EXPECT_EQ(inner->frame().x, 180);
  EXPECT_EQ(inner->frame().y, 110);  // (260 − 40) / 2 inside the body
  const Point c = centre_of("Button_In_Window");
  // From the frame back to content units: window position, then the title bar (for y), then the
  // frame's offset, then half the button's size. The centre comes to (250, 210).
  EXPECT_FLOAT_EQ(c.x, 20 + 180 + 50);
  EXPECT_FLOAT_EQ(c.y, 40 + 40 + 110 + 20);
}

TEST_F(Toolkit_Test, TreeDumpsShowAWidgetsKindAndProps) {
  auto o = button("Button_OK");
  o.extra = {{"Selection", 30}};
  toolkit->create<widgets::Button>(o);
  const nlohmann::json tree =
      platform::dump_tree(stage.root(), [&](const platform::Node& n, nlohmann::json& out) { toolkit->annotate(n, out); });
  ASSERT_EQ(tree["children"].size(), 1u);
  const nlohmann::json& node = tree["children"][0];
  EXPECT_EQ(node["name"], "Button_OK");
  EXPECT_EQ(node["kind"], "button");
  EXPECT_EQ(node["props"]["Selection"], 30);
  // The nodes a button is built from are dumped without a kind; the annotation belongs to the
  // widget's own group.
  EXPECT_FALSE(node["children"][0].contains("kind"));
}

namespace {

// A widget that counts its deletion and runs `on_tap` from its own touch handler.
class Counted_Widget;
// The counter has to be set before creation and must outlive the widget, because the destructor
// writes through this pointer without a check.
struct Counted_Options : widgets::Widget_Options {
  int* deaths = nullptr;
  std::function<void(Counted_Widget&)> on_tap;
};

class Counted_Widget : public widgets::Widget {
 public:
  using Options = Counted_Options;
  static constexpr std::string_view kind_name = "counted";
  // The base class is initialised first and reads the options while they are still whole; on_tap
  // is moved out of them afterwards.
  Counted_Widget(const widgets::Creation& creation, Counted_Options options)
      : Widget(creation, options), deaths_(options.deaths), on_tap_(std::move(options.on_tap)) {
    place(40, 40);
    // The touch area has the same size as the placed widget, so a tap at the widget's centre lands
    // on it.
    auto& pad = group().add<platform::Rect>(40.0f, 40.0f);
    pad.on_touch = [this](platform::Node&, const platform::Touch_Event& event) {
      if (event.phase == platform::Touch_Phase::ended && on_tap_) {
        // Runs a local copy, so that the function and what it captured stay alive even if the call
        // leads to the widget, and on_tap_ with it, being deleted.
        auto run = on_tap_;
        run(*this);
      }
      return true;
    };
  }
  ~Counted_Widget() override { ++*deaths_; }
  std::string_view kind() const override { return kind_name; }

 private:
  int* deaths_;
  std::function<void(Counted_Widget&)> on_tap_;
};

}  // namespace

// However a widget goes (destroyed in its own handler, with the window around it, with a
// removed parent group, or left to the toolkit's end), the object is deleted exactly once, and
// never while a handler of its own is running.
TEST_F(Toolkit_Test, EveryWidgetLetGoOfIsDeletedExactlyOnceAndNeverInsideItsOwnHandler) {
  struct Case {
    const char* what;
    bool in_window;
    bool in_scene;
    // What the tap does to the widget. The scene is null except in the case that asks for one.
    std::function<void(Counted_Widget&, platform::Group* scene)> tapped;
  };
  const Case cases[] = {
      {"destroys itself", false, false, [](Counted_Widget& w, platform::Group*) { w.destroy(); }},
      {"destroys its window", true, false, [](Counted_Widget& w, platform::Group*) { w.window()->destroy(); }},
      {"removes the scene group it lies in", false, true,
       [](Counted_Widget&, platform::Group* scene) { scene->remove_self(); }},
      {"destroys every widget", true, false, [this](Counted_Widget&, platform::Group*) { toolkit->destroy_all(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh counter for each case. The widget keeps its address, so the widget has to be gone
    // before the loop body ends.
    int deaths = 0;
    platform::Group* scene = c.in_scene ? &stage.root().add<platform::Group>() : nullptr;
    if (c.in_window) {
      ASSERT_NE(toolkit->create<widgets::Window>(window("Counted_Window")), nullptr);
    }
    Counted_Options options;
    options.name = "Counted";
    options.theme = "Torvane_Theme";
    if (c.in_window) options.parent = "Counted_Window";
    if (scene != nullptr) options.parent = *scene;
    options.deaths = &deaths;
    bool ran = false;
    options.on_tap = [&](Counted_Widget& self) {
      c.tapped(self, scene);
      // The widget is gone from the screen and the registry, but not from memory yet.
      EXPECT_EQ(toolkit->find("Counted"), nullptr);
      EXPECT_EQ(self.name(), "Counted");
      // Still zero although the widget has been let go of: deleting it here would destroy the
      // object whose handler is on the call stack.
      EXPECT_EQ(deaths, 0);
      ran = true;
    };
    Counted_Widget* widget = toolkit->create<Counted_Widget>(std::move(options));
    ASSERT_NE(widget, nullptr);
    // Becomes null when the widget is deleted, which allows a check after the tap without touching
    // the raw pointer.
    const platform::Weak_Ref<Counted_Widget> ref(widget);
    tap(centre_of("Counted"));
    // The checks inside the handler count for nothing if the tap missed the widget, so a handler
    // that never ran fails the test.
    ASSERT_TRUE(ran);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(deaths, 1);
    stage.advance(100);
    // Gives a second deletion every chance to happen: time passes, the registry is emptied and the
    // stage collects again. The count has to stay at 1, and the names are free for the next case.
    toolkit->destroy_all();
    stage.collect_garbage();
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(toolkit->names().empty());
  }
}

TEST_F(Toolkit_Test, WidgetsLeftAtTheToolkitsEndAreDeletedWithIt) {
  int deaths = 0;
  for (const char* name : {"Counted_A", "Counted_B"}) {
    Counted_Options options;
    options.name = name;
    options.theme = "Torvane_Theme";
    options.deaths = &deaths;
    ASSERT_NE(toolkit->create<Counted_Widget>(std::move(options)), nullptr);
  }
  toolkit->find("Counted_A")->destroy();  // waiting for the stage's collection
  toolkit.reset();
  // One widget was already waiting for deletion and one was still registered. A count of 1 would
  // mean that one of them was left behind, 3 that one was deleted twice.
  EXPECT_EQ(deaths, 2);
  // No entry may stay queued on the stage, which goes on living after the toolkit.
  EXPECT_TRUE(stage.deletions().empty());
  EXPECT_TRUE(stage.root().children().empty());
}

// Every piece of the widget sheet that the widget kinds draw, pressed looks included, is among
// the pieces the toolkit declares with the theme: a piece left out would have the sheet read
// again in the frame that first shows it.
TEST_F(Toolkit_Test, EveryPieceTheWidgetsDrawIsDeclaredWhenTheThemeLoads) {
  const widgets::Theme& theme = *toolkit->theme("Torvane_Theme");
  const std::vector<platform::Box>& declared = stage.image_pieces().of(theme.widget_sheet_file);
  ASSERT_FALSE(declared.empty());
  // The four widgets are stacked without overlapping (window down to y 240, button from 260, field
  // from 300, list from 340), so that a press at a piece's centre is not covered by another
  // widget.
  auto framed = window("Window_Framed");
  framed.close_button = true;
  framed.height = 200;
  ASSERT_NE(toolkit->create<widgets::Window>(framed), nullptr);
  auto pressed = button("Button_Pressed");
  pressed.y = 260;
  ASSERT_NE(toolkit->create<widgets::Button>(pressed), nullptr);
  widgets::Input_Field_Options field;
  field.name = "Input_Field";
  field.theme = "Torvane_Theme";
  field.x = 20;
  field.y = 300;
  field.width = 200;
  ASSERT_NE(toolkit->create<widgets::Input_Field>(field), nullptr);
  auto top = std::make_shared<widgets::List_Record>();
  auto sub = std::make_shared<widgets::List_Record>();
  for (const char* caption : {"One", "Two"}) top->items.push_back({caption, 20, 28, {}});
  sub->items = top->items;
  sub->parentList = top;  // shows the back button
  widgets::List_Options list;
  list.name = "List_Sub";
  list.theme = "Torvane_Theme";
  list.y = 340;
  list.width = 300;
  list.height = 130;
  list.caption = "List";
  list.list = sub;
  list.on_back_button = [](widgets::List_Back_Event&) {};
  ASSERT_NE(toolkit->create<widgets::List>(list), nullptr);

  // The sheet's pieces in the tree; each is held down in turn, so that pressed looks show.
  std::vector<const platform::Image*> pieces;
  // A lambda cannot name itself, so it is handed to itself as `self`. The written return type is
  // needed, because the recursive call comes before a type could be deduced.
  const auto find = [&](const auto& self, const platform::Node& node) -> void {
    if (const auto* group = dynamic_cast<const platform::Group*>(&node)) {
      for (const auto& child : group->children()) self(self, *child);
    } else if (const auto* image = dynamic_cast<const platform::Image*>(&node)) {
      // Images of other files, such as icons, are passed over, as are images without a source box,
      // which note() would otherwise dereference.
      if (image->file == theme.widget_sheet_file && image->source) pieces.push_back(image);
    }
  };
  std::vector<platform::Box> drawn;
  // `pieces` is rebuilt on every call, while `drawn` keeps growing. The boxes are copied, so they
  // stay valid when the tree changes.
  const auto note = [&] {
    pieces.clear();
    find(find, stage.root());
    for (const platform::Image* image : pieces) drawn.push_back(*image->source);
  };
  note();
  const std::vector<const platform::Image*> seen = pieces;
  // All the points are worked out before the first press, so no image pointer is read after a
  // press has had the chance to change the tree.
  std::vector<platform::Point> centres;
  for (const platform::Image* image : seen) centres.push_back(image->local_to_content({image->width / 2, image->height / 2}));
  for (const platform::Point at : centres) {
    press(at);
    note();
    // Let go far from the widgets, so that the close and back buttons are shown held down without
    // being tapped.
    release({-100, -100});
    stage.advance(100);
  }
  const auto same = [](const platform::Box& a, const platform::Box& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  // Guards against an empty success: if no press reached a widget, only the pieces of the resting
  // looks would have been compared.
  int pressed_looks = 0;
  for (const platform::Box& piece : drawn) {
    EXPECT_TRUE(std::any_of(declared.begin(), declared.end(), [&](const platform::Box& d) { return same(d, piece); }))
        << "piece at " << piece.x << "," << piece.y << " is not declared";
    for (const int frame : {theme.Frame_ButtonDown_M, theme.Frame_Win_CloseButtonDown, theme.Frame_List_BackButtonDown}) {
      pressed_looks += same(piece, *theme.piece(frame)) ? 1 : 0;
    }
  }
  EXPECT_GE(pressed_looks, 3);  // the presses did show the pressed looks
}
