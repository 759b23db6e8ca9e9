// Drawing helpers shared by the asset program: an image surface that is drawn in
// content units at a pixel scale, FreeType faces wrapped for cairo, and shapes.
#pragma once

#include <cairo-ft.h>
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace assets {

// A failure that ends the program with a message (missing font, unwritable folder).
struct Asset_Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An sRGB colour with alpha, components from 0 to 1.
struct Colour {
    double r, g, b, a = 1.0;
};

// Builds a colour from 0xRRGGBB.
constexpr Colour hex(std::uint32_t rgb, double alpha = 1.0) {
    return Colour{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// A transparent ARGB image of `width` × `height` content units drawn at `scale`
// pixels per unit; owns the cairo surface and context.
class Canvas {
public:
    Canvas(int width_units, int height_units, int scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int scale() const { return scale_; }

    // Writes the image as PNG to `path` through a temporary file, so a failed write
    // never leaves a partial file under the final name.
    void write_png(const std::filesystem::path& path) const;

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int scale_ = 1;
};

// A font file loaded with FreeType and wrapped as a cairo font face. The face may be
// used from one thread at a time per Font object.
class Font {
public:
    explicit Font(const std::filesystem::path& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    cairo_font_face_t* face() const { return face_; }
    // Glyph index of a Unicode code point; throws when the font lacks it.
    unsigned long glyph_index(std::uint32_t code_point) const;

private:
    void* library_ = nullptr;  // FT_Library
    void* ft_face_ = nullptr;  // FT_Face
    cairo_font_face_t* face_ = nullptr;
    std::string name_;
};

void set_colour(cairo_t* cr, Colour c);
// Adds a rounded-rectangle path.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
// Adds a rounded-rectangle path with separate radii for the top and bottom corners.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r_top, double r_bottom);
// Fills the current path with a vertical gradient from `top` (at y0) to `bottom` (at y1).
void fill_vertical(cairo_t* cr, double y0, double y1, Colour top, Colour bottom, bool preserve = false);
void fill(cairo_t* cr, Colour c, bool preserve = false);
void stroke(cairo_t* cr, Colour c, double width, bool preserve = false);

// Draws `text` in `font` at `size` units with its left end at x and its baseline at y.
void draw_text(cairo_t* cr, const Font& font, const std::string& text, double size, double x, double baseline,
               Colour c);
// Width of `text` in `font` at `size` units.
double text_width(cairo_t* cr, const Font& font, const std::string& text, double size);

}  // namespace assets
