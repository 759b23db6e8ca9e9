// The list widget: a framed, scrolling column of rows, one per item of a shared list record,
// with an optional title row and a back button that leads to the shown list's parentList.
//
// Layout (local units of the widget's root group): the nine-slice list frame over the whole
// box; with a non-empty caption a title row of `title_height` at the top holding the caption
// and, while the shown list has a parentList, the back button at its left; below it the rows,
// each `item_height` high, cut inside the frame's outline and scrolled by dragging (the rows
// follow the finger from the press on and stop at either end).
//
// Touches: a press and release less than `tap_slop` apart in both directions is a tap. A tap
// on a row calls on_select; one that began on the left icon of an item that has one calls
// on_icon_press instead, one on its right icon on_icon_press_r; when that handler is not set
// the tap does nothing. The handler runs `select_delay_ms` after the release, on the frame
// clock, and is dropped when the list is destroyed first (or its group goes with a parent).
// Which row and part a tap acts on is decided where the press began; a tap leaves the rows
// where the press found them. Touches during a slide, and presses while a tap's handler is
// still due, are taken and ignored: one tap, one action.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgets/list_record.hpp"
#include "widgets/widget.hpp"

namespace widgets {

class List;

// What a list's selection handlers get. `Item` is the tapped item record itself, inside
// `List` (the list that was shown when the row was tapped): changes made through it show at
// the widget's next update().
struct List_Event {
  widgets::List& widget;  // qualified: `List` below is the list record
  List_Item& Item;
  List_Ptr List;
  int selectedIndex = 0;  // the item's position, from 1
  std::string name;       // the widget's name
};

// What the back button's handler gets; `List` is the list shown when it was pressed.
struct List_Back_Event {
  widgets::List& widget;  // qualified: `List` below is the list record
  List_Ptr List;
  std::string name;
};

using List_Handler = std::function<void(List_Event&)>;
using List_Back_Handler = std::function<void(List_Back_Event&)>;

// `caption` of the base options is the title; empty gives no title row.
struct List_Options : Widget_Options {
  List_Ptr list;             // the list shown first; nullptr shows no rows
  float item_height = 50;    // height of one row
  float font_size = 0;       // 0: the theme's WidgetFontSize
  List_Handler on_select;        // tap on a row
  List_Handler on_icon_press;    // tap that began on the row's left icon
  List_Handler on_icon_press_r;  // tap that began on the row's right icon
  // Called when the back button is released on it, before the list goes to the parentList
  // (which is read after this returns).
  List_Back_Handler on_back_button;
};

class List : public Widget {
 public:
  using Options = List_Options;
  static constexpr std::string_view kind_name = "list";
  static constexpr float title_height = 40;
  static constexpr float tap_slop = 10;
  static constexpr double select_delay_ms = 50;
  static constexpr double slide_ms = 250;  // each way: out, then in

  enum class Part { row, left_icon, right_icon };

  List(const Creation& creation, List_Options options);
  ~List() override;
  std::string_view kind() const override { return kind_name; }

  // The list shown (during a slide: the one coming in). Props["list"] holds its Name.
  const List_Ptr& list() const { return shown_; }

  // Shows another list: the rows move out towards `direction` ("left" or "right"; anything
  // else counts as "left") over slide_ms, then the new list's rows, scrolled to the top, come
  // in from the other side over slide_ms; both halves are linear and timed from this call, so
  // the new rows are drawn exactly slide_ms later and the slide ends exactly 2 × slide_ms
  // later whatever the frame steps. list() and Props["list"] answer the new list at once.
  // The back button follows the rows: it changes when the new rows are drawn. Nothing
  // happens when `list` is already shown (or is nullptr). A set_list during a slide first
  // completes the running slide. Returns whether the list changed.
  bool set_list(List_Ptr list, std::string_view direction);
  // Draws the rows again from the items of the list they show, keeping the scroll position
  // (cut to the new length).
  void update();
  // Replaces list and title at once, without a slide, scrolled to the top.
  void set(List_Ptr list, const std::string& caption);
  // Sets the title; Props["caption"] keeps it.
  void set_caption(const std::string& text) override;
  // Draws title and rows again from Props["caption"] and the items, keeping the scroll.
  void redraw() override;

  void set_on_select(List_Handler h) { options_.on_select = std::move(h); }
  void set_on_icon_press(List_Handler h) { options_.on_icon_press = std::move(h); }
  void set_on_icon_press_r(List_Handler h) { options_.on_icon_press_r = std::move(h); }
  void set_on_back_button(List_Back_Handler h) { options_.on_back_button = std::move(h); }

  float item_height() const { return options_.item_height; }
  float font_size() const { return font_size_; }
  // Top of the rows area in the widget's local units: title_height with a title, else 0.
  float rows_top() const;
  // How far the rows are scrolled up, from 0 to max_scroll().
  float scroll() const { return scroll_; }
  float max_scroll() const;
  void scroll_to(float offset);
  bool sliding() const { return phase_ != Slide::none; }
  bool back_button_shown() const;

  // Where row `index` (from 1) and its parts lie as drawn now, in content units (scroll and
  // slide applied, not cut by the clip); nothing for an index beyond the rows drawn.
  std::optional<platform::Box> row_bounds(int index, Part part = Part::row) const;
  // The back button's box in content units, or nothing while it is hidden.
  std::optional<platform::Box> back_button_bounds() const;

  // {"kind":"list","name","caption","list":Name or null,"rows":[{"caption","iconL","iconR"}],
  //  "scroll","back_button","sliding"} for tree dumps and the automation driver; the rows
  // are those drawn (until update(), not the items' later changes).
  nlohmann::json describe() const;

 private:
  enum class Slide { none, out, in };

  void build_frame();
  void build_title();
  void build_rows();
  void apply_scroll();
  void store_list_prop();
  void finish_slide();
  // Moves the rows to where the slide stands `now_ms` (a frame listener while sliding): out
  // over the first slide_ms, the new rows drawn at slide_ms, in over the next slide_ms.
  void step_slide(double now_ms);
  void stop_slide_listener();
  void removing() override;
  bool on_rows_touch(const platform::Touch_Event& event);
  bool on_back_touch(platform::Node& self, const platform::Touch_Event& event);
  void press_back();
  void fire(const List_Handler& handler, int index);
  // The row and part under a point of the rows area (viewport local units); row -1 for none.
  std::pair<int, Part> part_at(platform::Point local) const;
  float icon_size() const;

  List_Options options_;
  float width_ = 0;
  float height_ = 0;
  float font_size_ = 16;
  List_Ptr shown_;  // the list shown, or coming in during a slide
  List_Ptr drawn_;  // the list whose rows are drawn now
  struct Drawn_Row {
    std::string caption;
    int iconL = 0;
    int iconR = 0;
  };
  std::vector<Drawn_Row> rows_;  // the rows as drawn at the last refresh
  float scroll_ = 0;

  platform::Group* frame_group_ = nullptr;
  platform::Group* title_group_ = nullptr;
  platform::Image* back_button_ = nullptr;
  platform::Group* viewport_ = nullptr;  // clipped rows area
  platform::Rect* touch_pad_ = nullptr;  // takes the rows area's touches
  platform::Group* content_ = nullptr;   // the rows; x slides, y scrolls

  Slide phase_ = Slide::none;
  float slide_sign_ = -1;  // -1: out to the left, in from the right
  double slide_start_ms_ = 0;
  platform::Listener_Id slide_listener_ = 0;

  struct Press {
    bool active = false;
    platform::Point start;  // content units
    float start_local_y = 0;
    float start_scroll = 0;
    int row = -1;
    Part part = Part::row;
  } press_;
  bool back_pressed_ = false;
  bool tap_due_ = false;  // a tap's handler waits for its delay
};

}  // namespace widgets
