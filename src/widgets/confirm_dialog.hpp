// A confirm dialog: a modal window centred on the content area with a title and icon, a
// centred text and one row of equal-width buttons. Releasing a button calls the handler with
// the button's position (1 for the first), then the dialog closes.
#pragma once

#include <functional>
#include <vector>

#include "widgets/window.hpp"

namespace widgets {

class Confirm_Dialog;
class Button;

struct Dialog_Button {
  std::string caption;
  int icon = 0;
};

struct Confirm_Dialog_Options : Widget_Options {
  // caption: the title. width: the dialog's width (default 75 % of the content width);
  // x and y default to "center"; the height follows the text.
  int icon = 0;  // title icon
  std::string text;
  std::vector<Dialog_Button> buttons;
  float font_size = 0;  // of the text; 0: the theme's WidgetFontSize
  std::function<void(int position, Confirm_Dialog& dialog)> on_release;

  Confirm_Dialog_Options() {
    x = "center";
    y = "center";
  }
};

class Confirm_Dialog : public Window {
 public:
  using Options = Confirm_Dialog_Options;
  static constexpr std::string_view kind_name = "dialog";

  Confirm_Dialog(const Creation& creation, Confirm_Dialog_Options options);
  std::string_view kind() const override { return kind_name; }

  // The widget name of button `position` (1 for the first): "<dialog name>_Button_<n>".
  std::string button_name(int position) const;

 private:
  static Window_Options window_options(const Creation& creation, const Confirm_Dialog_Options& options);
  Confirm_Dialog_Options options_;
};

}  // namespace widgets
