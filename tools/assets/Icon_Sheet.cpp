// The icon sheet: 8 × 8 icons of 32 units, numbered from 1 row by row. Most icons are
// glyphs of the Material Icons font; the two language flags are drawn.
#include "Assets.hpp"

#include <cstdint>

namespace assets {
namespace {

constexpr double cell = 32;
constexpr double pi = 3.14159265358979323846;

struct Glyph_Icon {
    int number;
    std::uint32_t code_point;  // Material Icons code point
    Colour colour;
    bool disc = false;  // a white disc under a filled circle glyph fills its cut-out mark
};

constexpr Colour red = hex(0xe53935);
constexpr Colour green = hex(0x43a047);
constexpr Colour blue = hex(0x1e88e5);
constexpr Colour light_blue = hex(0x42a5f5);
constexpr Colour sky = hex(0x039be5);
constexpr Colour slate = hex(0x546e7a);
constexpr Colour grey = hex(0x90a4ae);
constexpr Colour amber = hex(0xffb300);
constexpr Colour orange = hex(0xf57c00);
constexpr Colour yellow = hex(0xfbc02d);
constexpr Colour indigo = hex(0x3949ab);
constexpr Colour brown = hex(0x8d6e63);
constexpr Colour purple = hex(0x8e24aa);

// Icons 61 (English flag) and 62 (Spanish flag) are drawn, not taken from the font.
const Glyph_Icon glyph_icons[] = {
    {1, 0xe872, red},                // delete (list edit)
    {2, 0xe945, slate},              // drag_indicator (list move)
    {3, 0xe5cd, slate},              // close (list close)
    {4, 0xe147, green, true},        // add_circle
    {5, 0xe15c, red, true},          // remove_circle
    {6, 0xe5cc, grey},               // chevron_right: opens a sub-list
    {7, 0xea5f, orange},             // calculate
    {8, 0xea0b, yellow},             // bolt
    {9, 0xe069, light_blue},         // web_asset: dialog window
    {10, 0xe5c4, blue},              // arrow_back: back to the menu
    {11, 0xe8b8, slate},             // settings
    {12, 0xe429, slate},             // tune
    {13, 0xe88e, blue, true},        // info
    {14, 0xe85c, amber},             // assessment: results
    {15, 0xe5ca, green},             // check: confirm
    {16, 0xe5c9, red, true},         // cancel: cancel, warning
    {17, 0xe002, amber},             // warning
    {18, 0xe80b, sky},               // public: web site
    {19, 0xe157, slate},             // link
    {20, 0xe836, grey},              // radio_button_unchecked: plain item, not chosen
    {21, 0xe837, blue},              // radio_button_checked
    {22, 0xe835, grey},              // check_box_outline_blank
    {23, 0xe834, blue},              // check_box
    {24, 0xe838, yellow},            // star
    {25, 0xe88a, slate},             // home
    {26, 0xe8b6, slate},             // search
    {27, 0xe5d5, blue},              // refresh
    {28, 0xe86c, blue, true},        // check_circle: chosen
    {29, 0xf076, red},               // thermostat
    {30, 0xf102, orange},            // electrical_services
    {31, 0xefe6, brown},             // cable
    {32, 0xe63c, slate},             // power
    {33, 0xe41c, brown},             // straighten
    {34, 0xe9e4, indigo},            // speed
    {35, 0xe3c9, slate},             // edit
    {36, 0xe80d, blue},              // share
    {37, 0xe0be, blue},              // email: contact
    {38, 0xe0cd, green},             // phone
    {39, 0xe8e2, indigo},            // translate
    {40, 0xe897, slate},             // lock
    {41, 0xe7fd, slate},             // person
    {42, 0xe2c7, yellow},            // folder
    {43, 0xe887, light_blue, true},  // help
    {44, 0xe0f0, yellow},            // lightbulb
    {45, 0xe87d, red},               // favorite
    {46, 0xe8b5, slate},             // schedule
    {47, 0xe935, blue},              // calendar_today
    {48, 0xe55f, red},               // place
    {49, 0xe7f4, amber},             // notifications
    {50, 0xe2bd, light_blue},        // cloud
    {51, 0xe866, purple},            // bookmark
    {52, 0xe226, slate},             // attach_file
    {53, 0xe896, slate},             // list
    {54, 0xe5d2, slate},             // menu
    {55, 0xe5d3, slate},             // more_horiz
    {56, 0xe5cf, slate},             // expand_more
    {57, 0xe5ce, slate},             // expand_less
    {58, 0xe5c8, blue},              // arrow_forward
    {59, 0xe037, green},             // play_arrow
    {60, 0xe14d, slate},             // content_copy
    {63, 0xe161, blue},              // save
    {64, 0xe8ad, slate},             // print
};

struct Point {
    double x, y;
};

Point origin(int n) { return {((n - 1) % 8) * cell, ((n - 1) / 8) * cell}; }

void draw_glyph(cairo_t* cr, const Font& font, const Glyph_Icon& icon) {
    const Point p = origin(icon.number);
    if (icon.disc) {
        cairo_arc(cr, p.x + 16, p.y + 16, 10.5, 0, 2 * pi);
        fill(cr, hex(0xffffff));
    }
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, cell);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    // The font's em square is the icon's 32-unit cell; centre the em box vertically.
    const double em_height = extents.ascent + extents.descent;
    cairo_glyph_t glyph{font.glyph_index(icon.code_point), p.x, p.y + (cell - em_height) / 2 + extents.ascent};
    set_colour(cr, icon.colour);
    cairo_show_glyphs(cr, &glyph, 1);
}

// A flag as a small rounded rectangle filling most of a cell, with a thin dark rim.
void flag_frame(cairo_t* cr, Point p) { rounded_rect(cr, p.x + 2.5, p.y + 6.5, 27, 19, 2.5); }

void draw_us_flag(cairo_t* cr) {
    const Point p = origin(61);
    cairo_save(cr);
    flag_frame(cr, p);
    cairo_clip(cr);
    const double x = p.x + 2.5, y = p.y + 6.5, w = 27, h = 19;
    cairo_rectangle(cr, x, y, w, h);
    fill(cr, hex(0xffffff));
    const double stripe = h / 13;
    for (int i = 0; i < 13; i += 2) {
        cairo_rectangle(cr, x, y + i * stripe, w, stripe);
    }
    fill(cr, hex(0xc62b37));
    const double canton_w = w * 0.42, canton_h = stripe * 7;
    cairo_rectangle(cr, x, y, canton_w, canton_h);
    fill(cr, hex(0x2f3f80));
    // Stars as a grid of small dots.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < (row % 2 == 0 ? 4 : 3); ++col) {
            const double sx = x + canton_w * (0.14 + col * 0.24 + (row % 2) * 0.12);
            const double sy = y + canton_h * (0.16 + row * 0.23);
            cairo_new_sub_path(cr);
            cairo_arc(cr, sx, sy, 0.55, 0, 2 * pi);
        }
    }
    fill(cr, hex(0xffffff));
    cairo_restore(cr);
    flag_frame(cr, p);
    stroke(cr, hex(0x000000, 0.35), 1);
}

void draw_spanish_flag(cairo_t* cr) {
    const Point p = origin(62);
    cairo_save(cr);
    flag_frame(cr, p);
    cairo_clip(cr);
    const double x = p.x + 2.5, y = p.y + 6.5, w = 27, h = 19;
    cairo_rectangle(cr, x, y, w, h);
    fill(cr, hex(0xc60b1e));
    cairo_rectangle(cr, x, y + h / 4, w, h / 2);
    fill(cr, hex(0xffc400));
    cairo_restore(cr);
    flag_frame(cr, p);
    stroke(cr, hex(0x000000, 0.35), 1);
}

}  // namespace

void draw_icon_sheet(cairo_t* cr, const Font& icon_font) {
    for (const Glyph_Icon& icon : glyph_icons) draw_glyph(cr, icon_font, icon);
    draw_us_flag(cr);
    draw_spanish_flag(cr);
}

void draw_mask(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 256, 256);
    fill(cr, hex(0x000000));
    cairo_rectangle(cr, 4, 4, 248, 248);
    fill(cr, hex(0xffffff));
}

}  // namespace assets
