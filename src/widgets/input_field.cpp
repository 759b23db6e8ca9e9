/*
 * Draws a framed line of text and reports touches on it. Each redraw empties one group and
 * rebuilds frame and text there from the caption, theme and box, so the constructor sets the box
 * and creates the group first. The text node of the last redraw is kept to work out the cut string
 * on request.
 */
#include "widgets/input_field.hpp"

#include <algorithm>

#include "platform/text_layout.hpp"
#include "widgets/sprites.hpp"
#include "widgets/toolkit.hpp"

namespace widgets {

Input_Field::Input_Field(const Creation& creation, Input_Field_Options options)
    : Widget(creation, options), options_(std::move(options)) {
  props()["hint"] = options_.hint;
  props()["allowed_characters"] = options_.allowed_characters;
  props()["display_only"] = options_.display_only;
  place(200, static_cast<float>(theme().widgetFrameSize));
  look_ = &group().add<platform::Group>();
  group().on_touch = [this](platform::Node&, const platform::Touch_Event& event) { return on_touch(event); };
  redraw();
}

std::string Input_Field::shown_text() const {
  if (text_ == nullptr) return text();
  return platform::ellipsize(metrics(), text_->style.font, text_->style.size, text_->text, text_->width);
}

void Input_Field::redraw() {
  clear_group(*look_);
  const Theme& t = theme();
  const platform::Box f = frame();
  add_three_piece(*look_, t, t.Frame_Input_L, t.Frame_Input_M, t.Frame_Input_R, {0, 0, f.w, f.h});
  platform::Text_Style style;
  style.font = t.WidgetFont;
  style.size = options_.font_size > 0 ? options_.font_size : t.WidgetFontSize;
  style.align = platform::Align::left;
  std::string shown = text();
  Color color = t.InputTextColor;
  // The hint needs an empty caption and a field that is not display-only.
  if (shown.empty() && !options_.display_only && !options_.hint.empty()) {
    shown = options_.hint;
    color.a *= 0.45f;
  }
  style.color = platform::Fill::solid(color);
  auto& text = look_->add<platform::Text>(shown, style);
  // Margins of 8 in a field 200 wide leave 184; the width never falls below 1.
  text.width = std::max(1.0f, f.w - 2 * t.InputMarginX);
  text.ellipsis = true;
  const float lh = metrics().line_height(style.font, style.size);
  text.position = {t.InputMarginX, f.h / 2 + t.WidgetTextYOffset - lh / 2};
  text.name = name() + "_Text";
  text_ = &text;
}

bool Input_Field::on_touch(const platform::Touch_Event& event) {
  if (event.phase == platform::Touch_Phase::began && enabled()) {
    stage().set_focus(&group(), event.finger);
    if (options_.on_touch_began) {
      // Runs a copy, since the handler may replace the stored one while it runs.
      auto handler = options_.on_touch_began;
      handler(*this, event);
    }
  }
  return true;
}

}  // namespace widgets
