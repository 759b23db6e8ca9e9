/*
 * Turns numeric or textual coordinates into boxes and gives a widget its property record and root
 * display group. The constructor fills the record from the options and adds the group to the
 * parent but leaves it unplaced; place() later computes the frame and moves the group. caption()
 * reads the record afresh on each call, so a direct change to it shows at the next redraw. The
 * group is held weakly, so the destructor and set_enabled() test it first.
 */
#include "widgets/widget.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "widgets/toolkit.hpp"

namespace widgets {

Coord::Coord(const std::string& text) : text_(text) {
  if (text == "center") {
    kind_ = Kind::center;
  } else if (text == "left" || text == "top") {
    kind_ = Kind::near_edge;
  } else if (text == "right" || text == "bottom") {
    kind_ = Kind::far_edge;
  } else {
    const bool percent = !text.empty() && text.back() == '%';
    const std::string number = percent ? text.substr(0, text.size() - 1) : text;
    char* end = nullptr;
    // The whole text must be a finite number: "50%" is cut to "50" and gives 50, while "12px"
    // stops at the "p" and a lone "%" leaves nothing, so both become invalid.
    const double v = number.empty() ? 0 : std::strtod(number.c_str(), &end);
    if (number.empty() || end == nullptr || *end != '\0' || !std::isfinite(v)) {
      kind_ = Kind::invalid;
    } else {
      kind_ = percent ? Kind::percent : Kind::units;
      value_ = v;
    }
  }
}

float Coord::size_in(float ref) const {
  switch (kind_) {
    case Kind::units: return static_cast<float>(value_);
    case Kind::percent: return ref * static_cast<float>(value_) / 100.0f;
    case Kind::center:
    case Kind::near_edge:
    case Kind::far_edge: return ref;
    case Kind::invalid: break;
  }
  // An invalid coordinate gives size 0 here, and the area's origin in position_in().
  return 0;
}

float Coord::position_in(float origin, float ref, float own) const {
  switch (kind_) {
    case Kind::units: return origin + static_cast<float>(value_);
    case Kind::percent: return origin + ref * static_cast<float>(value_) / 100.0f;
    // An item 200 long in an area of 320 starting at 0 lands at 60.
    case Kind::center: return origin + (ref - own) / 2;
    case Kind::near_edge: return origin;
    case Kind::far_edge: return origin + ref - own;
    case Kind::invalid: break;
  }
  return origin;
}

nlohmann::json Coord::to_json() const {
  // Text is empty for coordinates built from a number, so those go out as numbers.
  if (kind_ == Kind::units && text_.empty()) return value_;
  return text_;
}

Widget::Widget(const Creation& creation, const Widget_Options& options)
    : toolkit_(creation.toolkit),
      theme_(creation.theme),
      name_(options.name),
      props_(std::make_shared<Props>(options.extra.is_object() ? options.extra : nlohmann::json::object())),
      window_(creation.window),
      area_(creation.area),
      placement_(options),
      enabled_(options.enabled) {
  Props& p = *props_;
  // Written after the extra properties were copied in, so these values replace extras of the same
  // name; width and height do so only when given.
  p["name"] = name_;
  p["caption"] = options.caption;
  p["theme"] = options.theme;
  p["x"] = options.x.to_json();
  p["y"] = options.y.to_json();
  if (options.width) p["width"] = options.width->to_json();
  if (options.height) p["height"] = options.height->to_json();
  // The extras now live in the record, so the stored placement drops its duplicate.
  placement_.extra = nullptr;
  auto& group = creation.parent.add<platform::Group>();
  group.name = name_;
  if (!enabled_) group.alpha = theme_.WidgetDisabledAlpha;
  group_ = group;
}

Widget::~Widget() {
  if (platform::Group* group = group_.get()) group->remove_self();
}

std::string Widget::caption() const {
  const auto it = props_->find("caption");
  if (it == props_->end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  if (it->is_number()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14g", it->get<double>());
    return buffer;
  }
  if (it->is_boolean()) return it->get<bool>() ? "true" : "false";
  return it->dump();
}

void Widget::set_caption(const std::string& text) {
  (*props_)["caption"] = text;
  redraw();
}

nlohmann::json Widget::describe() const { return {{"kind", std::string(kind())}, {"props", *props_}}; }

void Widget::set_enabled(bool on) {
  enabled_ = on;
  if (platform::Group* group = group_.get()) group->alpha = on ? 1.0f : theme_.WidgetDisabledAlpha;
}

void Widget::destroy() { toolkit_.destroy(*this); }

bool Widget::destroyed() const { return life_ == nullptr; }

platform::Box Widget::place(float default_width, float default_height) {
  // Sizes come before positions because centred and far-edge positions depend on them.
  const float w = placement_.width ? placement_.width->size_in(area_.w) : default_width;
  const float h = placement_.height ? placement_.height->size_in(area_.h) : default_height;
  const float x = placement_.x.position_in(area_.x, area_.w, w);
  const float y = placement_.y.position_in(area_.y, area_.h, h);
  frame_ = {x, y, w, h};
  group_->position = {x, y};
  return frame_;
}

platform::Stage& Widget::stage() const { return toolkit_.stage(); }

platform::Text_Metrics& Widget::metrics() const { return toolkit_.stage().metrics(); }

void Widget::clear_group(platform::Group& group) {
  // Children are gathered first so that the list isn't walked while they remove themselves from
  // it.
  std::vector<platform::Node*> children;
  for (const auto& child : group.children()) {
    if (child->alive()) children.push_back(child.get());
  }
  for (platform::Node* child : children) child->remove_self();
}

}  // namespace widgets
