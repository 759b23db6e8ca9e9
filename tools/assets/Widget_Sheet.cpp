// The widget sheet: 12 × 12 pieces of 40 units, numbered from 1 row by row. Widgets made
// of several pieces lie side by side in the sheet and are drawn as one shape across them,
// so corners, edges and middles join without a seam when the toolkit stretches them.
#include "Assets.hpp"

#include <cmath>

namespace assets {
namespace {

constexpr double piece = 40;
constexpr double pi = 3.14159265358979323846;

struct Point {
    double x, y;
};

// Top-left corner of piece `n` (from 1) in sheet units.
Point origin(int n) { return {((n - 1) % 12) * piece, ((n - 1) / 12) * piece}; }

// Window title bar and frame.
constexpr Colour window_title_top = hex(0x3e5a77);
constexpr Colour window_title_bottom = hex(0x27394d);
constexpr Colour window_title_line = hex(0x1d2b3a);
constexpr Colour window_accent = hex(0x3d8fdb);
constexpr Colour window_body_line = hex(0x7f8fa0);
// List title row and frame.
constexpr Colour list_title_top = hex(0x5d7690);
constexpr Colour list_title_bottom = hex(0x455c74);
constexpr Colour list_title_line = hex(0x34485d);
constexpr Colour list_body_line = hex(0x9aa8b6);
constexpr Colour white = hex(0xffffff);
constexpr Colour blue_top = hex(0x4b9ae6);
constexpr Colour blue_bottom = hex(0x2b77c4);
constexpr Colour blue_line = hex(0x22609f);

// Draws a frame of 3 × 3 pieces at (x, y): a body with a 40-unit title row, an outline
// in the outer unit and rounded outer corners.
void draw_titled_frame(cairo_t* cr, Point at, Colour title_top, Colour title_bottom, Colour title_line,
                       Colour body_line, double radius, bool accent) {
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    rounded_rect(cr, 0.5, 0.5, 119, 119, radius);
    fill(cr, white, true);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, 120, 40);
    fill_vertical(cr, 0, 40, title_top, title_bottom);
    cairo_rectangle(cr, 0, 1, 120, 1);
    fill(cr, hex(0xffffff, 0.16));
    if (accent) {
        cairo_rectangle(cr, 0, 38, 120, 2);
        fill(cr, window_accent);
    } else {
        cairo_rectangle(cr, 0, 39, 120, 1);
        fill(cr, title_line);
    }
    cairo_restore(cr);
    // Outline: dark around the title row, lighter around the body.
    for (const bool title : {false, true}) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, title ? 0 : 40, 120, title ? 40 : 80);
        cairo_clip(cr);
        rounded_rect(cr, 0.5, 0.5, 119, 119, radius);
        stroke(cr, title ? title_line : body_line, 1);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// The path of a bottom row that continues a frame from above: open at the top edge,
// rounded at the two lower corners.
void bottom_row_path(cairo_t* cr, double w, double h, double radius) {
    cairo_move_to(cr, 0.5, 0);
    cairo_arc_negative(cr, 0.5 + radius, h - 0.5 - radius, radius, pi, pi / 2);
    cairo_arc_negative(cr, w - 0.5 - radius, h - 0.5 - radius, radius, pi / 2, 0);
    cairo_line_to(cr, w - 0.5, 0);
}

struct Button_Style {
    Colour top, bottom, line;
    Colour inner;  // inner rim: a light highlight, or a dark shade on a pressed button
    bool shadow;
};

constexpr Button_Style button_normal{hex(0xffffff), hex(0xdfe5eb), hex(0x93a1af), hex(0xffffff, 0.85), true};
constexpr Button_Style button_pressed{hex(0xbfc9d3), hex(0xd3dae2), hex(0x7a8997), hex(0x000000, 0.07), false};
constexpr Button_Style button_toggled{hex(0xdcebfb), hex(0xaccdf0), hex(0x5a8cc2), hex(0xffffff, 0.6), true};

// Draws a button body `w` units wide spanning the 40-unit height of a piece row.
void draw_button_body(cairo_t* cr, double x, double y, double w, const Button_Style& style, double radius = 7) {
    if (style.shadow) {
        rounded_rect(cr, x + 0.5, y + 3.5, w - 1, 35, radius);
        fill(cr, hex(0x1c2a38, 0.13));
    }
    rounded_rect(cr, x + 0.5, y + 2.5, w - 1, 34, radius);
    fill_vertical(cr, y + 2.5, y + 36.5, style.top, style.bottom, true);
    stroke(cr, style.line, 1);
    rounded_rect(cr, x + 1.5, y + 3.5, w - 3, 32, radius - 1);
    stroke(cr, style.inner, 1);
}

void draw_windows(cairo_t* cr) {
    draw_titled_frame(cr, origin(1), window_title_top, window_title_bottom, window_title_line, window_body_line, 7.5,
                      true);
    // Close box, normal and pressed: a red disc with a white cross, for the title bar.
    for (int n : {67, 68}) {
        const Point p = origin(n);
        const bool pressed = n == 68;
        const double cx = p.x + 20, cy = p.y + 19;
        cairo_arc(cr, cx, cy + 1, 11, 0, 2 * pi);
        fill(cr, hex(0x000000, 0.25));
        cairo_arc(cr, cx, cy, 11, 0, 2 * pi);
        if (pressed) {
            fill_vertical(cr, cy - 11, cy + 11, hex(0xa8352a), hex(0x8c2a21), true);
        } else {
            fill_vertical(cr, cy - 11, cy + 11, hex(0xf26b5d), hex(0xd43d2f), true);
        }
        stroke(cr, hex(0x7d2219, 0.9), 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx - 4.5, cy - 4.5);
        cairo_line_to(cr, cx + 4.5, cy + 4.5);
        cairo_move_to(cr, cx + 4.5, cy - 4.5);
        cairo_line_to(cr, cx - 4.5, cy + 4.5);
        stroke(cr, hex(0xffffff, pressed ? 0.8 : 1.0), 2.4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    // Resize grip in the lower right corner.
    const Point grip = origin(69);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double k : {7.0, 13.0, 19.0}) {
        cairo_move_to(cr, grip.x + 35 - k, grip.y + 35);
        cairo_line_to(cr, grip.x + 35, grip.y + 35 - k);
    }
    stroke(cr, hex(0x7f8fa0), 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void draw_containers(cairo_t* cr) {
    constexpr Colour panel = hex(0xf4f6f8);
    constexpr Colour head_top = hex(0xeaeff4);
    constexpr Colour head_bottom = hex(0xd8dfe7);
    constexpr Colour line = hex(0xafbbc8);
    const Point p = origin(4);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    rounded_rect(cr, 0.5, 0.5, 119, 119, 6);
    fill(cr, panel, true);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, 120, 40);
    fill_vertical(cr, 0, 40, head_top, head_bottom);
    cairo_rectangle(cr, 0, 39, 120, 1);
    fill(cr, line);
    cairo_restore(cr);
    rounded_rect(cr, 0.5, 0.5, 119, 119, 6);
    stroke(cr, line, 1);
    cairo_restore(cr);
    // Collapsed: the title row alone.
    const Point c = origin(7);
    rounded_rect(cr, c.x + 0.5, c.y + 0.5, 119, 39, 6);
    fill_vertical(cr, c.y, c.y + 40, head_top, head_bottom, true);
    stroke(cr, line, 1);
}

void draw_buttons(cairo_t* cr) {
    const Button_Style* styles[] = {&button_normal, &button_pressed, &button_toggled};
    const int three_piece[] = {10, 22, 34};
    const int square[] = {19, 20, 21};
    for (int i = 0; i < 3; ++i) {
        const Point p = origin(three_piece[i]);
        draw_button_body(cr, p.x, p.y, 120, *styles[i]);
        const Point q = origin(square[i]);
        draw_button_body(cr, q.x + 2, q.y, 36, *styles[i]);
    }
    // Drag buttons: a square button with a grip.
    for (int n : {53, 54}) {
        const Point p = origin(n);
        draw_button_body(cr, p.x + 2, p.y, 36, n == 53 ? button_normal : button_pressed);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (double y : {14.0, 19.5, 25.0}) {
            cairo_move_to(cr, p.x + 13, p.y + y);
            cairo_line_to(cr, p.x + 27, p.y + y);
        }
        stroke(cr, hex(0x6f7f8f), 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
}

void draw_choice_marks(cairo_t* cr) {
    for (int n : {31, 32, 43, 44}) {
        const Point p = origin(n);
        const bool checked = n == 32 || n == 44;
        const bool radio = n >= 43;
        auto shape = [&](double dy) {
            if (radio) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, p.x + 20, p.y + 20 + dy, 10.5, 0, 2 * pi);
            } else {
                rounded_rect(cr, p.x + 9.5, p.y + 9.5 + dy, 21, 21, 4);
            }
        };
        shape(1);
        fill(cr, hex(0x1c2a38, 0.12));
        shape(0);
        if (checked) {
            fill_vertical(cr, p.y + 9.5, p.y + 30.5, blue_top, blue_bottom, true);
            stroke(cr, blue_line, 1);
        } else {
            fill_vertical(cr, p.y + 9.5, p.y + 30.5, hex(0xffffff), hex(0xe9edf1), true);
            stroke(cr, hex(0x8393a3), 1);
        }
        if (checked && radio) {
            cairo_arc(cr, p.x + 20, p.y + 20, 4.2, 0, 2 * pi);
            fill(cr, white);
        } else if (checked) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_move_to(cr, p.x + 14, p.y + 20.5);
            cairo_line_to(cr, p.x + 18.2, p.y + 24.7);
            cairo_line_to(cr, p.x + 26.2, p.y + 15.5);
            stroke(cr, white, 2.6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        }
    }
}

void draw_input(cairo_t* cr) {
    const Point p = origin(40);
    rounded_rect(cr, p.x + 0.5, p.y + 3.5, 119, 33, 6);
    fill(cr, white, true);
    cairo_save(cr);
    cairo_clip(cr);
    // Inset: a soft shade along the top inside edge.
    cairo_rectangle(cr, p.x, p.y + 3.5, 120, 5);
    fill_vertical(cr, p.y + 3.5, p.y + 8.5, hex(0x1c2a38, 0.14), hex(0x1c2a38, 0));
    cairo_restore(cr);
    rounded_rect(cr, p.x + 0.5, p.y + 3.5, 119, 33, 6);
    stroke(cr, hex(0x7b8b9b), 1);
    // The field's button: a grey disc with a cross.
    const Point b = origin(66);
    cairo_arc(cr, b.x + 20, b.y + 20, 8.5, 0, 2 * pi);
    fill(cr, hex(0xaab6c2));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, b.x + 16.5, b.y + 16.5);
    cairo_line_to(cr, b.x + 23.5, b.y + 23.5);
    cairo_move_to(cr, b.x + 23.5, b.y + 16.5);
    cairo_line_to(cr, b.x + 16.5, b.y + 23.5);
    stroke(cr, white, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A round knob with a drop shadow, centred in a piece.
void draw_knob(cairo_t* cr, Point p, double radius) {
    cairo_arc(cr, p.x + 20, p.y + 21.2, radius, 0, 2 * pi);
    fill(cr, hex(0x1c2a38, 0.2));
    cairo_arc(cr, p.x + 20, p.y + 20, radius, 0, 2 * pi);
    fill_vertical(cr, p.y + 20 - radius, p.y + 20 + radius, hex(0xffffff), hex(0xe1e6eb), true);
    stroke(cr, hex(0x8e9cab), 1);
}

void draw_slider_switch_tooltip(cairo_t* cr) {
    // Slider: knob 45, track 46-48.
    draw_knob(cr, origin(45), 10);
    const Point t = origin(46);
    rounded_rect(cr, t.x + 2.5, t.y + 16.5, 115, 7, 3.5);
    fill_vertical(cr, t.y + 16.5, t.y + 23.5, hex(0xbcc7d2), hex(0xdce2e8), true);
    stroke(cr, hex(0x8594a3), 1);

    // Switch: the left piece is the switched-on half (blue), the right one the off half.
    const Point s = origin(55);
    for (int half = 0; half < 2; ++half) {
        cairo_save(cr);
        cairo_rectangle(cr, s.x + half * 40, s.y, 40, 40);
        cairo_clip(cr);
        rounded_rect(cr, s.x + 2.5, s.y + 6.5, 75, 27, 13.5);
        if (half == 0) {
            fill_vertical(cr, s.y + 6.5, s.y + 33.5, blue_top, blue_bottom, true);
            stroke(cr, blue_line, 1);
        } else {
            fill_vertical(cr, s.y + 6.5, s.y + 33.5, hex(0xc6cfd8), hex(0xd9dfe5), true);
            stroke(cr, hex(0x93a1af), 1);
        }
        cairo_restore(cr);
    }
    draw_knob(cr, origin(57), 12.5);

    // Tooltip bubble, pale yellow.
    const Point b = origin(58);
    rounded_rect(cr, b.x + 0.5, b.y + 5.5, 119, 30, 8);
    fill(cr, hex(0x1c2a38, 0.14));
    rounded_rect(cr, b.x + 0.5, b.y + 4.5, 119, 30, 8);
    fill_vertical(cr, b.y + 4.5, b.y + 34.5, hex(0xfffdf2), hex(0xfbf1c8), true);
    stroke(cr, hex(0xc2ad66), 1);
}

void draw_lists(cairo_t* cr) {
    draw_titled_frame(cr, origin(37), list_title_top, list_title_bottom, list_title_line, list_body_line, 7.5, false);
    // Bottom rows of the edit mode (footer), normal and pressed.
    for (int n : {73, 85}) {
        const Point p = origin(n);
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        bottom_row_path(cr, 120, 40, 7.5);
        cairo_close_path(cr);
        if (n == 73) {
            fill_vertical(cr, 0, 40, hex(0xf2f5f8), hex(0xe2e8ee), false);
        } else {
            fill_vertical(cr, 0, 40, hex(0xcdd5de), hex(0xdae0e7), false);
        }
        cairo_rectangle(cr, 0.5, 0, 119, 1);
        fill(cr, hex(0xc3cdd7));
        bottom_row_path(cr, 120, 40, 7.5);
        stroke(cr, list_body_line, 1);
        cairo_restore(cr);
    }
    // Back button for the title row, normal and pressed.
    for (int n : {64, 65}) {
        const Point p = origin(n);
        const bool pressed = n == 65;
        rounded_rect(cr, p.x + 4.5, p.y + 7.5, 31, 25, 6);
        fill(cr, hex(0xffffff, pressed ? 0.36 : 0.16), true);
        stroke(cr, hex(0xffffff, pressed ? 0.7 : 0.45), 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, p.x + 22.5, p.y + 13);
        cairo_line_to(cr, p.x + 15.5, p.y + 20);
        cairo_line_to(cr, p.x + 22.5, p.y + 27);
        stroke(cr, white, 2.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }
    // Item background: clear, with a thin separator along its bottom edge.
    const Point item = origin(89);
    cairo_rectangle(cr, item.x, item.y + 39, 40, 1);
    fill(cr, hex(0xd9dfe6));
}

void draw_progress(cairo_t* cr) {
    const Point f = origin(70);
    rounded_rect(cr, f.x + 0.5, f.y + 12.5, 119, 15, 7.5);
    fill_vertical(cr, f.y + 12.5, f.y + 27.5, hex(0xd9e0e7), hex(0xf1f4f7), true);
    stroke(cr, hex(0x93a1af), 1);
    const Point b = origin(82);
    rounded_rect(cr, b.x + 2, b.y + 14, 116, 12, 6);
    fill_vertical(cr, b.y + 14, b.y + 26, hex(0x72b6f4), hex(0x2d7cca));
    rounded_rect(cr, b.x + 4, b.y + 15, 112, 4, 2);
    fill(cr, hex(0xffffff, 0.28));
}

}  // namespace

void draw_widget_sheet(cairo_t* cr) {
    draw_windows(cr);
    draw_containers(cr);
    draw_buttons(cr);
    draw_choice_marks(cr);
    draw_input(cr);
    draw_slider_switch_tooltip(cr);
    draw_lists(cr);
    draw_progress(cr);
}

}  // namespace assets
