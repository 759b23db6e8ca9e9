// The app's logos and desktop icon: the app name in the theme font beside a drawn
// conductor (a cable cross-section, or a cable stripped to its copper strands).
#include "Assets.hpp"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr Colour ink = hex(0x22364b);
constexpr Colour accent = hex(0x1f73c4);
constexpr Colour maker_grey = hex(0x6a7a8a);

void radial_fill(cairo_t* cr, double cx, double cy, double r, Colour inner, Colour outer) {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r * 1.05);
    cairo_pattern_add_color_stop_rgba(pattern, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * pi);
}

// Fills the current path with a horizontal cylinder shading between y0 and y1.
void fill_cylinder(cairo_t* cr, double y0, double y1, Colour edge, Colour light, Colour body) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, edge.r, edge.g, edge.b, edge.a);
    cairo_pattern_add_color_stop_rgba(pattern, 0.3, light.r, light.g, light.b, light.a);
    cairo_pattern_add_color_stop_rgba(pattern, 0.75, body.r, body.g, body.b, body.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, edge.r, edge.g, edge.b, edge.a);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Largest font size up to `size` at which `text` fits into `width`.
double fitted_size(cairo_t* cr, const Font& font, const std::string& text, double size, double width) {
    const double w = text_width(cr, font, text, size);
    return w > width ? size * width / w : size;
}

}  // namespace

void draw_cable_section(cairo_t* cr, double cx, double cy, double r) {
    // Jacket.
    circle(cr, cx, cy, r);
    radial_fill(cr, cx, cy, r, hex(0x4c5e70), hex(0x1c2835));
    // Insulation ring.
    circle(cr, cx, cy, r * 0.8);
    radial_fill(cr, cx, cy, r * 0.8, hex(0x6db8f7), hex(0x1762b3));
    // Copper core of 19 strands: one in the middle, rings of 6 and 12 around it.
    const double core = r * 0.6;
    circle(cr, cx, cy, core);
    fill(cr, hex(0x5a2e12));
    const double s = core / 5;
    auto strand = [&](double x, double y) {
        circle(cr, x, y, s * 0.97);
        radial_fill(cr, x, y, s, hex(0xffc48a), hex(0xb35f22));
    };
    strand(cx, cy);
    for (int i = 0; i < 6; ++i) {
        const double a = i * pi / 3;
        strand(cx + 2 * s * std::cos(a), cy + 2 * s * std::sin(a));
    }
    for (int i = 0; i < 12; ++i) {
        const double a = i * pi / 6 + pi / 12;
        strand(cx + 3.93 * s * std::cos(a), cy + 3.93 * s * std::sin(a));
    }
    // A soft highlight on the jacket rim.
    circle(cr, cx, cy, r - 0.75);
    stroke(cr, hex(0xffffff, 0.12), 1.5);
}

void draw_main_logo(cairo_t* cr, const Font& theme_font, const std::string& line_1, const std::string& line_2,
                    const std::string& maker) {
    draw_cable_section(cr, 62, 62.5, 47);
    const double left = 124, width = 320 - left - 10;
    const double size = std::min(fitted_size(cr, theme_font, line_1, 44, width),
                                 fitted_size(cr, theme_font, line_2, 44, width));
    // The block (two name lines, a short rule, the maker's name) is centred vertically:
    // from the first line's cap height down to the maker line's descenders.
    const double cap = size * 0.71, line_gap = size * 0.93, rule_gap = 9, maker_size = 13;
    const double block = cap + line_gap + rule_gap + 2 + 5 + maker_size;
    const double baseline_1 = (125 - block) / 2 + cap;
    const double baseline_2 = baseline_1 + line_gap;
    const double rule_y = baseline_2 + rule_gap;
    draw_text(cr, theme_font, line_1, size, left, baseline_1, ink);
    draw_text(cr, theme_font, line_2, size, left, baseline_2, accent);
    cairo_rectangle(cr, left + 1, rule_y, 34, 2);
    fill(cr, hex(0xf0a04b));
    draw_text(cr, theme_font, maker, maker_size, left + 1, rule_y + 2 + 5 + maker_size * 0.71, maker_grey);
}

void draw_calculator_logo(cairo_t* cr, const Font& theme_font) {
    const std::string title = "Conductor Ampacity";
    const double size = fitted_size(cr, theme_font, title, 36, 296);
    const double w = text_width(cr, theme_font, title, size);
    draw_text(cr, theme_font, title, size, (320 - w) / 2, 44, ink);

    // A cable stripped in steps: jacket, insulation, then the twisted copper strands.
    const double cy = 76;
    cairo_move_to(cr, 196, cy - 13);
    cairo_line_to(cr, 37, cy - 13);
    cairo_arc_negative(cr, 37, cy, 13, 3 * pi / 2, pi / 2);
    cairo_line_to(cr, 196, cy + 13);
    cairo_close_path(cr);
    fill_cylinder(cr, cy - 13, cy + 13, hex(0x1c2835), hex(0x5d7084), hex(0x2d3d4e));
    cairo_rectangle(cr, 196, cy - 10, 42, 20);
    fill_cylinder(cr, cy - 10, cy + 10, hex(0x0f4f94), hex(0x7cc0f8), hex(0x1f74c6));
    cairo_save(cr);
    cairo_rectangle(cr, 238, cy - 7, 60, 14);
    cairo_clip_preserve(cr);
    fill_cylinder(cr, cy - 7, cy + 7, hex(0x8a4516), hex(0xffc995), hex(0xc56f2c));
    for (double x = 232; x < 304; x += 4.5) {
        cairo_move_to(cr, x, cy + 7);
        cairo_line_to(cr, x + 6, cy - 7);
    }
    stroke(cr, hex(0x7a3a10, 0.55), 0.9);
    cairo_restore(cr);
    // Cut faces at each step.
    cairo_rectangle(cr, 195, cy - 13, 1.5, 26);
    fill(cr, hex(0x141d27));
    cairo_rectangle(cr, 237, cy - 10, 1.2, 20);
    fill(cr, hex(0x0b3a6e));

    const std::string table = "NEC 310.15(B)(16)";
    const double tw = text_width(cr, theme_font, table, 14);
    draw_text(cr, theme_font, table, 14, (320 - tw) / 2, 114, maker_grey);
}

void draw_app_icon(cairo_t* cr) {
    rounded_rect(cr, 8, 8, 240, 240, 52);
    fill_vertical(cr, 8, 248, hex(0xffc94d), hex(0xf08a00));
    rounded_rect(cr, 8.75, 8.75, 238.5, 238.5, 51.25);
    stroke(cr, hex(0xffffff, 0.35), 1.5);
    circle(cr, 128, 134, 86);
    fill(cr, hex(0x7a3d00, 0.3));
    draw_cable_section(cr, 128, 128, 86);
}

void draw_maskable_app_icon(cairo_t* cr) {
    // The whole square in the icon's colours; the icon itself within the middle 80 %, the
    // part every mask shape keeps.
    cairo_rectangle(cr, 0, 0, 256, 256);
    fill_vertical(cr, 0, 256, hex(0xffc94d), hex(0xf08a00));
    cairo_save(cr);
    cairo_translate(cr, 128, 128);
    cairo_scale(cr, 0.8, 0.8);
    cairo_translate(cr, -128, -128);
    draw_app_icon(cr);
    cairo_restore(cr);
}

}  // namespace assets
