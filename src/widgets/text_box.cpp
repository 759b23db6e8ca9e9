/*
 * Lays out a caption as wrapped text in a box that can size itself and carry a border. The
 * constructor fixes the style and creates the nodes, then redraw does the sizing: width first,
 * then the height that wrapping at that width calls for, then a border to fit. The text_height and
 * shown_lines methods run the same layout routine, one on a copy with ample height and one on the
 * node as drawn.
 */
#include "widgets/text_box.hpp"

#include <algorithm>

#include "platform/text_layout.hpp"
#include "widgets/toolkit.hpp"

namespace widgets {

Text_Box::Text_Box(const Creation& creation, Text_Box_Options options)
    : Widget(creation, options), options_(std::move(options)) {
  const Theme& t = theme();
  platform::Text_Style style;
  // The system font wins over a named one; it is asked for by an empty font name.
  style.font = options_.system_font ? std::string() : (options_.font.empty() ? t.WidgetFont : options_.font);
  style.size = options_.font_size > 0 ? options_.font_size : t.WidgetFontSize;
  style.color = platform::Fill::solid(options_.color ? *options_.color : t.WidgetTextColor);
  style.align = options_.align;

  border_ = &group().add<platform::Group>();
  text_ = &group().add<platform::Text>(caption(), style);
  text_->padding_left = options_.padding_left;
  text_->padding_right = options_.padding_right;
  text_->padding_top = options_.padding_top;
  text_->line_height = options_.line_height;
  text_->ellipsis = false;
  auto_height_ = !placement().height.has_value();
  if (options_.takes_touches) {
    group().on_touch = [](platform::Node&, const platform::Touch_Event&) { return true; };
  }
  redraw();
}

float Text_Box::text_height() const {
  platform::Text probe;
  probe.text = caption();
  probe.style = text_->style;
  probe.width = text_->width;
  // So tall that lines the node's own height would cut off are still counted.
  probe.height = 1e6f;
  probe.padding_left = text_->padding_left;
  probe.padding_right = text_->padding_right;
  probe.padding_top = text_->padding_top;
  probe.line_height = text_->line_height;
  probe.ellipsis = false;
  const auto lines = platform::layout_text(metrics(), probe);
  const float lh = probe.line_height > 0 ? probe.line_height : metrics().line_height(probe.style.font, probe.style.size);
  // An empty caption still takes one line; three lines of 20 under a padding of 6 give 66.
  return probe.padding_top + lh * static_cast<float>(std::max<std::size_t>(lines.size(), 1));
}

std::vector<std::string> Text_Box::shown_lines() const {
  std::vector<std::string> out;
  for (const auto& line : platform::layout_text(metrics(), *text_)) out.push_back(line.text);
  return out;
}

nlohmann::json Text_Box::describe() const {
  nlohmann::json out = Widget::describe();
  out["lines"] = shown_lines();
  return out;
}

void Text_Box::redraw() {
  text_->text = caption();
  // Width: as given, else the text's natural one-line width.
  float width = 0;
  if (placement().width) {
    width = placement().width->size_in(area().w);
  } else {
    float widest = 0;
    for (const auto& line : platform::split_markup_lines(text_->text)) {
      widest = std::max(widest, metrics().text_width(text_->style.font, text_->style.size, line));
    }
    width = text_->padding_left + widest + text_->padding_right;
  }
  // Must be set before text_height runs, which wraps at this width.
  text_->width = width;
  float height = 0;
  if (auto_height_) {
    // The top padding is added again as room below the text: 66 with a padding of 6 becomes 72.
    height = text_height() + text_->padding_top;
  } else {
    height = placement().height->size_in(area().h);
  }
  place(width, height);
  text_->height = height;

  // The border is rebuilt on each redraw, since its rectangles take the new size.
  clear_group(*border_);
  if (options_.border) {
    const Theme& t = theme();
    const Border_Options& b = *options_.border;
    // The dark outline goes in first, so the light box's solid fill covers it except along the top
    // and left.
    auto& dark = border_->add<platform::Rect>(width, height);
    dark.position = {-1, -1};
    dark.fill = platform::Fill{};
    dark.stroke = t.EmbossColorLow;
    dark.stroke_width = b.line_width;
    dark.corner_radius = b.corner_radius;
    auto& light = border_->add<platform::Rect>(width, height);
    light.fill = platform::Fill::solid(b.fill);
    light.stroke = t.EmbossColorHigh;
    light.stroke_width = b.line_width;
    light.corner_radius = b.corner_radius;
  }
}

}  // namespace widgets
