// Checks the images that make-assets writes into the resource folder: every file at
// its exact pixel size, pieces and icons where their numbers say, and widget pieces
// that stay seamless when the toolkit stretches them.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

const std::string resource_dir = RESOURCE_DIR;

struct Rgba {
    int r, g, b, a;
};

// A decoded PNG with pixel access (un-premultiplied).
class Image {
public:
    explicit Image(const std::string& relative)
        : surface_(cairo_image_surface_create_from_png((resource_dir + "/" + relative).c_str()),
                   cairo_surface_destroy) {}

    bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }

    Rgba at(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_.get()) + y * cairo_image_surface_get_stride(surface_.get());
        std::uint32_t p;
        std::memcpy(&p, row + x * 4, 4);
        const int a = p >> 24;
        if (a == 0) return {0, 0, 0, 0};
        auto channel = [&](int shift) { return static_cast<int>(((p >> shift) & 0xff) * 255 / a); };
        return {channel(16), channel(8), channel(0), a};
    }

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
};

// "", "@2x" or "@4x".
std::string density_suffix(int scale) {
    std::string text;
    if (scale > 1) {
        text += '@';
        text += std::to_string(scale);
        text += 'x';
    }
    return text;
}

bool near(Rgba p, Rgba q, int tolerance = 3) {
    // Colour differences matter only where the pixels are visible.
    if (p.a == 0 && q.a == 0) return true;
    return std::abs(p.a - q.a) <= tolerance && std::abs(p.r - q.r) <= tolerance + 2 &&
           std::abs(p.g - q.g) <= tolerance + 2 && std::abs(p.b - q.b) <= tolerance + 2;
}

// Width and height stored in a PNG file's header.
bool png_size(const std::string& relative, std::uint32_t& width, std::uint32_t& height) {
    std::ifstream file(resource_dir + "/" + relative, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
               std::uint32_t{header[at + 2]} << 8 | header[at + 3];
    };
    width = be32(16);
    height = be32(20);
    return true;
}

struct Sized_File {
    std::string name;  // without density suffix and ".png"
    std::uint32_t width, height;
    bool densities;  // also written @2x and @4x
};

const Sized_File sized_files[] = {
    {"Torvane_Theme/Torvane_Widgets", 512, 512, true},
    {"Torvane_Theme/Torvane_Icons", 256, 256, true},
    {"Torvane_Theme/GFX_Mask", 256, 256, true},
    {"Images/Main_Logo_English", 320, 125, true},
    {"Images/Main_Logo_Spanish", 320, 125, true},
    {"Images/Conductor_Ampacity_Logo", 320, 125, true},
    {"Images/App_Icon", 256, 256, false},
};

TEST(Asset_Files, every_image_has_its_pixel_size_at_every_density) {
    for (const Sized_File& file : sized_files) {
        for (std::uint32_t scale : {1u, 2u, 4u}) {
            if (scale > 1 && !file.densities) continue;
            const std::string name = file.name + density_suffix(static_cast<int>(scale)) + ".png";
            std::uint32_t w = 0, h = 0;
            ASSERT_TRUE(png_size(name, w, h)) << name << " is missing or not a PNG";
            EXPECT_EQ(w, file.width * scale) << name;
            EXPECT_EQ(h, file.height * scale) << name;
        }
    }
}

TEST(Asset_Files, fonts_and_contact_forms_are_gathered) {
    for (const char* name : {"Fonts/DINAlternate-Bold.ttf", "Fonts/System-Bold.ttf",
                             "Contact_Forms/Contact_Form_English.html", "Contact_Forms/Contact_Form_Spanish.html"}) {
        std::ifstream file(resource_dir + "/" + name, std::ios::binary);
        EXPECT_TRUE(file.good() && file.peek() != EOF) << name;
    }
}

// Pixel (x, y) of piece n (from 1, 12 per row, 40 units each) in a widget sheet at `scale`.
Rgba piece_pixel(const Image& sheet, int scale, int n, int x, int y) {
    const int size = 40 * scale;
    return sheet.at(((n - 1) % 12) * size + x, ((n - 1) / 12) * size + y);
}

class Widget_Sheet : public ::testing::TestWithParam<int> {};

// Edge and middle pieces are stretched: along the stretch direction they must not change.
TEST_P(Widget_Sheet, stretched_pieces_are_uniform_along_their_stretch) {
    const int scale = GetParam();
    const Image sheet("Torvane_Theme/Torvane_Widgets" + density_suffix(scale) + ".png");
    ASSERT_TRUE(sheet.ok());
    ASSERT_EQ(sheet.width(), 512 * scale);
    const int size = 40 * scale;
    // Stretched horizontally: top and bottom edges, middles of three-piece widgets.
    const int horizontal[] = {2, 26, 5, 29, 8, 38, 62, 74, 86, 11, 23, 35, 41, 47, 59, 71, 83, 89};
    // Stretched vertically: left and right edges.
    const int vertical[] = {13, 15, 16, 18, 49, 51};
    // Stretched both ways: middles.
    const int both[] = {14, 17, 50};
    for (int n : horizontal) {
        for (int y = 0; y < size; ++y) {
            for (int x = 1; x < size; ++x) {
                ASSERT_TRUE(near(piece_pixel(sheet, scale, n, x, y), piece_pixel(sheet, scale, n, 0, y)))
                    << "piece " << n << " changes along its row at " << x << "," << y;
            }
        }
    }
    for (int n : vertical) {
        for (int y = 1; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                ASSERT_TRUE(near(piece_pixel(sheet, scale, n, x, y), piece_pixel(sheet, scale, n, x, 0)))
                    << "piece " << n << " changes along its column at " << x << "," << y;
            }
        }
    }
    for (int n : both) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                ASSERT_TRUE(near(piece_pixel(sheet, scale, n, x, y), piece_pixel(sheet, scale, n, 0, 0)))
                    << "piece " << n << " is not flat at " << x << "," << y;
            }
        }
    }
}

// Beyond the outer 8 units a corner continues its edges, and beyond the outer 12 units a
// cap continues its middle, so a stretched widget shows no step where pieces meet.
TEST_P(Widget_Sheet, corners_and_caps_continue_their_neighbours) {
    const int scale = GetParam();
    const Image sheet("Torvane_Theme/Torvane_Widgets" + density_suffix(scale) + ".png");
    ASSERT_TRUE(sheet.ok());
    const int size = 40 * scale;
    struct Join {
        int piece, neighbour;
        bool columns;   // compare the piece's columns with the neighbour's first column (else rows)
        int from, to;   // the compared range in units
    };
    const Join joins[] = {
        // window and list nine-slices: corners against the edges that stretch next to them
        {1, 2, true, 8, 40}, {3, 2, true, 0, 32}, {25, 26, true, 8, 40}, {27, 26, true, 0, 32},
        {25, 13, false, 0, 32}, {27, 15, false, 0, 32}, {13, 14, true, 8, 40}, {15, 14, true, 0, 32},
        {26, 14, false, 0, 32},
        {37, 38, true, 8, 40}, {39, 38, true, 0, 32}, {61, 62, true, 8, 40}, {63, 62, true, 0, 32},
        {61, 49, false, 0, 32}, {63, 51, false, 0, 32}, {49, 50, true, 8, 40}, {51, 50, true, 0, 32},
        // three-piece caps against their middles
        {10, 11, true, 12, 40}, {12, 11, true, 0, 28}, {22, 23, true, 12, 40}, {24, 23, true, 0, 28},
        {34, 35, true, 12, 40}, {36, 35, true, 0, 28}, {40, 41, true, 12, 40}, {42, 41, true, 0, 28},
        {46, 47, true, 12, 40}, {48, 47, true, 0, 28}, {58, 59, true, 12, 40}, {60, 59, true, 0, 28},
        {70, 71, true, 12, 40}, {72, 71, true, 0, 28}, {82, 83, true, 12, 40}, {84, 83, true, 0, 28},
    };
    for (const Join& join : joins) {
        for (int a = join.from * scale; a < join.to * scale; ++a) {
            for (int b = 0; b < size; ++b) {
                const Rgba here = join.columns ? piece_pixel(sheet, scale, join.piece, a, b)
                                               : piece_pixel(sheet, scale, join.piece, b, a);
                const Rgba there = join.columns ? piece_pixel(sheet, scale, join.neighbour, 0, b)
                                                : piece_pixel(sheet, scale, join.neighbour, b, 0);
                ASSERT_TRUE(near(here, there)) << "piece " << join.piece << " departs from piece "
                                               << join.neighbour << " at " << a << "," << b;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, Widget_Sheet, ::testing::Values(1, 2, 4));

TEST(Widget_Sheet_Numbering, pieces_lie_where_their_numbers_say) {
    const Image sheet("Torvane_Theme/Torvane_Widgets.png");
    ASSERT_TRUE(sheet.ok());
    auto luma = [](Rgba p) { return (p.r * 3 + p.g * 6 + p.b) / 10; };
    // Window: dark title bar (piece 2), white body from the second row on (piece 13 first).
    EXPECT_LT(luma(piece_pixel(sheet, 1, 2, 20, 20)), 110);
    EXPECT_EQ(piece_pixel(sheet, 1, 2, 20, 20).a, 255);
    EXPECT_TRUE(near(piece_pixel(sheet, 1, 13, 20, 20), {255, 255, 255, 255}));
    EXPECT_TRUE(near(piece_pixel(sheet, 1, 14, 20, 20), {255, 255, 255, 255}));
    // Rounded outer corners leave the extreme corner pixel clear.
    for (int n : {1, 37}) EXPECT_EQ(piece_pixel(sheet, 1, n, 0, 0).a, 0) << n;
    EXPECT_EQ(piece_pixel(sheet, 1, 27, 39, 39).a, 0);
    // Button caption area is opaque; the unused 33rd piece and the sheet's margin are empty.
    EXPECT_EQ(piece_pixel(sheet, 1, 11, 20, 20).a, 255);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) ASSERT_EQ(piece_pixel(sheet, 1, 33, x, y).a, 0);
    }
    for (int y = 0; y < 512; ++y) {
        for (int x = 480; x < 512; ++x) ASSERT_EQ(sheet.at(x, y).a, 0);
    }
    // Item background: a separator along the bottom edge, clear above it.
    EXPECT_GT(piece_pixel(sheet, 1, 89, 20, 39).a, 0);
    EXPECT_EQ(piece_pixel(sheet, 1, 89, 20, 20).a, 0);
}

// Pixel (x, y) of icon n (from 1, 8 per row, 32 units each).
Rgba icon_pixel(const Image& sheet, int n, int x, int y) {
    return sheet.at(((n - 1) % 8) * 32 + x, ((n - 1) / 8) * 32 + y);
}

TEST(Icon_Sheet, icons_lie_where_their_numbers_say) {
    const Image sheet("Torvane_Theme/Torvane_Icons.png");
    ASSERT_TRUE(sheet.ok());
    // Not chosen (20) is an empty ring; chosen (28) is a filled disc.
    EXPECT_EQ(icon_pixel(sheet, 20, 16, 16).a, 0);
    EXPECT_EQ(icon_pixel(sheet, 20, 16, 4).a, 255);
    EXPECT_EQ(icon_pixel(sheet, 28, 16, 4).a, 255);
    EXPECT_EQ(icon_pixel(sheet, 28, 9, 16).a, 255);
    // Spanish flag (62): a yellow middle band between red bands.
    const Rgba middle = icon_pixel(sheet, 62, 16, 16), top = icon_pixel(sheet, 62, 16, 9);
    EXPECT_TRUE(middle.a == 255 && middle.r > 200 && middle.g > 150 && middle.b < 80);
    EXPECT_TRUE(top.a == 255 && top.r > 150 && top.g < 60);
    // English flag (61): blue canton at the top left, red and white stripes to the right.
    const Rgba canton = icon_pixel(sheet, 61, 6, 10), stripe = icon_pixel(sheet, 61, 24, 7);
    EXPECT_TRUE(canton.a == 255 && canton.b > canton.r + 40);
    EXPECT_TRUE(stripe.a == 255 && stripe.r > 150 && stripe.g < 90);
    // Every icon slot holds a picture.
    for (int n = 1; n <= 64; ++n) {
        int ink = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) ink += icon_pixel(sheet, n, x, y).a > 128;
        }
        EXPECT_GT(ink, 20) << "icon " << n << " is empty";
    }
}

TEST(Mask, is_white_inside_and_black_at_the_border) {
    for (const char* name : {"Torvane_Theme/GFX_Mask.png", "Torvane_Theme/GFX_Mask@4x.png"}) {
        const Image mask(name);
        ASSERT_TRUE(mask.ok()) << name;
        const Rgba corner = mask.at(0, 0), centre = mask.at(mask.width() / 2, mask.height() / 2);
        EXPECT_TRUE(corner.a == 255 && corner.r == 0 && corner.g == 0 && corner.b == 0) << name;
        EXPECT_TRUE(centre.a == 255 && centre.r == 255 && centre.g == 255 && centre.b == 255) << name;
    }
}

}  // namespace
