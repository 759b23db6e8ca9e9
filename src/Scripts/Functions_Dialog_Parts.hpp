// The option records of the parts that every dialog window of Functions is made of: the modal
// window in its display group and the buttons in its body, all of the theme "Torvane_Theme".
// Callers place and size the parts and set what differs before creating them.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/display.hpp"
#include "widgets/button.hpp"
#include "widgets/window.hpp"

inline const std::string Dialog_Theme_Name = "Torvane_Theme";

// A modal window with a shadow, in the dialog's display group. With a `close` function it has a
// close box whose release calls it; without one, no close box.
inline widgets::Window_Options Dialog_Window_Options(const std::string& name, platform::Group& group,
                                                     const std::string& caption, int icon,
                                                     std::function<void()> close = {}) {
  widgets::Window_Options window;
  window.name = name;
  window.theme = Dialog_Theme_Name;
  window.parent = group;
  window.caption = caption;
  window.icon = icon;
  window.modal = true;
  window.shadow = true;
  if (close) {
    window.close_button = true;
    window.on_close = [close = std::move(close)](widgets::Window&) { close(); };
  }
  return window;
}

// A button with an icon and a centred caption at (x, y) of the body of the window named
// `window`; a release inside it calls `on_release`. Its width is the toolkit's default
// unless the caller sets one.
inline widgets::Button_Options Dialog_Button_Options(const std::string& name, const std::string& window,
                                                     widgets::Coord x, widgets::Coord y, const std::string& caption,
                                                     int icon, std::function<void()> on_release) {
  widgets::Button_Options button;
  button.name = name;
  button.theme = Dialog_Theme_Name;
  button.parent = window;
  button.x = std::move(x);
  button.y = std::move(y);
  button.caption = caption;
  button.icon = icon;
  button.text_align = platform::Align::center;
  button.on_release = [on_release = std::move(on_release)](widgets::Button_Event&) { on_release(); };
  return button;
}
