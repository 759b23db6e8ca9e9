/*
 * Gives the asset program its pixel output, its fonts and its basic shapes, on top of cairo,
 * FreeType and libpng. A Canvas owns a surface and a context scaled once at construction, so
 * callers draw through cr() in content units and finish with write_png, which converts the pixels
 * and replaces the target file. A Font pairs a FreeType face with a cairo face whose lifetime
 * decides when both are freed. The free functions work on the context's current path and source:
 * shape helpers add to the path, and the fill and stroke helpers consume it unless asked to
 * preserve it.
 */
#include "Canvas.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace assets {

Canvas::Canvas(int width_units, int height_units, int scale) : scale_(scale) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_units * scale, height_units * scale);
    // Cairo reports failure through an error surface, not a null pointer. The destructor does not
    // run when a constructor throws, so the surface is released here.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        throw Asset_Error("cannot create a " + std::to_string(width_units * scale) + "x" +
                          std::to_string(height_units * scale) + " image");
    }
    cr_ = cairo_create(surface_);
    // From here on one unit covers `scale` pixels: a 320 × 125 logo at scale 2 fills 640 × 250
    // pixels.
    cairo_scale(cr_, scale, scale);
    // Unhinted outlines and metrics, so that every scale lays text out alike.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// Writes 8-bit RGBA rows as a PNG file. The rows are stored unfiltered and deflated
// at a low level: on these flat-coloured images that makes files barely larger but
// decoding several times faster than adaptive filtering at the default level, which
// matters for the app's start-up. Only plain locals live here because libpng reports
// errors through longjmp.
bool write_rgba_png(const char* path, int width, int height, unsigned char** rows) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A libpng error in any later call jumps back to this condition with a non-zero value, so this
    // branch cleans up for the whole function. The null test comes first because png_jmpbuf needs
    // a valid struct.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show up only here; its result therefore
    // counts as part of the write.
    return std::fclose(file) == 0;
}

}  // namespace

void Canvas::write_png(const std::filesystem::path& path) const {
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    // Cairo may pad its rows, so input rows advance by the stride while output rows are packed at
    // width * 4 bytes.
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Cairo keeps premultiplied native-endian ARGB; PNG wants straight RGBA bytes.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    std::vector<unsigned char*> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        unsigned char* out = rgba.data() + static_cast<std::size_t>(y) * width * 4;
        rows[static_cast<std::size_t>(y)] = out;
        const unsigned char* in = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, out += 4) {
            // Loading the pixel as a whole integer keeps the shifts below right on either byte
            // order.
            std::uint32_t pixel;
            std::memcpy(&pixel, in + x * 4, 4);
            const std::uint32_t a = pixel >> 24;
            // Fully transparent pixels carry no colour, and dividing by their alpha would be a
            // division by zero.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // Undoes the premultiplication, rounding to nearest: c = 64 at a = 128 gives (16320 +
            // 64) / 128 = 128. As c never exceeds a in premultiplied data, the result stays within
            // 255.
            auto straight = [a](std::uint32_t c) { return static_cast<unsigned char>((c * 255 + a / 2) / a); };
            out[0] = straight((pixel >> 16) & 0xff);
            out[1] = straight((pixel >> 8) & 0xff);
            out[2] = straight(pixel & 0xff);
            out[3] = static_cast<unsigned char>(a);
        }
    }
    // The temporary file sits beside the target, so the rename stays within one folder.
    const std::filesystem::path temporary = path.string() + ".part";
    if (!write_rgba_png(temporary.c_str(), width, height, rows.data())) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw Asset_Error("cannot write " + path.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw Asset_Error("cannot write " + path.string());
    }
}

namespace {

// Frees the FreeType face and its library once cairo lets go of the font face.
struct Face_Owner {
    FT_Library library;
    FT_Face face;
};

void release_face(void* data) {
    auto* owner = static_cast<Face_Owner*>(data);
    // The face belongs to the library, so it has to go first.
    FT_Done_Face(owner->face);
    FT_Done_FreeType(owner->library);
    delete owner;
}

// Cairo identifies user data by the address of its key, so the content is irrelevant but the
// object must be static.
const cairo_user_data_key_t face_owner_key{};

}  // namespace

Font::Font(const std::filesystem::path& file) : name_(file.string()) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw Asset_Error("cannot start FreeType");
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        throw Asset_Error("cannot open font " + name_);
    }
    face_ = cairo_ft_font_face_create_for_ft_face(face, 0);
    auto* owner = new Face_Owner{library, face};
    // Cairo does not own the FT_Face and may keep the font face referenced after the Font is gone,
    // so the FreeType objects are freed by a callback on the last release. If attaching fails the
    // callback is not registered, and they are released by hand after the cairo face.
    if (cairo_font_face_set_user_data(face_, &face_owner_key, owner, release_face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face_);
        release_face(owner);
        throw Asset_Error("cannot use font " + name_);
    }
    // Plain copies for lookups; ownership stays with the Face_Owner.
    library_ = library;
    ft_face_ = face;
}

Font::~Font() { cairo_font_face_destroy(face_); }

unsigned long Font::glyph_index(std::uint32_t code_point) const {
    const FT_UInt index = FT_Get_Char_Index(static_cast<FT_Face>(ft_face_), code_point);
    // FreeType returns index 0 for a character the font does not map.
    if (index == 0) {
        char hex_text[16];
        std::snprintf(hex_text, sizeof hex_text, "U+%04X", static_cast<unsigned>(code_point));
        throw Asset_Error(name_ + " has no glyph for " + hex_text);
    }
    return index;
}

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
    rounded_rect(cr, x, y, w, h, r, r);
}

// Runs clockwise from the top right corner. Each arc is joined to the previous point by a straight
// line, which forms the sides; a radius of 0 puts a plain corner point instead. Radii are not
// clamped, so they must fit the box. For x = y = 8, w = h = 240 and r = 52, the first arc is
// centred at (196, 60) and runs from (196, 8) to (248, 60).
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r_top, double r_bottom) {
    const double pi = 3.14159265358979323846;
    // Keeps cairo from drawing a line from an earlier current point to the first arc.
    cairo_new_sub_path(cr);
    if (r_top > 0) {
        cairo_arc(cr, x + w - r_top, y + r_top, r_top, -pi / 2, 0);
    } else {
        cairo_move_to(cr, x + w, y);
    }
    if (r_bottom > 0) {
        cairo_arc(cr, x + w - r_bottom, y + h - r_bottom, r_bottom, 0, pi / 2);
        cairo_arc(cr, x + r_bottom, y + h - r_bottom, r_bottom, pi / 2, pi);
    } else {
        cairo_line_to(cr, x + w, y + h);
        cairo_line_to(cr, x, y + h);
    }
    if (r_top > 0) {
        cairo_arc(cr, x + r_top, y + r_top, r_top, pi, 3 * pi / 2);
    } else {
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// y0 and y1 are positions in the context's units, not relative to the path; beyond them the end
// colours continue.
void fill_vertical(cairo_t* cr, double y0, double y1, Colour top, Colour bottom, bool preserve) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, pattern);
    if (preserve) {
        cairo_fill_preserve(cr);
    } else {
        cairo_fill(cr);
    }
    // The context holds its own reference to the pattern, so only the local one is dropped.
    cairo_pattern_destroy(pattern);
}

void fill(cairo_t* cr, Colour c, bool preserve) {
    set_colour(cr, c);
    if (preserve) {
        cairo_fill_preserve(cr);
    } else {
        cairo_fill(cr);
    }
}

// The line is centred on the path, half its width falling on each side, so a rim meant to stay
// inside a shape needs an inset path.
void stroke(cairo_t* cr, Colour c, double width, bool preserve) {
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    if (preserve) {
        cairo_stroke_preserve(cr);
    } else {
        cairo_stroke(cr);
    }
}

void draw_text(cairo_t* cr, const Font& font, const std::string& text, double size, double x, double baseline,
               Colour c) {
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, size);
    set_colour(cr, c);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
    // Showing text leaves a current point at its end; clearing it keeps the next shape from being
    // joined to the text.
    cairo_new_path(cr);
}

// Returns the advance, which includes side bearings and trailing spaces, not the inked width. With
// metrics unhinted it grows in proportion to the size, which lets callers fit text by one
// division: 248 units wide at size 44 becomes 186 at size 33. The font face and size stay set on
// the context.
double text_width(cairo_t* cr, const Font& font, const std::string& text, double size) {
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

}  // namespace assets
