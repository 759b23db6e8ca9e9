// The app's theme: fonts, sizes, offsets, colours, the frame numbers of the widget sheet and
// the icon numbers of the icon sheet. Its images lie in the resource folder "Torvane_Theme/".
#pragma once

#include "widgets/theme.hpp"

namespace widgets {
class Toolkit;
}

// The theme record named "Torvane_Theme".
widgets::Theme Torvane_Theme();

// Makes the record known to the toolkit, so that load_theme("Torvane_Theme", "Torvane_Theme/")
// can load it.
void Register_Torvane_Theme(widgets::Toolkit& toolkit);
