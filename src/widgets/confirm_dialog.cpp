/*
 * Builds a modal dialog with centred text over a row of equally wide buttons. window_options()
 * measures the text first, because the Window base needs its height before the dialog exists; the
 * constructor then lays out the same text and the buttons inside that frame. Releasing a button
 * calls the app's handler with the button's position, counted from 1, and then destroys the dialog
 * if the handler has not.
 */
#include "widgets/confirm_dialog.hpp"

#include <algorithm>

#include "platform/text_layout.hpp"
#include "widgets/button.hpp"
#include "widgets/toolkit.hpp"

namespace widgets {

namespace {

constexpr float side_margin = 10;   // text and buttons from the dialog's sides
constexpr float text_top = 10;      // text below the title bar
constexpr float text_gap = 14;      // text to the button row
constexpr float bottom_margin = 14; // button row to the dialog's bottom edge
constexpr float button_gap = 8;     // between two buttons

float text_size(const Theme& theme, float font_size) { return font_size > 0 ? font_size : theme.WidgetFontSize; }

// Used for the measuring probe and for the shown text, so both wrap by the same rules. The huge
// height keeps it from limiting the layout while lines are counted; the constructor then sets the
// real one.
void setup_text(platform::Text& text, const Theme& theme, const Confirm_Dialog_Options& options, float width) {
  platform::Text_Style style;
  style.font = theme.WidgetFont;
  style.size = text_size(theme, options.font_size);
  style.color = platform::Fill::solid(theme.WidgetTextColor);
  style.align = platform::Align::center;
  text.text = options.text;
  text.style = style;
  text.width = std::max(1.0f, width - 2 * side_margin);
  text.height = 1e6f;
  text.ellipsis = false;
}

float text_height(platform::Text_Metrics& metrics, const platform::Text& text) {
  const auto lines = platform::layout_text(metrics, text);
  return metrics.line_height(text.style.font, text.style.size) * static_cast<float>(lines.size());
}

}  // namespace

Window_Options Confirm_Dialog::window_options(const Creation& creation, const Confirm_Dialog_Options& options) {
  Window_Options w;
  // Copies the shared widget options; it comes first because it would overwrite the width set
  // below.
  static_cast<Widget_Options&>(w) = options;
  const float width = options.width ? options.width->size_in(creation.area.w) : creation.area.w * 0.75f;
  w.width = width;
  platform::Text probe;
  setup_text(probe, creation.theme, options, width);
  const float text_h = options.text.empty() ? 0 : text_height(creation.toolkit.stage().metrics(), probe);
  const float button_h = options.buttons.empty() ? 0 : static_cast<float>(creation.theme.widgetFrameSize);
  // A text 60 high and buttons 40 high give title_height + 10 + 60 + 14 + 40 + 14 = title_height +
  // 138. The gaps stay when text or buttons are missing.
  w.height = Window::title_height + text_top + text_h + text_gap + button_h + bottom_margin;
  w.icon = options.icon;
  w.modal = true;
  w.shadow = true;
  w.close_button = false;
  w.tap_to_front = false;
  return w;
}

Confirm_Dialog::Confirm_Dialog(const Creation& creation, Confirm_Dialog_Options options)
    : Window(creation, window_options(creation, options)), options_(std::move(options)) {
  props()["text"] = options_.text;
  const platform::Box f = frame();
  const Theme& t = theme();
  auto& text = body().add<platform::Text>();
  setup_text(text, t, options_, f.w);
  text.name = name() + "_Text";
  text.position = {side_margin, text_top};
  text.height = options_.text.empty() ? 0 : text_height(metrics(), text);
  if (text.height <= 0) text.visible = false;

  const auto n = static_cast<int>(options_.buttons.size());
  if (n == 0) return;
  // For a frame 300 wide and three buttons: (300 - 20 - 16) / 3 = 88, placed at x 10, 106 and 202,
  // so the last ends at 290.
  const float button_w = (f.w - 2 * side_margin - button_gap * static_cast<float>(n - 1)) / static_cast<float>(n);
  // Counted from the body's top, so the title bar is taken off the frame's height.
  const float button_y = f.h - Window::title_height - bottom_margin - static_cast<float>(t.widgetFrameSize);
  for (int i = 0; i < n; ++i) {
    const Dialog_Button& entry = options_.buttons[static_cast<std::size_t>(i)];
    Button_Options b;
    b.name = button_name(i + 1);
    b.theme = options_.theme;
    b.parent = body();
    b.x = side_margin + static_cast<float>(i) * (button_w + button_gap);
    b.y = button_y;
    b.width = button_w;
    b.caption = entry.caption;
    b.icon = entry.icon;
    b.text_align = platform::Align::center;
    const int position = i + 1;
    b.on_release = [self = platform::Weak_Ref<Confirm_Dialog>(this), position](Button_Event&) {
      Confirm_Dialog* dialog = self.get();
      if (dialog == nullptr) return;
      if (dialog->options_.on_release) {
        // A copy, because the handler may destroy the dialog and options_ with it.
        auto handler = dialog->options_.on_release;
        handler(position, *dialog);
      }
      // Checked again after the handler, which may have destroyed the dialog already.
      if (self) dialog->destroy();
    };
    toolkit().create<Button>(std::move(b));
  }
}

std::string Confirm_Dialog::button_name(int position) const { return name() + "_Button_" + std::to_string(position); }

}  // namespace widgets
