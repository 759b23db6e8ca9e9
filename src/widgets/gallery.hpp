// A gallery of the toolkit: every widget kind and every icon of the theme's sheet with its
// number, for looking at the theme on a real screen.
#pragma once

#include <string>

#include "platform/display.hpp"
#include "widgets/toolkit.hpp"

namespace widgets {

enum class Gallery_Page {
  widgets_and_icons,  // window, buttons (normal, pressed, disabled, cut caption), input fields,
                      // text boxes, scroll view, and the 64 icons with their numbers
  lists_and_dialogs,  // list with a back button and icons, modal confirm dialog over it
};

// Builds the page into `parent` (at the content area's origin) with widgets of the loaded
// theme `theme`. Widget names begin with "Gallery_".
void build_gallery(Toolkit& toolkit, platform::Group& parent, const std::string& theme,
                   Gallery_Page page = Gallery_Page::widgets_and_icons);

}  // namespace widgets
