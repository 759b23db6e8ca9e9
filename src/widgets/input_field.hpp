// An input field: three-piece frame and one line of text (its caption), cut with "..." when
// too wide. The app's fields are display-only: the text changes only through set_caption.
#pragma once

#include <functional>

#include "widgets/widget.hpp"

namespace widgets {

class Input_Field;

struct Input_Field_Options : Widget_Options {
  float font_size = 0;           // 0: the theme's WidgetFontSize
  std::string hint;              // shown, greyed, in an empty field that the device keyboard edits
  std::string allowed_characters;  // kept in Props; used by fields the device keyboard edits
  bool display_only = true;
  // Called when a touch begins on the field. The field keeps the rest of that touch, so
  // whatever the handler opens does not get the lift of the finger.
  std::function<void(Input_Field&, const platform::Touch_Event&)> on_touch_began;
};

class Input_Field : public Widget {
 public:
  using Options = Input_Field_Options;
  static constexpr std::string_view kind_name = "input";

  Input_Field(const Creation& creation, Input_Field_Options options);
  std::string_view kind() const override { return kind_name; }

  // The field's text: its caption.
  std::string text() const { return caption(); }
  void set_text(const std::string& text) { set_caption(text); }
  // The text as drawn (cut with "..." when too wide).
  std::string shown_text() const;
  void redraw() override;
  void set_on_touch_began(std::function<void(Input_Field&, const platform::Touch_Event&)> handler) {
    options_.on_touch_began = std::move(handler);
  }

 private:
  bool on_touch(const platform::Touch_Event& event);

  Input_Field_Options options_;
  platform::Group* look_ = nullptr;
  platform::Text* text_ = nullptr;
};

}  // namespace widgets
