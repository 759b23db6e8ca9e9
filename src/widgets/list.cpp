/*
 * Draws a list record as rows and turns touches on them into scrolling, delayed handler calls or a
 * slide to another list. Two pointers carry the state: `shown_` is the list the widget answers
 * for, `drawn_` the one whose rows are on screen, and they differ only in the first half of a
 * slide. A change of list sets `shown_` at once, and a frame listener later moves it to `drawn_`
 * and rebuilds title and rows. Touches are resolved against `rows_`, a copy of what was last
 * drawn, so later edits of the items count only after an update.
 */
#include "widgets/list.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "widgets/sprites.hpp"
#include "widgets/toolkit.hpp"

namespace widgets {

namespace {

// Inner margins of a row: icons sit this far from the row's ends, the caption this far from
// an icon or from the end without one.
float icon_inset(const Theme& t) { return 2 * t.MarginX; }
float caption_gap(const Theme& t) { return 2 * t.MarginX; }
// Width of the list frame's outline at its left, right and bottom edges.
constexpr float outline = 1;

}  // namespace

// The builders read the size, the font size and `drawn_`, and fill the groups made here, so all of
// these have to be set before the three build calls. The title group is added after the viewport
// and so lies over it.
List::List(const Creation& creation, List_Options options)
    : Widget(creation, options), options_(std::move(options)) {
  const platform::Box box = place(area().w, area().h);
  width_ = box.w;
  height_ = box.h;
  font_size_ = options_.font_size > 0 ? options_.font_size : theme().WidgetFontSize;
  // A height of zero or less is replaced because finding the touched row divides by it.
  if (options_.item_height <= 0) options_.item_height = 50;
  props()["itemHeight"] = options_.item_height;
  props()["fontSize"] = font_size_;
  shown_ = options_.list;
  drawn_ = shown_;
  store_list_prop();

  frame_group_ = &group().add<platform::Group>();
  viewport_ = &group().add<platform::Group>();
  touch_pad_ = &viewport_->add<platform::Rect>();
  touch_pad_->fill = platform::Fill{};
  touch_pad_->on_touch = [this](platform::Node&, const platform::Touch_Event& event) { return on_rows_touch(event); };
  content_ = &viewport_->add<platform::Group>();
  title_group_ = &group().add<platform::Group>();
  build_frame();
  build_title();
  build_rows();
}

float List::icon_size() const { return theme().ListIconSize; }

float List::rows_top() const { return caption().empty() ? 0 : title_height; }

// Ten rows of 50 in a list 240 high with a title give 500 - (240 - 40) = 300. Rows that fit give
// 0, which also keeps the range valid for the clamps that use it.
float List::max_scroll() const {
  const float rows_h = static_cast<float>(rows_.size()) * options_.item_height;
  return std::max(0.0f, rows_h - (height_ - rows_top()));
}

void List::scroll_to(float offset) {
  scroll_ = std::clamp(offset, 0.0f, max_scroll());
  apply_scroll();
}

void List::apply_scroll() { content_->position.y = -scroll_; }

bool List::back_button_shown() const { return back_button_ != nullptr; }

// A missing list and a list without a name are both stored as null.
void List::store_list_prop() {
  if (shown_ && !shown_->Name.empty()) {
    props()["list"] = shown_->Name;
  } else {
    props()["list"] = nullptr;
  }
}

void List::build_frame() {
  clear_group(*frame_group_);
  const Theme& t = theme();
  const int frames[9] = {t.Frame_List_TL, t.Frame_List_T,  t.Frame_List_TR, t.Frame_List_L, t.Frame_List_M,
                         t.Frame_List_R,  t.Frame_List_BL, t.Frame_List_B,  t.Frame_List_BR};
  add_nine_slice(*frame_group_, t, frames, {0, 0, width_, height_});
}

// Also sets the position, clip and touch area of the rows, which depend on whether there is a
// title. That is why the return for an empty caption comes only after them. Clearing the group
// removes the old button node, so the pointer to it and its pressed state are reset as well.
void List::build_title() {
  clear_group(*title_group_);
  back_button_ = nullptr;
  back_pressed_ = false;
  const std::string text = caption();
  const float top = rows_top();
  viewport_->position = {0, top};
  // The rows are cut inside the frame's one-unit outline, which stays visible beside them.
  viewport_->clip = platform::Box{outline, 0, std::max(0.0f, width_ - 2 * outline),
                                  std::max(0.0f, height_ - top - outline)};
  touch_pad_->width = width_;
  touch_pad_->height = std::max(0.0f, height_ - top);
  if (text.empty()) return;

  const Theme& t = theme();
  const float size = static_cast<float>(t.widgetFrameSize);
  platform::Text_Style style;
  style.font = t.WidgetFont;
  style.size = font_size_;
  style.align = platform::Align::center;
  const float lh = metrics().line_height(style.font, style.size);
  const float text_y = title_height / 2 + t.WidgetTextYOffset - lh / 2;
  // The caption leaves room for the back button at either side so that it stays centred.
  const float text_w = std::max(1.0f, width_ - 2 * size);
  style.color = platform::Fill::solid(t.WindowCaptionColor2);
  auto& shadow = title_group_->add<platform::Text>(text, style);
  shadow.width = text_w;
  shadow.position = {size + 1, text_y + 1};
  style.color = platform::Fill::solid(t.WindowCaptionColor1);
  auto& caption_text = title_group_->add<platform::Text>(text, style);
  caption_text.width = text_w;
  caption_text.position = {size, text_y};
  caption_text.name = "list caption";

  // Asks `drawn_`, not `shown_`, so the button changes together with the rows in mid-slide.
  // Without a caption this point is not reached and there is no back button, even if the list has
  // a parent.
  if (drawn_ && drawn_->parentList) {
    back_button_ = add_piece(*title_group_, t, t.Frame_List_BackButton, {0, 0, size, size});
    if (back_button_ != nullptr) {
      back_button_->name = "list back button";
      back_button_->on_touch = [this](platform::Node& self, const platform::Touch_Event& event) {
        return on_back_touch(self, event);
      };
    }
  }
}

void List::build_rows() {
  clear_group(*content_);
  rows_.clear();
  const Theme& t = theme();
  const float ih = options_.item_height;
  const float is = icon_size();
  platform::Text_Style style;
  style.font = t.WidgetFont;
  style.size = font_size_;
  style.color = platform::Fill::solid(t.ListItemTextColor);
  const float lh = metrics().line_height(style.font, style.size);
  if (drawn_) {
    float y = 0;
    for (const List_Item& item : drawn_->items) {
      // Keeps what is drawn, so that hit tests, the scroll range and describe() agree with the
      // screen even when the items change afterwards.
      rows_.push_back({item.caption, item.iconL, item.iconR});
      auto& row = content_->add<platform::Group>();
      row.position = {0, y};
      row.name = "list row";
      add_piece(row, t, t.Frame_List_ItemBG, {0, 0, width_, ih});
      float left = caption_gap(t);
      float right = width_ - caption_gap(t);
      // The caption gives up room only for an icon that was really added. With MarginX 4, icons of
      // 32 and a width of 300 it runs from 8 to 292 without icons and from 48 to 252 with both.
      if (add_icon(row, t, item.iconL, {icon_inset(t), (ih - is) / 2}, is)) left = icon_inset(t) + is + caption_gap(t);
      if (add_icon(row, t, item.iconR, {width_ - icon_inset(t) - is, (ih - is) / 2}, is)) {
        right = width_ - icon_inset(t) - is - caption_gap(t);
      }
      auto& text = row.add<platform::Text>(item.caption, style);
      text.width = std::max(1.0f, right - left);
      text.ellipsis = true;
      text.position = {left, ih / 2 + t.WidgetTextYOffset - lh / 2};
      y += ih;
    }
  }
  // The new rows may be fewer. A scroll of 300 over ten rows becomes 100 when six rows of 50 are
  // left in a 200 high area.
  scroll_ = std::clamp(scroll_, 0.0f, max_scroll());
  apply_scroll();
}

void List::update() {
  build_title();
  build_rows();
}

void List::redraw() { update(); }

void List::set_caption(const std::string& text) {
  // Written to Props first, because update() reads the caption from there. The rows are rebuilt
  // too, as gaining or losing the title changes the room they have.
  props()["caption"] = text;
  update();
}

void List::set(List_Ptr list, const std::string& caption) {
  finish_slide();
  shown_ = std::move(list);
  drawn_ = shown_;
  store_list_prop();
  props()["caption"] = caption;
  // A finger still down would otherwise go on dragging the new rows from the old list's scroll
  // position.
  press_.active = false;
  scroll_ = 0;
  update();
}

bool List::set_list(List_Ptr list, std::string_view direction) {
  // The comparison is with the incoming list, so asking again for the list that is sliding in lets
  // that slide run on.
  if (!list || list == shown_) return false;
  finish_slide();
  shown_ = std::move(list);
  store_list_prop();
  press_.active = false;
  slide_sign_ = direction == "right" ? 1.0f : -1.0f;
  phase_ = Slide::out;
  slide_start_ms_ = stage().clock().now_ms();
  // The listener holds a bare `this` and a weak handle on the rows group. If the group has gone
  // with a parent, the listener removes itself instead of moving it.
  const std::weak_ptr<void> rows_life = content_->life();
  slide_listener_ = stage().add_frame_listener([this, rows_life](double now_ms) {
    if (rows_life.expired()) {
      stop_slide_listener();
      return;
    }
    step_slide(now_ms);
  });
  return true;
}

void List::step_slide(double now_ms) {
  // Frame steps of 1000/60 ms carry rounding errors; within a microsecond of a boundary is on it.
  constexpr double tolerance = 1e-6;
  // With a width of 300 and a slide to the left, x is -150 at 125 ms. At 250 ms the new rows are
  // drawn at +300, at 375 ms they are at +150 and at 500 ms they rest at 0.
  const double elapsed = now_ms - slide_start_ms_;
  if (phase_ == Slide::out) {
    if (elapsed < slide_ms - tolerance) {
      content_->position.x = slide_sign_ * width_ * static_cast<float>(elapsed / slide_ms);
      return;
    }
    drawn_ = shown_;
    scroll_ = 0;
    build_title();
    build_rows();
    phase_ = Slide::in;
  }
  // The first half falls through to here after the swap, so one late frame can do both: at 600 ms
  // the new rows are drawn and put at rest in the same call.
  if (phase_ != Slide::in) return;
  const double progress = (elapsed - slide_ms) / slide_ms;
  if (progress >= 1 - tolerance) {
    content_->position.x = 0;
    phase_ = Slide::none;
    stop_slide_listener();
    return;
  }
  // The swap may happen a hair before 250 ms because of the tolerance, which would make the
  // progress slightly negative; it is held at 0.
  content_->position.x = -slide_sign_ * width_ * static_cast<float>(1 - std::max(0.0, progress));
}

// An id of 0 means that no listener is registered, so calling this again does nothing.
void List::stop_slide_listener() {
  if (slide_listener_ != 0) stage().remove_frame_listener(slide_listener_);
  slide_listener_ = 0;
}

// Puts a running slide at its end at once: the shown list's rows at rest.
void List::finish_slide() {
  if (phase_ == Slide::none) return;
  stop_slide_listener();
  phase_ = Slide::none;
  content_->position.x = 0;
  // In the second half the new rows are already drawn and need only their resting position.
  if (drawn_ != shown_) {
    drawn_ = shown_;
    scroll_ = 0;
    build_title();
    build_rows();
  }
}

// The frame listener captures `this` and must not outlive the widget.
List::~List() { stop_slide_listener(); }

void List::removing() { stop_slide_listener(); }

std::pair<int, List::Part> List::part_at(platform::Point local) const {
  if (local.y < 0 || local.x < 0 || local.x > width_) return {-1, Part::row};
  const float y = local.y + scroll_;
  // Neither the touch's y nor the scroll is negative here, so the cast to an unsigned index holds.
  // A touch at y 75 with a scroll of 60 gives 135 / 50, which is index 2, the third row.
  const auto index = static_cast<std::size_t>(std::floor(y / options_.item_height));
  if (index >= rows_.size()) return {-1, Part::row};
  const Drawn_Row& item = rows_[index];
  const Theme& t = theme();
  // An icon's touch zone is its column over the row's full height, from the row's end to
  // half the caption gap beyond the icon.
  const float zone = icon_inset(t) + icon_size() + caption_gap(t) / 2;
  Part part = Part::row;
  // The column of an absent icon counts as part of the row. In a row so narrow that both zones
  // overlap, the left icon wins.
  if (item.iconL > 0 && local.x < zone) {
    part = Part::left_icon;
  } else if (item.iconR > 0 && local.x > width_ - zone) {
    part = Part::right_icon;
  }
  return {static_cast<int>(index), part};
}

bool List::on_rows_touch(const platform::Touch_Event& event) {
  using platform::Touch_Phase;
  // Measured in the viewport, which stands still while the rows scroll. In the rows' own units
  // each scroll step would alter the distance dragged.
  const platform::Point local = viewport_->content_to_local(event.position);
  switch (event.phase) {
    case Touch_Phase::began: {
      press_ = {};
      if (sliding() || !enabled() || tap_due_) return true;  // taken, and ignored
      press_.active = true;
      press_.start = event.position;
      press_.start_local_y = local.y;
      press_.start_scroll = scroll_;
      std::tie(press_.row, press_.part) = part_at(local);
      // Focus brings the moves and the release here even when the finger leaves the rows.
      stage().set_focus(touch_pad_, event.finger);
      return true;
    }
    case Touch_Phase::moved:
      // Counted from the start of the press, not from the last move: from a scroll of 100, a
      // finger 30 higher gives 130. Overshoot at an end is therefore taken back when the finger
      // returns.
      if (press_.active) scroll_to(press_.start_scroll - (local.y - press_.start_local_y));
      return true;
    case Touch_Phase::ended: {
      if (!press_.active) return true;
      press_.active = false;
      // Both distances must be below 10; exactly 10 is a drag.
      const bool tap = std::abs(event.position.x - press_.start.x) < tap_slop &&
                       std::abs(event.position.y - press_.start.y) < tap_slop;
      if (!tap) {
        scroll_to(press_.start_scroll - (local.y - press_.start_local_y));
        return true;
      }
      // A tap does not scroll: the rows go back to where the press found them.
      scroll_to(press_.start_scroll);
      if (press_.row < 0) return true;
      switch (press_.part) {
        case Part::row: fire(options_.on_select, press_.row); break;
        case Part::left_icon: fire(options_.on_icon_press, press_.row); break;
        case Part::right_icon: fire(options_.on_icon_press_r, press_.row); break;
      }
      return true;
    }
    case Touch_Phase::cancelled:
      press_.active = false;
      return true;
  }
  return true;
}

// Calls `handler` with row `index` of the list drawn now, select_delay_ms from now, unless
// the list is destroyed before, or its display group went away with a parent (a scene's view).
// Until then the list takes no other tap.
void List::fire(const List_Handler& handler, int index) {
  // Without a handler no timer is started, so `tap_due_` must stay false, as nothing would clear
  // it.
  if (!handler) return;
  // The pointer keeps the tapped list alive through the delay, even if the widget is given another
  // list meanwhile.
  List_Ptr list = drawn_;
  const std::weak_ptr<void> shown = group().life();
  tap_due_ = true;
  stage().clock().after(
      select_delay_ms,
      [this, handler, list, index, shown] {
        // Cleared before the checks and the handler, so taps are accepted again whichever way this
        // ends.
        tap_due_ = false;
        if (shown.expired()) return;
        // The list may have become shorter during the delay.
        if (index < 0 || static_cast<std::size_t>(index) >= list->items.size()) return;
        const std::string widget_name = name();
        List_Handler run = handler;
        List_Event event{*this, list->items[static_cast<std::size_t>(index)], list, index + 1, widget_name};
        run(event);
      },
      life());
}

bool List::on_back_touch(platform::Node& self, const platform::Touch_Event& event) {
  using platform::Touch_Phase;
  const Theme& t = theme();
  auto* image = static_cast<platform::Image*>(&self);
  const platform::Point p = self.content_to_local(event.position);
  // Worked out anew for each event: the button looks released when the finger slides off it and
  // pressed again when it comes back. Only a release inside it counts.
  const bool inside = image->local_bounds().contains(p);
  const auto look = [&](bool down) {
    const int frame = down ? t.Frame_List_BackButtonDown : t.Frame_List_BackButton;
    const auto rect = t.piece(frame);
    image->source = rect ? *rect : piece_rect(frame);
  };
  switch (event.phase) {
    case Touch_Phase::began:
      back_pressed_ = !sliding() && enabled();
      if (back_pressed_) {
        look(true);
        stage().set_focus(&self, event.finger);
      }
      return true;
    case Touch_Phase::moved:
      if (back_pressed_) look(inside);
      return true;
    case Touch_Phase::ended:
      if (!back_pressed_) return true;
      back_pressed_ = false;
      // The look is restored before press_back(), which may rebuild the title and destroy this
      // image. Nothing touches the image after that call.
      look(false);
      if (inside) press_back();
      return true;
    case Touch_Phase::cancelled:
      back_pressed_ = false;
      look(false);
      return true;
  }
  return true;
}

// The back button's action: the app's handler first, then a slide to the right to the
// parentList of the shown list as it stands after the handler.
void List::press_back() {
  // The handler may destroy this list, so its life is checked before any member is read again. The
  // handler runs as a copy because it may also replace the stored one.
  const std::weak_ptr<void> alive = life();
  if (options_.on_back_button) {
    List_Back_Handler run = options_.on_back_button;
    List_Back_Event event{*this, shown_, name()};
    run(event);
    if (alive.expired()) return;
  }
  if (shown_ && shown_->parentList) set_list(shown_->parentList, "right");
}

std::optional<platform::Box> List::row_bounds(int index, Part part) const {
  if (index < 1 || static_cast<std::size_t>(index) > rows_.size()) return std::nullopt;
  const Theme& t = theme();
  const float ih = options_.item_height;
  // Positions count from 1 here, unlike in `rows_`: position 3 with rows of 50 starts at 100.
  const float top = static_cast<float>(index - 1) * ih;
  platform::Box local{0, top, width_, ih};
  // The same sum as in part_at(); the two must change together, or the reported boxes no longer
  // match where touches land.
  const float zone = icon_inset(t) + icon_size() + caption_gap(t) / 2;
  if (part == Part::left_icon) local = {0, top, zone, ih};
  if (part == Part::right_icon) local = {width_ - zone, top, zone, ih};
  // Converting through the rows group brings in its scroll and slide offsets.
  const platform::Point a = content_->local_to_content({local.x, local.y});
  const platform::Point b = content_->local_to_content({local.right(), local.bottom()});
  return platform::Box{a.x, a.y, b.x - a.x, b.y - a.y};
}

std::optional<platform::Box> List::back_button_bounds() const {
  if (back_button_ == nullptr) return std::nullopt;
  return back_button_->content_bounds();
}

nlohmann::json List::describe() const {
  nlohmann::json rows = nlohmann::json::array();
  for (const Drawn_Row& row : rows_) {
    rows.push_back({{"caption", row.caption}, {"iconL", row.iconL}, {"iconR", row.iconR}});
  }
  // "list" names the incoming list while "rows" holds the drawn ones, so they belong to different
  // lists during the first half of a slide.
  nlohmann::json out = {{"kind", kind_name},
                        {"name", name()},
                        {"caption", caption()},
                        {"list", shown_ && !shown_->Name.empty() ? nlohmann::json(shown_->Name) : nlohmann::json()},
                        {"rows", std::move(rows)},
                        {"scroll", scroll_},
                        {"back_button", back_button_shown()},
                        {"sliding", sliding()}};
  return out;
}

}  // namespace widgets
