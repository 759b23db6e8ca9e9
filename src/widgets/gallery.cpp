/*
 * Builds one demonstration page of widgets into a given group. The entry point at the end checks
 * the theme, paints a backdrop and then runs one of two page builders. Each builder fills one
 * options struct per widget, starting from the shared helper template, and hands it to the
 * toolkit, which creates the widget. Some widgets name the gallery window as their parent, so the
 * window has to be created before them. The layout is made of fixed numbers in content units.
 */
#include "widgets/gallery.hpp"

#include "widgets/widgets.hpp"

namespace widgets {

namespace {

// Sets the five fields that the widgets here have in common and leaves the rest at the defaults of
// O. A coordinate may be a number or a string such as "center", and a parent may be a group or a
// widget's name.
template <class O>
O options(const std::string& name, const std::string& theme, Parent parent, Coord x, Coord y) {
  O o;
  o.name = name;
  o.theme = theme;
  o.parent = std::move(parent);
  o.x = std::move(x);
  o.y = std::move(y);
  return o;
}

// The rectangle takes the stage's visible box, not the content area, so its position can differ
// from the parent's origin. It has to be added before the widgets to lie behind them.
void add_backdrop(Toolkit& toolkit, platform::Group& parent) {
  const platform::Box& vis = toolkit.stage().visible();
  auto& back = parent.add<platform::Rect>(vis.w, vis.h);
  back.position = {vis.x, vis.y};
  back.fill = platform::Fill::gradient({0.96f, 0.97f, 0.99f, 1}, {0.82f, 0.85f, 0.90f, 1});
}

// Dereferences the theme without a check, so the caller must have made sure that it is loaded. The
// window spans y 4 to 222, the two loose buttons start at 232 and the icon table at 278.
void widgets_and_icons(Toolkit& toolkit, platform::Group& parent, const std::string& theme) {
  const Theme& t = *toolkit.theme(theme);
  auto w = options<Window_Options>("Gallery_Window", theme, parent, 6, 4);
  w.width = 298;
  w.height = 218;
  w.caption = "Widget Gallery";
  w.icon = 9;
  w.close_button = true;
  w.shadow = true;
  // The scroll view further down is a sibling of this window, not its child, and has to stay in
  // front of it.
  w.tap_to_front = false;
  toolkit.create<Window>(w);

  auto ok = options<Button_Options>("Gallery_Button_OK", theme, "Gallery_Window", 8, 4);
  ok.caption = "OK";
  ok.icon = 15;
  toolkit.create<Button>(ok);
  auto cancel = options<Button_Options>("Gallery_Button_Cancel", theme, "Gallery_Window", 84, 4);
  cancel.caption = "Cancel";
  cancel.icon = 16;
  cancel.width = 105;
  cancel.text_align = platform::Align::center;
  toolkit.create<Button>(cancel);
  auto pressed = options<Button_Options>("Gallery_Button_Pressed", theme, "Gallery_Window", 196, 4);
  pressed.caption = "Held";
  pressed.icon = 7;
  pressed.width = 94;
  if (Button* b = toolkit.create<Button>(pressed)) {
    // A finger held on it shows the pressed look.
    const platform::Point at = b->group().local_to_content({b->frame().w / 2, b->frame().h / 2});
    // No matching end of the touch is sent here, so finger 9 still holds the button when the page
    // is done.
    toolkit.stage().dispatch_touch({platform::Touch_Phase::began, at, at, 9});
  }

  auto input = options<Input_Field_Options>("Gallery_Input", theme, "Gallery_Window", 8, 50);
  input.width = 128;
  input.font_size = 20;
  input.caption = "305.2";
  toolkit.create<Input_Field>(input);
  auto cut = options<Input_Field_Options>("Gallery_Input_Cut", theme, "Gallery_Window", 142, 50);
  cut.width = 148;
  cut.font_size = 20;
  cut.caption = "12345678901234567890";
  toolkit.create<Input_Field>(cut);

  auto box = options<Text_Box_Options>("Gallery_Text_Box", theme, "Gallery_Window", 9, 98);
  box.width = 134;
  box.height = 74;
  box.font_size = 12;
  box.padding_left = 5;
  box.padding_top = 3;
  // A bar ends a line, so this makes four lines, the third of them empty.
  box.caption = "Text box, inset border,|line markup:||after an empty line";
  box.border = Border_Options{};
  toolkit.create<Text_Box>(box);

  // A scroll view over a bordered box, as the app's text windows build it.
  auto frame = options<Text_Box_Options>("Gallery_Scroll_Border", theme, "Gallery_Window", 152, 98);
  frame.width = 138;
  frame.height = 74;
  frame.border = Border_Options{3, 1, {0.97f, 0.97f, 0.97f, 1}};
  toolkit.create<Text_Box>(frame);
  Widget* border = toolkit.find("Gallery_Scroll_Border");
  if (border != nullptr) {
    // The point one unit inside the border box is converted to content units because the scroll
    // view is created in `parent`, which sits at the content area's origin. The view's 136 by 72
    // is the box's 138 by 74 less one unit on each side.
    const platform::Point origin = border->group().local_to_content({1, 1});
    auto sv = options<Scroll_View_Options>("Gallery_Scroll_View", theme, parent, origin.x, origin.y);
    sv.width = 136;
    sv.height = 72;
    sv.scroll_height = 200;
    if (Scroll_View* view = toolkit.create<Scroll_View>(sv)) {
      // The text's parent is the view's content group, so it moves with the scrolling. It is 200
      // high in a view of 72, which leaves 128 to scroll.
      auto text = options<Text_Box_Options>("Gallery_Scroll_Text", theme, view->content(), 0, 0);
      text.width = 136;
      text.height = 200;
      text.font_size = 12;
      text.padding_left = 8;
      text.padding_right = 8;
      text.padding_top = 2;
      text.line_height = 16;
      text.caption = "Scroll view: drag|to scroll these lines|line 3|line 4|line 5|line 6|line 7|line 8";
      toolkit.create<Text_Box>(text);
    }
  }

  auto wide = options<Button_Options>("Gallery_Button_Cut", theme, parent, 94, 232);
  wide.width = 220;
  wide.font_size = 18;
  wide.text_align = platform::Align::center;
  wide.caption = "A caption far too wide for its button is cut";
  toolkit.create<Button>(wide);
  auto off = options<Button_Options>("Gallery_Button_Disabled", theme, parent, 6, 232);
  off.caption = "Off";
  off.icon = 43;
  off.width = 84;
  off.enabled = false;
  toolkit.create<Button>(off);

  // Every icon of the sheet with its number, 8 to a row.
  const float top = 278;
  const int count = static_cast<int>(t.icons.size());
  const float cell_w = 40, cell_h = 25;
  // Icon numbers start at 1 but cells at 0, hence n - 1. Icon 9 gives column 0 and row 1, so it is
  // drawn at x 1, y 304 with its number at x 25, y 310.
  for (int n = 1; n <= count; ++n) {
    const float x = static_cast<float>((n - 1) % 8) * cell_w;
    const float y = top + static_cast<float>((n - 1) / 8) * cell_h;
    add_icon(parent, t, n, {x + 1, y + 1}, 23);
    platform::Text_Style style;
    style.font = t.WidgetFont;
    style.size = 10;
    style.color = platform::Fill::solid(t.WidgetTextColor);
    auto& label = parent.add<platform::Text>(std::to_string(n), style);
    label.position = {x + 25, y + 7};
  }
}

void lists_and_dialogs(Toolkit& toolkit, platform::Group& parent, const std::string& theme) {
  auto top = std::make_shared<List_Record>();
  top->Name = "Main";
  auto sub = std::make_shared<List_Record>();
  // The parent link is what gives the shown list its back button. It also keeps `top` alive after
  // this function returns.
  sub->parentList = top;
  const std::pair<const char*, int> rows[] = {{"Chosen item", 28}, {"Item not chosen", 20}, {"Opens a sub-list", 6},
                                              {"Plain item", 0}};
  int left = 11;
  for (const auto& [caption, right] : rows) {
    List_Item item;
    item.caption = caption;
    item.iconL = left;
    item.iconR = right;
    // Steps the left icon through 11, 37, 20 and 0, one per row. The last row thus has no icon at
    // either end.
    left = left == 11 ? 37 : left == 37 ? 20 : 0;
    sub->items.push_back(item);
  }
  top->items.push_back({"Top list", 20, 6, nlohmann::json::object()});
  auto list = options<List_Options>("Gallery_List", theme, parent, "center", 10);
  list.width = "95%";
  list.height = 240;
  list.caption = "List with a back button";
  list.list = sub;
  list.item_height = 50;
  toolkit.create<List>(list);

  // These coordinates replace the centred ones set by the options' constructor.
  auto dialog = options<Confirm_Dialog_Options>("Gallery_Dialog", theme, parent, "center", 270);
  dialog.caption = "Exit";
  dialog.icon = 16;
  dialog.text = "A modal confirm dialog|over the dimmed screen";
  dialog.buttons = {{"Yes", 15}, {"No", 16}};
  toolkit.create<Confirm_Dialog>(dialog);
}

}  // namespace

void build_gallery(Toolkit& toolkit, platform::Group& parent, const std::string& theme, Gallery_Page page) {
  // Tested before anything is added, so a missing theme leaves the parent as it was and is
  // reported on the console.
  if (toolkit.theme(theme) == nullptr) {
    toolkit.console().line("*** WIDGETS: theme \"" + theme + "\" is not loaded; no gallery");
    return;
  }
  add_backdrop(toolkit, parent);
  if (page == Gallery_Page::widgets_and_icons) {
    widgets_and_icons(toolkit, parent, theme);
  } else {
    lists_and_dialogs(toolkit, parent, theme);
  }
}

}  // namespace widgets
