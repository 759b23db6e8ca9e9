// A text box: text in the line markup ("|" starts a line, "||" leaves an empty one), wrapped
// at word boundaries, optionally inside the app's inset bordered box.
#pragma once

#include "widgets/widget.hpp"

namespace widgets {

// The inset bordered box: a dark outline (EmbossColorLow) one unit up and left of a light one
// (EmbossColorHigh), with rounded corners and a pale fill.
struct Border_Options {
  float corner_radius = 5;
  float line_width = 1;
  Color fill{0.97f, 0.97f, 0.97f, 1};
};

struct Text_Box_Options : Widget_Options {
  std::string font;                 // "": the theme's WidgetFont; use system_font for the system's bold font
  bool system_font = false;         // the device's bold system font (font name "")
  float font_size = 0;              // 0: the theme's WidgetFontSize
  std::optional<Color> color;       // absent: the theme's WidgetTextColor
  platform::Align align = platform::Align::left;
  std::optional<Border_Options> border;
  // Lines start padding_left in, wrap within width − padding_left − padding_right, are laid
  // out from padding_top down, line_height apart (0: the font's line height). A line that does
  // not fit the height entirely is not drawn. An absent height makes the box as tall as its text.
  float padding_left = 4;
  float padding_right = 4;
  float padding_top = 0;
  float line_height = 0;
  bool takes_touches = false;  // when false, touches pass through to what lies below
};

class Text_Box : public Widget {
 public:
  using Options = Text_Box_Options;
  static constexpr std::string_view kind_name = "text";

  Text_Box(const Creation& creation, Text_Box_Options options);
  std::string_view kind() const override { return kind_name; }

  platform::Text& text_node() const { return *text_; }
  // The lines as drawn.
  std::vector<std::string> shown_lines() const;
  // Adds "lines": shown_lines().
  nlohmann::json describe() const override;
  // The height the laid-out lines take (padding_top included).
  float text_height() const;
  void redraw() override;

 private:
  Text_Box_Options options_;
  platform::Text* text_ = nullptr;
  platform::Group* border_ = nullptr;
  bool auto_height_ = false;
};

}  // namespace widgets
