// The pictures of the asset program, each drawn in content units on a cairo context
// that the caller has scaled to the wanted pixel density.
#pragma once

#include "Canvas.hpp"

#include <string>

namespace assets {

// Torvane_Widgets: 512 × 512 units, 12 × 12 pieces of 40 units.
void draw_widget_sheet(cairo_t* cr);
// Torvane_Icons: 256 × 256 units, 8 × 8 icons of 32 units.
void draw_icon_sheet(cairo_t* cr, const Font& icon_font);
// GFX_Mask: 256 × 256 units, a white rectangle on black.
void draw_mask(cairo_t* cr);
// A per-language main menu logo, 320 × 125 units: the app name on one or two lines.
void draw_main_logo(cairo_t* cr, const Font& theme_font, const std::string& line_1, const std::string& line_2,
                    const std::string& maker);
// The calculator screen's logo, 320 × 125 units.
void draw_calculator_logo(cairo_t* cr, const Font& theme_font);
// The desktop entry icon, 256 × 256 units.
void draw_app_icon(cairo_t* cr);
// The app icon filling its whole square, for systems that cut icons to a shape of their own.
void draw_maskable_app_icon(cairo_t* cr);

// A cable cross-section centred at (cx, cy) with outer radius r: jacket, insulation
// and a stranded copper core.
void draw_cable_section(cairo_t* cr, double cx, double cy, double r);

}  // namespace assets
