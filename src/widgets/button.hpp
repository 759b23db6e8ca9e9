// A push button: three-piece frame (normal, pressed while held), icon and caption.
#pragma once

#include <functional>

#include "widgets/widget.hpp"

namespace widgets {

class Button;

// What a button's handlers get. `Props` is the button's own property record (not a copy):
// the app may write into it (Selection, caption) and keep the event to do so later while the
// button lives.
struct Button_Event {
  Button& button;
  nlohmann::json& Props;
  std::string name;
  platform::Touch_Phase phase = platform::Touch_Phase::ended;
  platform::Point position;  // content units
};

struct Button_Options : Widget_Options {
  int icon = 0;                               // icon number at the left; 0 = none
  float font_size = 0;                        // 0: the theme's WidgetFontSize
  platform::Align text_align = platform::Align::left;
  // Called on a release inside the button (not when the finger is lifted elsewhere).
  std::function<void(Button_Event&)> on_release;
  // Called when a touch begins on the button.
  std::function<void(Button_Event&)> on_press;
};

class Button : public Widget {
 public:
  using Options = Button_Options;
  static constexpr std::string_view kind_name = "button";
  // Space between the frame's edge and the icon or caption, at either end.
  static constexpr float edge_margin = 10;

  Button(const Creation& creation, Button_Options options);
  std::string_view kind() const override { return kind_name; }

  bool pressed() const { return pressed_; }
  // The caption as drawn (cut with "..." when too wide).
  std::string shown_caption() const;
  void redraw() override;
  void set_on_release(std::function<void(Button_Event&)> handler) { options_.on_release = std::move(handler); }

  // The width a button needs for a caption, an icon (0 = none) and a text size.
  static float fitted_width(platform::Text_Metrics& metrics, const Theme& theme, const std::string& caption,
                            int icon, float font_size);

 private:
  bool on_touch(const platform::Touch_Event& event);
  void set_pressed(bool on);

  Button_Options options_;
  platform::Group* look_ = nullptr;
  platform::Text* text_ = nullptr;
  bool pressed_ = false;
  bool tracking_ = false;  // a touch that began on the button is under way
};

}  // namespace widgets
