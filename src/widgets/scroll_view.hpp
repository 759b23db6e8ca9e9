// A scroll view: a clipped area, without background, whose content scrolls vertically by
// dragging. The scroll range covers the larger of the given scroll extent and the content as
// laid out, so content taller than the extent can still be scrolled into view.
#pragma once

#include "widgets/widget.hpp"

namespace widgets {

struct Scroll_View_Options : Widget_Options {
  float scroll_width = 0;   // the scroll extent; 0: the view's size
  float scroll_height = 0;
};

class Scroll_View : public Widget {
 public:
  using Options = Scroll_View_Options;
  static constexpr std::string_view kind_name = "scroll_view";

  Scroll_View(const Creation& creation, Scroll_View_Options options);
  std::string_view kind() const override { return kind_name; }

  // The group to put content in (widgets take it as their parent group).
  platform::Group& content() const { return *content_; }
  float scroll_y() const { return scroll_y_; }
  void scroll_to(float y);
  // The largest scroll position: the extent (or the content, when taller) less the view height.
  float max_scroll() const;
  void set_scroll_extent(float width, float height);
  // Adds "scroll_y" and "max_scroll".
  nlohmann::json describe() const override;

 private:
  bool on_touch(const platform::Touch_Event& event);

  Scroll_View_Options options_;
  platform::Group* content_ = nullptr;
  float scroll_y_ = 0;
  float drag_start_scroll_ = 0;
};

}  // namespace widgets
