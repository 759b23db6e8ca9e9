/*
 * Scrolls by moving a content group up and down inside a clipped view group. Drags reach on_touch
 * through an invisible surface beneath the content, and both drags and direct calls end in
 * scroll_to, which keeps the offset in range. The range is not stored: max_scroll measures the
 * drawn content on each call, so content added later counts from the next scroll.
 */
#include "widgets/scroll_view.hpp"

#include <algorithm>

#include "platform/text_layout.hpp"
#include "widgets/toolkit.hpp"

namespace widgets {

namespace {

// How far down a node's drawn content reaches, in its parent's units. A text box counts up to
// its last drawn line, not to the bottom of its box.
float drawn_bottom(platform::Text_Metrics& metrics, const platform::Node& node) {
  if (!node.visible) return 0;
  // The anchor is in the node's own units, so it is scaled before it is taken off: position 100,
  // anchor 20 and scale 2 put the top at 60.
  const float top = node.position.y - node.anchor.y * node.y_scale;
  if (const auto* group = dynamic_cast<const platform::Group*>(&node)) {
    float bottom = 0;
    for (const auto& child : group->children()) bottom = std::max(bottom, drawn_bottom(metrics, *child));
    return top + bottom * node.y_scale;
  }
  if (const auto* text = dynamic_cast<const platform::Text*>(&node)) {
    if (text->width > 0 && text->height > 0) {
      const auto lines = platform::layout_text(metrics, *text);
      if (lines.empty()) return top;
      const float lh = text->line_height > 0 ? text->line_height : metrics.line_height(text->style.font, text->style.size);
      return top + (lines.back().y + lh) * node.y_scale;
    }
  }
  return top + node.local_bounds().bottom() * node.y_scale;
}

}  // namespace

Scroll_View::Scroll_View(const Creation& creation, Scroll_View_Options options)
    : Widget(creation, options), options_(std::move(options)) {
  const platform::Box f = place(area().w, area().h);
  props()["scroll_width"] = options_.scroll_width;
  props()["scroll_height"] = options_.scroll_height;
  group().clip = platform::Box{0, 0, f.w, f.h};
  // No background: an invisible surface catches the drags that the content does not take.
  auto& surface = group().add<platform::Rect>(f.w, f.h);
  surface.fill = platform::Fill{};
  surface.on_touch = [this](platform::Node&, const platform::Touch_Event& event) { return on_touch(event); };
  content_ = &group().add<platform::Group>();
  content_->name = name() + "_Content";
}

nlohmann::json Scroll_View::describe() const {
  nlohmann::json out = Widget::describe();
  out["scroll_y"] = scroll_y_;
  out["max_scroll"] = max_scroll();
  return out;
}

float Scroll_View::max_scroll() const {
  const platform::Box f = frame();
  const float extent = options_.scroll_height > 0 ? options_.scroll_height : f.h;
  float content = 0;
  for (const auto& child : content_->children()) content = std::max(content, drawn_bottom(metrics(), *child));
  // A view 300 high with extent 500 and content down to 640 scrolls by up to 340; content and
  // extent that fit give 0, not a negative range.
  return std::max(0.0f, std::max(extent, content) - f.h);
}

void Scroll_View::scroll_to(float y) {
  scroll_y_ = std::clamp(y, 0.0f, max_scroll());
  content_->position = {0, -scroll_y_};
}

void Scroll_View::set_scroll_extent(float width, float height) {
  options_.scroll_width = width;
  options_.scroll_height = height;
  props()["scroll_width"] = width;
  props()["scroll_height"] = height;
  // Brings the offset back into the new range, which may have shrunk.
  scroll_to(scroll_y_);
}

bool Scroll_View::on_touch(const platform::Touch_Event& event) {
  switch (event.phase) {
    case platform::Touch_Phase::began:
      drag_start_scroll_ = scroll_y_;
      // The surface is the group's first child because the constructor adds it before the content.
      if (auto* surface = group().children().empty() ? nullptr : group().children().front().get()) {
        stage().set_focus(surface, event.finger);
      }
      break;
    case platform::Touch_Phase::moved:
    // Measured from the start of the drag, not added up per event: scroll 100 and a finger moved
    // from 200 to 150 give 150.
    case platform::Touch_Phase::ended: scroll_to(drag_start_scroll_ - (event.position.y - event.start.y)); break;
    case platform::Touch_Phase::cancelled: break;
  }
  return true;
}

}  // namespace widgets
