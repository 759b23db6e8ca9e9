// Drawing theme pieces and icons as image nodes.
#pragma once

#include <vector>

#include "platform/display.hpp"
#include "widgets/theme.hpp"

namespace widgets {

// The frames of the widget sheet that the toolkit's widget kinds draw (windows, buttons,
// input fields, lists; pressed looks included), each once. Every frame a widget passes to
// add_piece must be among them, or the sheet is read again when a frame first shows it.
std::vector<int> widget_frames(const Theme& theme);

// Adds frame `frame` of the widget sheet to `group`, drawn over `where` (local units);
// nullptr for frame 0.
platform::Image* add_piece(platform::Group& group, const Theme& theme, int frame, platform::Box where);
// Adds icon `icon` of the icon sheet, `size` units square with its top-left at `at`; nullptr
// for icon 0 (no icon).
platform::Image* add_icon(platform::Group& group, const Theme& theme, int icon, platform::Point at, float size);
// Adds a three-piece strip (left cap, stretched middle, right cap) over `where`: caps as tall
// as the strip and min(frame size, width / 2) wide.
void add_three_piece(platform::Group& group, const Theme& theme, int left, int middle, int right, platform::Box where);
// Adds a nine-slice box over `where`: corners frame-size square (less when the box is
// smaller), edges stretched along, the middle both ways. Frames TL T TR L M R BL B BR.
void add_nine_slice(platform::Group& group, const Theme& theme, const int (&frames)[9], platform::Box where);

}  // namespace widgets
