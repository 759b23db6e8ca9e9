/*
 * Draws a push button and turns touches into press and release calls. The constructor sizes the
 * widget, adds the look_ group and routes the group's touches to on_touch(). redraw() empties
 * look_ and rebuilds frame, icon and caption from the current state, so text_ is valid only until
 * the next redraw. tracking_ remembers that a touch began here, while pressed_ only says which
 * frame is drawn.
 */
#include "widgets/button.hpp"

#include <cmath>

#include "platform/text_layout.hpp"
#include "widgets/sprites.hpp"
#include "widgets/toolkit.hpp"

namespace widgets {

namespace {

float text_size_of(const Theme& theme, float font_size) { return font_size > 0 ? font_size : theme.WidgetFontSize; }

}  // namespace

// Adds up the same parts that redraw() lays out, then rounds up so the caption is not cut: text of
// 52.3 without an icon gives 10 + 52.3 + 10 = 72.3, so 73.
float Button::fitted_width(platform::Text_Metrics& metrics, const Theme& theme, const std::string& caption, int icon,
                           float font_size) {
  const float text = metrics.text_width(theme.WidgetFont, text_size_of(theme, font_size), caption);
  const float icon_part = icon > 0 ? theme.ButtonIconSize + theme.MarginX : 0;
  return std::ceil(edge_margin + icon_part + text + edge_margin);
}

Button::Button(const Creation& creation, Button_Options options)
    : Widget(creation, options), options_(std::move(options)) {
  props()["icon"] = options_.icon;
  const float width = fitted_width(metrics(), theme(), caption(), options_.icon, options_.font_size);
  // The size has to be set before redraw(), which lays everything out from frame().
  place(width, static_cast<float>(theme().widgetFrameSize));
  look_ = &group().add<platform::Group>();
  group().on_touch = [this](platform::Node&, const platform::Touch_Event& event) { return on_touch(event); };
  redraw();
}

std::string Button::shown_caption() const { return text_ != nullptr ? platform::ellipsize(metrics(), text_->style.font, text_->style.size, caption(), text_->width) : caption(); }

void Button::redraw() {
  clear_group(*look_);
  const Theme& t = theme();
  const platform::Box f = frame();
  if (pressed_) {
    add_three_piece(*look_, t, t.Frame_ButtonDown_L, t.Frame_ButtonDown_M, t.Frame_ButtonDown_R, {0, 0, f.w, f.h});
  } else {
    add_three_piece(*look_, t, t.Frame_Button_L, t.Frame_Button_M, t.Frame_Button_R, {0, 0, f.w, f.h});
  }
  const float middle = f.h / 2 + t.WidgetTextYOffset;
  float left = edge_margin;
  if (add_icon(*look_, t, options_.icon, {edge_margin, middle - t.ButtonIconSize / 2}, t.ButtonIconSize)) {
    left += t.ButtonIconSize + t.MarginX;
  }
  platform::Text_Style style;
  style.font = t.WidgetFont;
  style.size = text_size_of(t, options_.font_size);
  style.color = platform::Fill::solid(t.ButtonTextColor);
  style.align = options_.text_align;
  auto& text = look_->add<platform::Text>(caption(), style);
  text.width = std::max(1.0f, f.w - left - edge_margin);
  text.ellipsis = true;
  const float lh = metrics().line_height(style.font, style.size);
  text.position = {left, middle - lh / 2};
  text_ = &text;
}

void Button::set_pressed(bool on) {
  if (pressed_ == on) return;
  pressed_ = on;
  redraw();
}

bool Button::on_touch(const platform::Touch_Event& event) {
  const platform::Point p = group().content_to_local(event.position);
  const platform::Box f = frame();
  const bool in = p.x >= 0 && p.y >= 0 && p.x <= f.w && p.y <= f.h;
  const auto call = [&](const std::function<void(Button_Event&)>& handler) {
    if (!handler) return;
    auto keep = shared_props();  // the record outlives a handler that destroys the button
    // A copy, since the handler may replace options_.on_release or destroy the button while it
    // runs. For the same reason no member is read after the call.
    auto run = handler;
    Button_Event e{*this, *keep, name(), event.phase, event.position};
    run(e);
  };
  switch (event.phase) {
    case platform::Touch_Phase::began:
      // A disabled button still takes the touch but does not start tracking it, so lifting the
      // finger calls nothing.
      if (!enabled()) return true;
      tracking_ = true;
      stage().set_focus(&group(), event.finger);
      set_pressed(true);
      call(options_.on_press);
      break;
    case platform::Touch_Phase::moved:
      // Sliding off shows the normal frame, sliding back the pressed one; the touch stays tracked.
      if (tracking_) set_pressed(in);
      break;
    case platform::Touch_Phase::ended: {
      // Worked out before tracking_ is cleared. enabled() is asked again because the button may
      // have been disabled while held.
      const bool release = tracking_ && in && enabled();
      tracking_ = false;
      set_pressed(false);
      if (release) call(options_.on_release);
      break;
    }
    case platform::Touch_Phase::cancelled:
      tracking_ = false;
      set_pressed(false);
      break;
  }
  return true;
}

}  // namespace widgets
