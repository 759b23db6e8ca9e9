// The software drawing calls: buffers, blending values, bilinear samples, and above all that a
// clipped call gives inside its clip exactly what the unclipped call gives.
#include "platform/raster.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace platform::raster {
namespace {

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

std::string str(const Irect& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "{%d,%d,%d,%d}", r.x, r.y, r.w, r.h);
  return buf;
}

// The cases are drawn from mt19937, whose numbers the standard fixes, through distributions
// written out here: the standard library's own are each library's choice (libc++, which the
// WebAssembly build uses, draws other numbers than libstdc++), and every target must draw the
// same cases, the recorded ones among them. These give libstdc++'s numbers (Lemire's
// multiply-and-reject for integers, one 32-bit draw over 2^32 for floats), so the cases are
// the ones the tests were written with.
// A straight-alpha pixel made premultiplied, straight from the definition: each colour channel
// times the alpha / 255, rounded to the nearest (never a tie: 255 is odd).
std::uint32_t premultiplied(std::uint32_t v) {
  const std::uint32_t a = v >> 24;
  std::uint32_t out = a << 24;
  for (int ch = 0; ch < 24; ch += 8) out |= ((2 * ((v >> ch) & 0xFF) * a + 255) / 510) << ch;
  return out;
}

struct Rng {
  std::mt19937 gen;
  explicit Rng(unsigned seed) : gen(seed) {}
  std::uint32_t word() { return static_cast<std::uint32_t>(gen()); }
  int in(int lo, int hi) {  // inclusive
    const std::uint32_t range = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1;
    std::uint64_t product = std::uint64_t{word()} * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
      const std::uint32_t threshold = (0u - range) % range;
      while (low < threshold) {
        product = std::uint64_t{word()} * range;
        low = static_cast<std::uint32_t>(product);
      }
    }
    return static_cast<int>(static_cast<std::uint32_t>(lo) + static_cast<std::uint32_t>(product >> 32));
  }
  float real(float lo, float hi) {  // [lo, hi)
    float unit = static_cast<float>(word()) / 4294967296.0f;
    if (unit >= 1) unit = std::nextafter(1.0f, 0.0f);
    return unit * (hi - lo) + lo;
  }
  bool chance(int percent) { return in(0, 99) < percent; }
  // A pixel of an image, premultiplied: often fully transparent or opaque, as in real art.
  std::uint32_t texel() { return premultiplied(straight_texel()); }
  // The same before it is premultiplied: a transparent one keeps the colour left behind, as
  // straight-alpha images do, and a translucent one's colour channels may exceed its alpha.
  std::uint32_t straight_texel() {
    const int kind = in(0, 3);
    const std::uint32_t rgb = word() & 0xFFFFFFu;
    if (kind == 0) return rgb;
    if (kind == 1) return 0xFF000000u | rgb;
    return (static_cast<std::uint32_t>(in(1, 254)) << 24) | rgb;
  }
  Tint tint() {
    if (chance(40)) return {};
    return {static_cast<std::uint8_t>(in(0, 255)), static_cast<std::uint8_t>(in(0, 255)),
            static_cast<std::uint8_t>(in(0, 255)), static_cast<std::uint8_t>(chance(30) ? 255 : in(0, 255))};
  }
  Color color() { return {real(0, 1), real(0, 1), real(0, 1), chance(40) ? 1.0f : real(0, 1)}; }
};

Pixmap random_pixmap(Rng& rng, int w, int h, bool opaque_only = false) {
  Pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.row(y)[x] = opaque_only ? (0xFF000000u | rng.word()) : rng.texel();
  return p;
}

// An image whose pixels were never made premultiplied (colour channels above the alpha, colour
// in clear pixels): drawing it must still be clip-exact, whatever it shows.
Pixmap raw_pixmap(Rng& rng, int w, int h) {
  Pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.row(y)[x] = rng.straight_texel();
  return p;
}

// Every random value of a case is drawn in a statement of its own: the order in which a call's
// arguments are worked out is the compiler's choice (GCC's differs between x86-64 and ARM64),
// and each target must draw the same cases, the recorded ones among them.
Pixmap random_background(Rng& rng, int w0, int w1, int h0, int h1) {
  const bool opaque = rng.chance(70);
  const int h = rng.in(h0, h1), w = rng.in(w0, w1);
  return random_pixmap(rng, w, h, opaque);
}

Pixmap clone(const Pixmap& src) {
  Pixmap p(src.width(), src.height());
  copy(p, src, src.bounds());
  return p;
}

// A pixmap's pixels as one number (FNV-1a over the pixel values), for recorded draws.
std::uint64_t frame_hash(const Pixmap& p) {
  std::uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      hash ^= p.row(y)[x];
      hash *= 1099511628211ull;
    }
  return hash;
}

bool contains(const Irect& r, int x, int y) { return x >= r.x && x < r.right() && y >= r.y && y < r.bottom(); }

// Draws over copies of `background` once with no clip and once through `clip`: inside the clip
// the two must agree bit for bit, outside it the clipped copy must be left as it was.
template <class Draw>
void expect_clip_exact(const Pixmap& background, const Irect& clip, Draw draw, const std::string& what) {
  Pixmap whole = clone(background);
  draw(whole, Irect{-100000, -100000, 200000, 200000});
  Pixmap part = clone(background);
  draw(part, clip);
  const Irect inside = intersect(clip, background.bounds());
  for (int y = 0; y < background.height(); ++y) {
    for (int x = 0; x < background.width(); ++x) {
      const std::uint32_t want = contains(inside, x, y) ? whole.row(y)[x] : background.row(y)[x];
      if (part.row(y)[x] != want) {
        ADD_FAILURE() << what << " clip " << str(clip) << ": pixel (" << x << "," << y << ") is "
                      << hex(part.row(y)[x]) << ", the unclipped call gives " << hex(want);
        return;
      }
    }
  }
}

Irect random_clip(Rng& rng, const Pixmap& dst) {
  const int x = rng.in(-8, dst.width()), y = rng.in(-8, dst.height());
  return {x, y, rng.in(0, dst.width() + 8), rng.in(0, dst.height() + 8)};
}

// ---- Pixmap ----------------------------------------------------------------------------------

TEST(Pixmap, IsZeroFilledAndWritableAtEverySizeClass) {
  struct Case {
    int w, h;
    bool dense;
  };
  // Below the mapping threshold, mapped, and a dense (large-page) frame.
  for (const Case c : {Case{3, 5, false}, Case{127, 128, false}, Case{300, 200, false}, Case{1080, 1920, true},
                       Case{1, 16384, true}}) {
    Pixmap p(c.w, c.h, c.dense);
    ASSERT_TRUE(p) << c.w << "x" << c.h;
    EXPECT_EQ(p.width(), c.w);
    EXPECT_EQ(p.height(), c.h);
    EXPECT_EQ(p.bytes(), static_cast<std::size_t>(c.w) * c.h * 4);
    if (c.dense) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.data()) % (2u << 20), 0u);
    }
    const std::uint32_t* d = p.data();
    const std::size_t n = static_cast<std::size_t>(c.w) * c.h;
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < n; ++i) nonzero += d[i] != 0;
    EXPECT_EQ(nonzero, 0u) << c.w << "x" << c.h;
    p.row(0)[0] = 0x11223344u;
    p.row(c.h - 1)[c.w - 1] = 0x55667788u;
    EXPECT_EQ(p.data()[0], 0x11223344u);
    EXPECT_EQ(p.data()[n - 1], 0x55667788u);
  }
}

TEST(Pixmap, RefusesSizesOutOfRange) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, 0}, {-1, 5}, {5, -7}, {16385, 1}, {1, 16385}}) {
    Pixmap p(w, h);
    EXPECT_FALSE(p) << w << "x" << h;
    EXPECT_EQ(p.width(), 0);
    EXPECT_EQ(p.height(), 0);
    EXPECT_EQ(p.data(), nullptr);
    EXPECT_TRUE(p.bounds().empty());
  }
  EXPECT_TRUE(Pixmap(16384, 2));
}

TEST(Pixmap, MovesOwnership) {
  for (const int side : {4, 400}) {  // one allocated, one mapped
    Pixmap a(side, side);
    a.row(1)[2] = 0xCAFEF00Du;
    const std::uint32_t* pixels = a.data();
    Pixmap b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(a.width(), 0);
    EXPECT_EQ(b.data(), pixels);
    EXPECT_EQ(b.row(1)[2], 0xCAFEF00Du);
    Pixmap c(7, 7);
    c = std::move(b);  // c's own buffer is released
    EXPECT_FALSE(b);
    EXPECT_EQ(c.width(), side);
    EXPECT_EQ(c.data(), pixels);
    c = Pixmap();
    EXPECT_FALSE(c);
  }
}

// ---- Rectangles, fill, copy ------------------------------------------------------------------

TEST(Irect, IntersectAndUnite) {
  struct Case {
    Irect a, b, common, both;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {}, {0, 0, 15, 10}},        // touching edges do not meet
      {{-5, -5, 3, 3}, {0, 0, 0, 0}, {}, {-5, -5, 3, 3}},         // an empty one is ignored
      {{0, 0, 0, 4}, {2, 2, 0, 0}, {}, {}},                       // both empty
      {{2, 3, 4, 5}, {-100, -100, 1000, 1000}, {2, 3, 4, 5}, {-100, -100, 1000, 1000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intersect(c.a, c.b), c.common) << str(c.a) << " " << str(c.b);
    EXPECT_EQ(intersect(c.b, c.a), c.common) << str(c.a) << " " << str(c.b);
    EXPECT_EQ(unite(c.a, c.b), c.both) << str(c.a) << " " << str(c.b);
    EXPECT_EQ(unite(c.b, c.a), c.both) << str(c.a) << " " << str(c.b);
  }
}

TEST(Raster, FillAndCopyStayInsideThePixmap) {
  Pixmap a(9, 7);
  fill(a, {-3, 5, 6, 10}, 0xFF112233u);  // only x 0..2, y 5..6 lie inside
  Pixmap b(9, 7);
  fill(b, b.bounds(), 0xFFFFFFFFu);
  copy(b, a, {1, 4, 100, 100});
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool filled = x < 3 && y >= 5;
      EXPECT_EQ(a.row(y)[x], filled ? 0xFF112233u : 0u) << x << "," << y;
      const bool copied = x >= 1 && y >= 4;
      EXPECT_EQ(b.row(y)[x], copied ? a.row(y)[x] : 0xFFFFFFFFu) << x << "," << y;
    }
  }
}

// ---- Image blending --------------------------------------------------------------------------

TEST(DrawImage, BlendsPixelForPixelWithRoundedValues) {
  struct Case {
    std::uint32_t src, dst;
    Tint tint;
    std::uint32_t want;
  };
  // Sources premultiplied: out = s + d·(255 − a) / 255 in every channel.
  const Case cases[] = {
      {0x00000000u, 0xFF123456u, {}, 0xFF123456u},                    // transparent: untouched
      {0xFF102030u, 0xFF123456u, {}, 0xFF102030u},                    // opaque: replaced
      {0x80800000u, 0xFF0000FFu, {}, 0xFF80007Fu},                    // 128/255 red over blue
      {0x80804020u, 0x00000000u, {}, 0x80804020u},                    // over transparent black
      {0x40404040u, 0x80000000u, {}, 0xA0404040u},                    // alpha 64 + 128·191/255 = 64 + 95.9
      {0xFFFFFFFFu, 0xFF000000u, {255, 255, 255, 128}, 0xFF808080u},  // tint alpha fades
      {0xFFC86432u, 0xFF000000u, {128, 255, 0, 255}, 0xFF646400u},    // 200·128/255 = 100.4
      {0xFFFFFFFFu, 0xFF000000u, {255, 255, 255, 0}, 0xFF000000u},    // fully faded
      // Tint (255, 128, 0) at 200: factors 200, 100, 0 and 200; the source becomes alpha
      // 128·200/255 = 100.4, red 96·200/255 = 75.3, green 64·100/255 = 25.1.
      {0x80604020u, 0xFF000000u, {255, 128, 0, 200}, 0xFF4B1900u},
      // Not premultiplied: a colour channel above the alpha counts as the alpha, and a clear
      // pixel's colour adds nothing.
      {0x40FF2010u, 0xFF000000u, {}, 0xFF402010u},
      {0x00FFFFFFu, 0xFF123456u, {}, 0xFF123456u},
      {0x00FFFFFFu, 0xFF123456u, {255, 255, 255, 200}, 0xFF123456u},
  };
  for (const Case& c : cases) {
    // Eleven pixels wide: the same pixel goes through both the 4-wide and the single paths.
    Pixmap src(11, 1), dst(11, 1);
    fill(src, src.bounds(), c.src);
    fill(dst, dst.bounds(), c.dst);
    draw_image(dst, src, src.bounds(), dst.bounds(), c.tint, dst.bounds());
    for (int x = 0; x < 11; ++x) EXPECT_EQ(hex(dst.row(0)[x]), hex(c.want)) << hex(c.src) << " over " << hex(c.dst);
  }
}

TEST(DrawImage, BilinearSamplesFollowPixelCentres) {
  struct Case {
    std::vector<std::uint8_t> src;  // grey levels of one opaque row
    int w;
    std::vector<std::uint8_t> want;
  };
  const Case cases[] = {
      {{0, 255}, 4, {0, 64, 191, 255}},          // up: edges repeat, 0.25 and 0.75 between
      {{0, 100, 200, 255}, 2, {50, 228}},        // down: 227.5 rounds up
      {{10, 20, 30}, 3, {10, 20, 30}},           // equal: the texels themselves
      {{0, 90}, 3, {0, 45, 90}},                 // centre pixel between both
      {{77}, 5, {77, 77, 77, 77, 77}},           // a single texel fills
  };
  for (const Case& c : cases) {
    const int sw = static_cast<int>(c.src.size());
    Pixmap src(sw, 1);
    for (int x = 0; x < sw; ++x) src.row(0)[x] = 0xFF000000u | c.src[static_cast<std::size_t>(x)] * 0x010101u;
    for (const bool vertical : {false, true}) {
      // The same along the other axis, with the piece's height or width kept as is.
      Pixmap s(vertical ? 1 : sw, vertical ? sw : 1);
      for (int i = 0; i < sw; ++i) (vertical ? s.row(i)[0] : s.row(0)[i]) = src.row(0)[i];
      const Pixmap out = vertical ? scale(s, s.bounds(), 1, c.w) : scale(s, s.bounds(), c.w, 1);
      ASSERT_TRUE(out);
      for (int i = 0; i < c.w; ++i) {
        const std::uint32_t px = vertical ? out.row(i)[0] : out.row(0)[i];
        EXPECT_EQ(hex(px), hex(0xFF000000u | c.want[static_cast<std::size_t>(i)] * 0x010101u))
            << "sample " << i << (vertical ? " (vertical)" : "");
      }
    }
  }
}

TEST(DrawImage, PremultipliedTexelsMixChannelByChannel) {
  struct Case {
    std::uint32_t left, right;  // a 2 × 1 piece scaled to 4 × 1: weights 1, 3/4, 1/4, 0 of the left
    std::uint32_t want[4];
  };
  const Case cases[] = {
      // A clear neighbour fades the red without darkening it: 191.25 and 63.75 of both its
      // alpha and its red, so the colour shown stays pure red.
      {0xFFFF0000u, 0x00000000u, {0xFFFF0000u, 0xBFBF0000u, 0x40400000u, 0x00000000u}},
      // Red beside blue at alpha 128 (0x80000080 premultiplied): alpha 191.25 + 32 = 223.25,
      // red 191.25, blue 32; then alpha 63.75 + 96 = 159.75, red 63.75, blue 96.
      {0xFFFF0000u, 0x80000080u, {0xFFFF0000u, 0xDFBF0020u, 0xA0400060u, 0x80000080u}},
      // Equal alphas.
      {0x80800000u, 0x80000080u, {0x80800000u, 0x80600020u, 0x80200060u, 0x80000080u}},
  };
  for (const Case& c : cases) {
    Pixmap src(2, 1);
    src.row(0)[0] = c.left;
    src.row(0)[1] = c.right;
    const Pixmap out = scale(src, src.bounds(), 4, 1);
    ASSERT_TRUE(out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hex(out.row(0)[i]), hex(c.want[i])) << hex(c.left) << " " << hex(c.right) << " " << i;
  }
}

TEST(DrawImage, ScaledArtKeepsItsColourUpToTheRim) {
  // A white square with an anti-aliased border on clear black, scaled both ways: every sample
  // that shows at all is white (premultiplied: every colour channel equal to the alpha).
  Pixmap art(12, 12);
  fill(art, {3, 3, 6, 6}, 0xFFFFFFFFu);
  fill(art, {2, 2, 8, 1}, 0x60606060u);
  fill(art, {2, 9, 8, 1}, 0x20202020u);
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{31, 29}, {7, 5}, {12, 40}}) {
    const Pixmap s = scale(art, art.bounds(), w, h);
    ASSERT_TRUE(s);
    int shown = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t px = s.row(y)[x];
        if (px >> 24 == 0) continue;
        ++shown;
        ASSERT_EQ(px & 0xFFFFFFu, (px >> 24) * 0x010101u) << w << "x" << h << " at " << x << "," << y << ": " << hex(px);
      }
    EXPECT_GT(shown, 0);
  }
}

struct Scale_Case {
  int sw, sh, dw, dh;
};
// Up, down, equal, each axis its own way, extremes.
const Scale_Case scale_cases[] = {
    {13, 11, 13, 11}, {7, 5, 23, 17}, {40, 36, 27, 25}, {160, 160, 135, 135}, {10, 30, 25, 12},
    {1, 1, 9, 9},     {2, 2, 50, 3},  {64, 64, 3, 5},   {5, 1, 5, 19},        {33, 17, 33, 40},
};

// A sprite sheet with the piece somewhere inside and other pixels all round it.
struct Sheet {
  Pixmap pixels;
  Irect piece;
};
Sheet random_sheet(Rng& rng, int pw, int ph) {
  Sheet s;
  const int extra_h = rng.in(0, 9), extra_w = rng.in(0, 9);
  s.pixels = random_pixmap(rng, pw + extra_w, ph + extra_h);
  s.piece = {rng.in(0, s.pixels.width() - pw), rng.in(0, s.pixels.height() - ph), pw, ph};
  return s;
}

Irect random_placement(Rng& rng, const Pixmap& dst, int w, int h) {
  // Inside, across an edge, at negative positions or wholly outside.
  return {rng.in(-w - 3, dst.width() + 2), rng.in(-h - 3, dst.height() + 2), w, h};
}

TEST(DrawImage, ClippedDrawEqualsUnclippedDraw) {
  Rng rng(20240601);
  for (const Scale_Case& c : scale_cases) {
    for (int round = 0; round < 30; ++round) {
      Sheet sheet = random_sheet(rng, c.sw, c.sh);
      if (round % 4 == 3) sheet.pixels = raw_pixmap(rng, sheet.pixels.width(), sheet.pixels.height());
      const Pixmap background = random_background(rng, 20, 70, 20, 70);
      const Irect dst_rect = random_placement(rng, background, c.dw, c.dh);
      const Tint tint = rng.tint();
      const std::string what = std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + str(dst_rect);
      for (int k = 0; k < 4; ++k) {
        expect_clip_exact(
            background, random_clip(rng, background),
            [&](Pixmap& dst, const Irect& clip) { draw_image(dst, sheet.pixels, sheet.piece, dst_rect, tint, clip); },
            what);
      }
      if (HasFailure()) return;
    }
  }
}

TEST(DrawImage, ScaledPieceDrawnOneToOneGivesTheScaledDraw) {
  Rng rng(7);
  for (const Scale_Case& c : scale_cases) {
    for (int round = 0; round < 20; ++round) {
      const Sheet sheet = random_sheet(rng, c.sw, c.sh);
      const Pixmap background = random_pixmap(rng, 60, 50, rng.chance(70));
      const Irect dst_rect = random_placement(rng, background, c.dw, c.dh);
      const Irect clip = rng.chance(50) ? background.bounds() : random_clip(rng, background);
      const Tint tint = rng.tint();
      const Pixmap piece = scale(sheet.pixels, sheet.piece, c.dw, c.dh);
      ASSERT_TRUE(piece);
      ASSERT_EQ(piece.width(), c.dw);
      ASSERT_EQ(piece.height(), c.dh);
      Pixmap direct = clone(background), through = clone(background);
      draw_image(direct, sheet.pixels, sheet.piece, dst_rect, tint, clip);
      draw_image(through, piece, piece.bounds(), dst_rect, tint, clip);
      ASSERT_EQ(std::memcmp(direct.data(), through.data(), direct.bytes()), 0)
          << c.sw << "x" << c.sh << " to " << str(dst_rect) << " clip " << str(clip);
    }
  }
}

// A text image: letters in the middle rows, clear rows above and below them, and lone texels
// at the ends of rows that are clear otherwise (one of them a clear pixel left with its colour,
// not premultiplied). Scaled to each size, through clips that cut off some of its columns,
// its pixels and those of scale() are recorded bit for bit: a row is left out only where every
// texel it reads is 0.
TEST(DrawImage, ScaledTextImagesGiveTheRecordedPixels) {
  Pixmap text(61, 103);
  for (int y = 20; y < 81; ++y)
    for (int x = 0; x < 61; ++x) {
      const float dx = static_cast<float>(x % 30) + 0.5f - 15, dy = static_cast<float>(y % 34) + 0.5f - 17;
      const float a = std::clamp(3.5f - std::abs(std::sqrt(dx * dx + dy * dy) - 10), 0.0f, 1.0f);
      text.row(y)[x] = static_cast<std::uint32_t>(a * 255 + 0.5f) * 0x01010101u;
    }
  text.row(10)[0] = 0xFF102030u;
  text.row(12)[60] = 0x80404040u;
  text.row(95)[30] = 0x20202020u;
  text.row(99)[5] = 0x00FFFFFFu;
  struct Case {
    Irect to, clip;
    Tint tint;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {{7, 5, 58, 99}, {0, 0, 200, 220}, {}, 9292728690237961759ull},
      {{7, 5, 58, 99}, {0, 0, 40, 220}, {}, 13833337968136865864ull},
      {{3, 9, 120, 200}, {30, 0, 200, 150}, {200, 40, 90, 255}, 13444446492410389711ull},
      {{11, 2, 31, 50}, {0, 0, 200, 220}, {255, 255, 255, 128}, 9195011687258792541ull},
      {{4, 13, 61, 20}, {0, 0, 200, 220}, {}, 3246727146768966989ull},
      {{-20, -30, 150, 190}, {5, 40, 100, 120}, {}, 15772040907686508592ull},
  };
  Rng rng(5150);
  const Pixmap background = random_pixmap(rng, 200, 220, true);
  for (const Case& c : cases) {
    Pixmap frame = clone(background);
    draw_image(frame, text, text.bounds(), c.to, c.tint, c.clip);
    const Pixmap scaled = scale(text, text.bounds(), c.to.w, c.to.h);
    EXPECT_EQ(frame_hash(frame) ^ frame_hash(scaled), c.hash) << str(c.to) << " clip " << str(c.clip);
  }
}

TEST(DrawImage, FlatPiecesStayFlatAtAnySize) {
  // Three pieces side by side, each of one colour (one of them translucent), the sheet's other
  // pixels of a fourth: scaling a piece must neither darken its edges nor take in a neighbour.
  const std::uint32_t colours[] = {0xFF2080F0u, 0x80802000u, 0xFF00FF00u};
  Pixmap sheet(3 * 12 + 2, 14);
  fill(sheet, sheet.bounds(), 0x00000000u);
  for (int i = 0; i < 3; ++i) fill(sheet, {1 + 12 * i, 1, 12, 12}, colours[i]);
  const std::pair<int, int> sizes[] = {{12, 12}, {30, 7}, {5, 5}, {1, 40}, {97, 97}, {13, 11}};
  for (int i = 0; i < 3; ++i) {
    const Irect piece{1 + 12 * i, 1, 12, 12};
    Pixmap one(1, 1);
    fill(one, one.bounds(), 0xFF606060u);
    Pixmap single(1, 1);
    fill(single, single.bounds(), colours[i]);
    draw_image(one, single, single.bounds(), one.bounds(), {}, one.bounds());
    const std::uint32_t over_grey = one.row(0)[0];
    for (const auto& [w, h] : sizes) {
      const Pixmap s = scale(sheet, piece, w, h);
      ASSERT_TRUE(s);
      Pixmap dst(w + 4, h + 4);
      fill(dst, dst.bounds(), 0xFF606060u);
      draw_image(dst, sheet, piece, {2, 2, w, h}, {}, dst.bounds());
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          ASSERT_EQ(hex(s.row(y)[x]), hex(colours[i])) << "piece " << i << " at " << w << "x" << h;
          ASSERT_EQ(hex(dst.row(y + 2)[x + 2]), hex(over_grey)) << "piece " << i << " at " << w << "x" << h;
        }
      }
    }
  }
}

TEST(DrawImage, PieceOutsideItsImageIsCutAndEmptyCallsDrawNothing) {
  Rng rng(3);
  const Pixmap src = random_pixmap(rng, 8, 8, true);
  Pixmap dst(10, 10);
  fill(dst, dst.bounds(), 0xFF336699u);
  draw_image(dst, src, {6, 6, 10, 10}, {0, 0, 10, 10}, {}, dst.bounds());  // reads only inside src
  EXPECT_EQ(dst.row(0)[0], src.row(6)[6]);
  EXPECT_EQ(dst.row(9)[9], src.row(7)[7]);
  Pixmap untouched(10, 10);
  fill(untouched, untouched.bounds(), 0xFF336699u);
  Pixmap before = clone(untouched);
  const Irect nothing[] = {{20, 20, 4, 4}, {0, 0, 0, 5}};
  for (const Irect& r : nothing) {
    draw_image(untouched, src, r, untouched.bounds(), {}, untouched.bounds());  // empty piece
    draw_image(untouched, src, src.bounds(), r, {}, untouched.bounds());        // empty target
    draw_image(untouched, src, src.bounds(), untouched.bounds(), {}, r);        // empty clip
  }
  draw_image(untouched, Pixmap(), {0, 0, 4, 4}, untouched.bounds(), {}, untouched.bounds());
  EXPECT_EQ(std::memcmp(untouched.data(), before.data(), before.bytes()), 0);
  // Targets reaching far outside the pixmap, scaled and not.
  const Irect far[] = {{-2000000000, 2, 2000000005, 3}, {-3, -2100000000, 8, 2100000006}, {1, 1, 2100000000, 2100000000}};
  for (const Irect& r : far) {
    for (const Irect& clip : {Irect{0, 0, 10, 10}, Irect{1, 2, 3, 3}}) {
      expect_clip_exact(
          before, clip, [&](Pixmap& d, const Irect& c) { draw_image(d, src, src.bounds(), r, {}, c); }, str(r));
    }
  }
  Pixmap drawn = clone(before);
  draw_image(drawn, src, src.bounds(), far[0], {}, drawn.bounds());
  EXPECT_NE(drawn.row(2)[0], before.row(2)[0]);
  EXPECT_FALSE(scale(src, {0, 0, 0, 3}, 4, 4));
  EXPECT_FALSE(flat_piece(src, {0, 0, 0, 3}));
  EXPECT_FALSE(flat_piece(src, {20, 20, 4, 4}));
  EXPECT_FALSE(scale(src, src.bounds(), 0, 4));
}

// How far premultiplied drawing may lie from the straight-alpha drawing it replaced, which
// sampled a scaled piece weighting each texel's colour by its alpha (an exact division at the
// rims) and blended colour = (s·a + d·(255 − a)) / 255. Over an opaque background the two show
// the same picture within `tolerance` per channel: the premultiplied image keeps a colour
// channel only to within half a step of its alpha's share, and a sample rounds once more.
std::uint32_t straight_sample(const Pixmap& src, const Irect& piece, int dw, int dh, int x, int y) {
  const auto axis = [](int i, int s, int d) {
    long long u = ((2LL * i + 1) * s * 65536) / (2LL * d) - 32768;
    u = std::clamp(u, 0LL, (s - 1) * 65536LL);
    const int i0 = static_cast<int>(u >> 16), w = static_cast<int>(((u & 0xFFFF) + 128) >> 8);
    return std::array<int, 3>{i0, std::min(i0 + 1, s - 1), w};
  };
  const auto ax = axis(x, piece.w, dw), ay = axis(y, piece.h, dh);
  const std::uint32_t t[4] = {src.row(piece.y + ay[0])[piece.x + ax[0]], src.row(piece.y + ay[0])[piece.x + ax[1]],
                              src.row(piece.y + ay[1])[piece.x + ax[0]], src.row(piece.y + ay[1])[piece.x + ax[1]]};
  const std::uint64_t w[4] = {static_cast<std::uint64_t>((256 - ax[2]) * (256 - ay[2])),
                              static_cast<std::uint64_t>(ax[2] * (256 - ay[2])),
                              static_cast<std::uint64_t>((256 - ax[2]) * ay[2]), static_cast<std::uint64_t>(ax[2] * ay[2])};
  std::uint64_t sum_a = 0, sum_c[3] = {0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    sum_a += w[k] * (t[k] >> 24);
    for (int ch = 0; ch < 3; ++ch) sum_c[ch] += w[k] * (t[k] >> 24) * ((t[k] >> (8 * ch)) & 0xFF);
  }
  if (sum_a == 0) return 0;
  std::uint32_t out = static_cast<std::uint32_t>((sum_a + 32768) >> 16) << 24;
  for (int ch = 0; ch < 3; ++ch) out |= static_cast<std::uint32_t>((2 * sum_c[ch] + sum_a) / (2 * sum_a)) << (8 * ch);
  return out;
}

std::uint32_t straight_over(std::uint32_t d, std::uint32_t s, const Tint& t) {
  const auto div255 = [](std::uint32_t v) { return (2 * v + 255) / 510; };
  const std::uint32_t tint[4] = {t.b, t.g, t.r, t.a};
  std::uint32_t c[4];
  for (int ch = 0; ch < 4; ++ch) c[ch] = div255(((s >> (8 * ch)) & 0xFF) * tint[ch]);
  const std::uint32_t a = c[3], k = 255 - a;
  std::uint32_t out = div255(255 * a + (d >> 24) * k) << 24;
  for (int ch = 0; ch < 3; ++ch) out |= div255(c[ch] * a + ((d >> (8 * ch)) & 0xFF) * k) << (8 * ch);
  return out;
}

TEST(DrawImage, PremultipliedDrawingShowsTheStraightAlphaPictureWithinTolerance) {
  constexpr int tolerance_one_to_one = 1, tolerance_scaled = 2;
  Rng rng(1789);
  int worst[2] = {0, 0};
  long long differing = 0, compared = 0;
  for (const Scale_Case& c : scale_cases) {
    for (int round = 0; round < 12; ++round) {
      Pixmap straight(c.sw, c.sh);
      for (int y = 0; y < c.sh; ++y)
        for (int x = 0; x < c.sw; ++x) straight.row(y)[x] = rng.straight_texel();
      Pixmap image = clone(straight);
      premultiply(image);
      const Pixmap background = random_pixmap(rng, c.dw + 4, c.dh + 4, true);
      const Tint tint = rng.tint();
      Pixmap got = clone(background);
      draw_image(got, image, image.bounds(), {2, 2, c.dw, c.dh}, tint, got.bounds());
      const bool scaled = c.sw != c.dw || c.sh != c.dh;
      for (int y = 0; y < c.dh; ++y)
        for (int x = 0; x < c.dw; ++x) {
          const std::uint32_t s = scaled ? straight_sample(straight, straight.bounds(), c.dw, c.dh, x, y) : straight.row(y)[x];
          const std::uint32_t want = straight_over(background.row(y + 2)[x + 2], s, tint), g = got.row(y + 2)[x + 2];
          for (int ch = 0; ch < 32; ch += 8) {
            const int d = std::abs(static_cast<int>((g >> ch) & 0xFF) - static_cast<int>((want >> ch) & 0xFF));
            worst[scaled] = std::max(worst[scaled], d);
            differing += d != 0;
            ++compared;
          }
        }
    }
  }
  std::printf("premultiplied against straight alpha: worst channel difference %d at 1:1, %d scaled; %.2f %% of channels differ\n",
              worst[0], worst[1], 100.0 * static_cast<double>(differing) / static_cast<double>(compared));
  EXPECT_LE(worst[0], tolerance_one_to_one);
  EXPECT_LE(worst[1], tolerance_scaled);
}

TEST(Premultiply, RoundsEveryChannelAndAlphaPairAndLeavesWhatStaysUnwritten) {
  // Every colour level at every alpha, through the vector loop and the single-pixel one.
  std::vector<std::uint32_t> straight;
  for (std::uint32_t a = 0; a < 256; ++a)
    for (std::uint32_t c = 0; c < 256; ++c) straight.push_back((a << 24) | (c << 16) | ((255 - c) << 8) | ((c * 7) & 0xFF));
  for (const std::size_t skip : {std::size_t{0}, std::size_t{3}}) {
    std::vector<std::uint32_t> out(straight.size(), 0x12345678u);
    premultiply(straight.data() + skip, out.data() + skip, static_cast<std::ptrdiff_t>(straight.size() - skip));
    for (std::size_t i = skip; i < straight.size(); ++i)
      ASSERT_EQ(hex(out[i]), hex(premultiplied(straight[i]))) << hex(straight[i]) << " skip " << skip;
    EXPECT_EQ(out[0], skip == 0 ? 0u : 0x12345678u);
  }
  // In place over a pixmap: opaque and clear pixels are left as they are.
  Rng rng(4);
  Pixmap p = raw_pixmap(rng, 37, 9);
  fill(p, {0, 0, 37, 1}, 0);
  fill(p, {0, 1, 37, 1}, 0xFF806040u);
  Pixmap want = clone(p);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 37; ++x) want.row(y)[x] = premultiplied(want.row(y)[x]);
  premultiply(p);
  EXPECT_EQ(std::memcmp(p.data(), want.data(), p.bytes()), 0);
  // A large image whose rows were never written keeps its pages unwritten: reading them back
  // as zero is all that can be told here, with the time it takes left to the benchmark.
  Pixmap empty(2048, 2048);
  premultiply(empty);
  EXPECT_EQ(empty.row(2047)[2047], 0u);
}

// ---- Stretched flat art ----------------------------------------------------------------------

// The sample of destination pixel (x, y) of `piece` scaled to dw × dh, straight from the
// documented formula: pixel centres mapped back, four texels, mixed channel by channel.
std::uint32_t reference_sample(const Pixmap& src, const Irect& piece, int dw, int dh, int x, int y) {
  struct Axis {
    int i0, i1, w;
  };
  const auto axis = [](int i, int s, int d) {
    long long u = ((2LL * i + 1) * s * 65536) / (2LL * d) - 32768;
    u = std::clamp(u, 0LL, (s - 1) * 65536LL);
    Axis a{static_cast<int>(u >> 16), 0, static_cast<int>(((u & 0xFFFF) + 128) >> 8)};
    a.i1 = std::min(a.i0 + 1, s - 1);
    return a;
  };
  const Axis ax = axis(x, piece.w, dw), ay = axis(y, piece.h, dh);
  const std::uint32_t t[4] = {src.row(piece.y + ay.i0)[piece.x + ax.i0], src.row(piece.y + ay.i0)[piece.x + ax.i1],
                              src.row(piece.y + ay.i1)[piece.x + ax.i0], src.row(piece.y + ay.i1)[piece.x + ax.i1]};
  const std::uint64_t w[4] = {static_cast<std::uint64_t>((256 - ax.w) * (256 - ay.w)),
                              static_cast<std::uint64_t>(ax.w * (256 - ay.w)),
                              static_cast<std::uint64_t>((256 - ax.w) * ay.w), static_cast<std::uint64_t>(ax.w * ay.w)};
  std::uint32_t out = 0;
  for (int ch = 0; ch < 32; ch += 8) {
    std::uint64_t sum = 32768;
    for (int k = 0; k < 4; ++k) sum += w[k] * ((t[k] >> ch) & 0xFF);
    out |= static_cast<std::uint32_t>(sum >> 16) << ch;
  }
  return out;
}

enum class Flat { columns, rows, both, columns_in_top_half };

// A sheet whose piece is stretched flat art of the given kind; other texels all round it.
Sheet flat_sheet(Rng& rng, Flat kind, int pw, int ph) {
  Sheet s = random_sheet(rng, pw, ph);
  const std::uint32_t one = rng.texel();
  std::vector<std::uint32_t> along_x(static_cast<std::size_t>(pw)), along_y(static_cast<std::size_t>(ph));
  for (auto& v : along_x) v = rng.texel();
  for (auto& v : along_y) v = rng.texel();
  for (int y = 0; y < ph; ++y) {
    std::uint32_t* r = s.pixels.row(s.piece.y + y) + s.piece.x;
    for (int x = 0; x < pw; ++x) {
      const auto xi = static_cast<std::size_t>(x), yi = static_cast<std::size_t>(y);
      switch (kind) {
        case Flat::columns: r[x] = along_y[yi]; break;
        case Flat::rows: r[x] = along_x[xi]; break;
        case Flat::both: r[x] = one; break;
        case Flat::columns_in_top_half: r[x] = y < ph / 2 ? along_y[yi] : rng.texel(); break;
      }
    }
  }
  return s;
}

const char* name(Flat kind) {
  switch (kind) {
    case Flat::columns: return "uniform columns";
    case Flat::rows: return "uniform rows";
    case Flat::both: return "one colour";
    case Flat::columns_in_top_half: return "uniform columns in the top half";
  }
  return "";
}

TEST(FlatArt, StretchedFlatPiecesGiveTheSamplesOfAnyOtherPiece) {
  // Every kind, and every kind with one texel changed (which must be sampled as it stands).
  // Small, heap-sized and page-mapped results among them.
  const Scale_Case sizes[] = {{4, 4, 100, 140}, {40, 40, 301, 77}, {6, 9, 5, 7},      {3, 20, 40, 1},  {12, 1, 50, 13},
                              {1, 12, 1, 60},   {30, 30, 31, 29},  {8, 8, 8, 40},     {5, 7, 300, 200}, {40, 40, 1000, 700}};
  Rng rng(31337);
  for (const Flat kind : {Flat::columns, Flat::rows, Flat::both, Flat::columns_in_top_half}) {
    for (const Scale_Case& c : sizes) {
      const int rounds = c.dw * c.dh > 100000 ? 2 : 8;
      for (int round = 0; round < rounds; ++round) {
        Sheet sheet = flat_sheet(rng, kind, c.sw, c.sh);
        const bool changed = round % 2 == 1;
        if (changed) {
          std::uint32_t& t = sheet.pixels.row(sheet.piece.y + rng.in(0, c.sh - 1))[sheet.piece.x + rng.in(0, c.sw - 1)];
          t ^= rng.chance(50) ? 0x00010000u : 0x80000000u;  // one colour step, or the alpha
        }
        const std::string what = std::string(name(kind)) + (changed ? ", one texel changed, " : ", ") +
                                 std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) +
                                 "x" + std::to_string(c.dh);
        // A piece one texel wide or high is flat along that axis whatever its texels.
        const bool flat = (kind != Flat::columns_in_top_half && !changed) || c.sw == 1 || c.sh == 1;
        EXPECT_EQ(flat_piece(sheet.pixels, sheet.piece), flat) << what;
        const Pixmap scaled = scale(sheet.pixels, sheet.piece, c.dw, c.dh);
        ASSERT_TRUE(scaled);
        for (int y = 0; y < c.dh; ++y)
          for (int x = 0; x < c.dw; ++x) {
            const std::uint32_t want = reference_sample(sheet.pixels, sheet.piece, c.dw, c.dh, x, y);
            if (scaled.row(y)[x] != want) {
              FAIL() << what << ": scale() at " << x << "," << y << " gives " << hex(scaled.row(y)[x]) << ", not "
                     << hex(want);
            }
          }
        // Drawn straight, tinted and clipped, it blends those samples.
        const Pixmap background = random_pixmap(rng, 70, 60, rng.chance(70));
        const Irect dst_rect = random_placement(rng, background, c.dw, c.dh);
        const Tint tint = rng.tint();
        for (int k = 0; k < 3; ++k) {
          const Irect clip = k == 0 ? background.bounds() : random_clip(rng, background);
          Pixmap direct = clone(background), through = clone(background);
          draw_image(direct, sheet.pixels, sheet.piece, dst_rect, tint, clip);
          draw_image(through, scaled, scaled.bounds(), dst_rect, tint, clip);
          ASSERT_EQ(std::memcmp(direct.data(), through.data(), direct.bytes()), 0)
              << what << " drawn at " << str(dst_rect) << " clip " << str(clip);
          expect_clip_exact(
              background, clip,
              [&](Pixmap& dst, const Irect& cl) { draw_image(dst, sheet.pixels, sheet.piece, dst_rect, tint, cl); }, what);
        }
        if (HasFailure()) return;
      }
    }
  }
}

TEST(FlatArt, ChangingOneTexelChangesOnlyThePixelsThatSampleIt) {
  // A vertical gradient stretched onto a frame, then the same with one texel of it changed:
  // the pixels whose samples do not reach that texel stay as they were (the flat piece's
  // pixels are those of any piece), the pixel on its centre changes.
  Rng rng(8);
  for (const auto& [texel_x, texel_y] : std::vector<std::pair<int, int>>{{0, 0}, {19, 31}, {7, 12}, {0, 31}}) {
    Sheet flat = flat_sheet(rng, Flat::columns, 20, 32);
    Pixmap other = clone(flat.pixels);
    std::uint32_t& t = other.row(flat.piece.y + texel_y)[flat.piece.x + texel_x];
    t = t ^ 0x00FF00FFu;
    const Irect dst_rect{-3, 2, 130, 97};
    for (const Tint tint : {Tint{}, Tint{255, 200, 100, 140}}) {
      Pixmap a(120, 100), b(120, 100);
      fill(a, a.bounds(), 0xFF305070u);
      fill(b, b.bounds(), 0xFF305070u);
      draw_image(a, flat.pixels, flat.piece, dst_rect, tint, a.bounds());
      draw_image(b, other, flat.piece, dst_rect, tint, b.bounds());
      // Texel t is read by destination pixel i only when |u(i) − t| < 1 along both axes.
      const auto reads = [](int i, int s, int d, int texel) {
        const double u = (i + 0.5) * s / d - 0.5;
        return std::abs(std::clamp(u, 0.0, s - 1.0) - texel) < 1.001;
      };
      int changed = 0;
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
          const bool near = reads(x - dst_rect.x, 20, dst_rect.w, texel_x) && reads(y - dst_rect.y, 32, dst_rect.h, texel_y);
          if (!near) {
            ASSERT_EQ(hex(a.row(y)[x]), hex(b.row(y)[x])) << "at " << x << "," << y;
          }
          changed += a.row(y)[x] != b.row(y)[x];
        }
      const int cx = dst_rect.x + (2 * texel_x + 1) * dst_rect.w / 40, cy = dst_rect.y + (2 * texel_y + 1) * dst_rect.h / 64;
      if (cx >= 0 && cy >= 0 && cx < 120 && cy < 100) {
        EXPECT_NE(a.row(cy)[cx], b.row(cy)[cx]) << texel_x << "," << texel_y;
      }
      EXPECT_GT(changed, 0) << texel_x << "," << texel_y;
    }
  }
}

// ---- Shapes ----------------------------------------------------------------------------------

Round_Box random_box(Rng& rng) {
  Round_Box b;
  b.x0 = rng.real(-12, 50);
  b.y0 = rng.real(-12, 40);
  b.x1 = b.x0 + (rng.chance(10) ? rng.real(0, 1.5f) : rng.real(1, 45));
  b.y1 = b.y0 + (rng.chance(10) ? rng.real(0, 1.5f) : rng.real(1, 45));
  if (rng.chance(30)) {  // pixel-aligned edges
    b.x0 = std::round(b.x0), b.y0 = std::round(b.y0), b.x1 = std::round(b.x1), b.y1 = std::round(b.y1);
  }
  if (rng.chance(70)) {
    const float most = std::min(b.x1 - b.x0, b.y1 - b.y0) / 2;
    b.rx = rng.real(0, std::max(most, 0.0f));
    b.ry = rng.chance(70) ? b.rx : rng.real(0, std::max(most, 0.0f));
  }
  return b;
}

TEST(Shapes, ClippedFillAndStrokeEqualUnclipped) {
  Rng rng(99);
  for (int round = 0; round < 300; ++round) {
    const Pixmap background = random_background(rng, 10, 60, 10, 50);
    const Round_Box box = random_box(rng);
    const Color top = rng.color(), bottom = rng.chance(40) ? top : rng.color();
    const float alpha = rng.chance(40) ? 1.0f : rng.real(0, 1);
    const float wx = rng.real(0.2f, 6), wy = rng.chance(60) ? wx : rng.real(0.2f, 6);
    const std::string what = "box {" + std::to_string(box.x0) + "," + std::to_string(box.y0) + "," +
                             std::to_string(box.x1) + "," + std::to_string(box.y1) + " r " + std::to_string(box.rx) +
                             "," + std::to_string(box.ry) + "}";
    for (int k = 0; k < 3; ++k) {
      const Irect clip = random_clip(rng, background);
      expect_clip_exact(
          background, clip, [&](Pixmap& dst, const Irect& c) { fill_box(dst, box, top, bottom, alpha, c); },
          "fill " + what);
      expect_clip_exact(
          background, clip, [&](Pixmap& dst, const Irect& c) { stroke_box(dst, box, wx, wy, top, alpha, c); },
          "stroke " + what);
    }
    if (HasFailure()) return;
  }
}

// The painter restores a redrawn area from the kept still layers and lays the shading over it
// in one pass: bit for bit a copy followed by the fill of a box covering the area, in place
// too, whatever the box's fractional edges beyond the area.
TEST(Shapes, CopyShadedIsACopyThenACoveringFill) {
  Rng rng(7);
  for (int round = 0; round < 200; ++round) {
    const int w = rng.in(1, 1500), h = rng.in(1, 6);
    const Pixmap src = random_pixmap(rng, w, h, rng.chance(70));
    const Pixmap before = random_pixmap(rng, w, h, true);
    Irect area{rng.in(-3, w - 1), rng.in(-2, h - 1), rng.in(1, w + 4), rng.in(1, h + 2)};
    const Irect inside = intersect(area, src.bounds());
    const Round_Box box{static_cast<float>(inside.x) - rng.real(0, 3), static_cast<float>(inside.y) - rng.real(0, 3),
                        static_cast<float>(inside.right()) + rng.real(0, 3),
                        static_cast<float>(inside.bottom()) + rng.real(0, 3), 0, 0};
    const Color c = rng.chance(15) ? Color{rng.real(0, 1), rng.real(0, 1), rng.real(0, 1), 1} : rng.color();
    const float alpha = rng.chance(10) ? 0.0f : rng.real(0, 1);
    Pixmap expected = clone(before);
    copy(expected, src, area);
    fill_box(expected, box, c, c, alpha, inside);
    Pixmap got = clone(before);
    copy_shaded(got, src, area, c, alpha);
    Pixmap in_place = clone(src);
    copy_shaded(in_place, in_place, area, c, alpha);
    Pixmap expected_in_place = clone(src);
    fill_box(expected_in_place, box, c, c, alpha, inside);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(hex(got.row(y)[x]), hex(expected.row(y)[x])) << "round " << round << " at " << x << "," << y << " area " << str(area);
        ASSERT_EQ(hex(in_place.row(y)[x]), hex(expected_in_place.row(y)[x])) << "in place, round " << round << " at " << x << "," << y;
      }
    }
  }
}

TEST(Shapes, PixelBoundsHoldEveryTouchedPixel) {
  Rng rng(5);
  for (int round = 0; round < 200; ++round) {
    const Round_Box box = random_box(rng);
    const Irect b = box.pixel_bounds();
    if (box.x1 > box.x0 && box.y1 > box.y0) {
      EXPECT_EQ(b.x, static_cast<int>(std::floor(box.x0)));
      EXPECT_EQ(b.y, static_cast<int>(std::floor(box.y0)));
      EXPECT_EQ(b.right(), static_cast<int>(std::ceil(box.x1)));
      EXPECT_EQ(b.bottom(), static_cast<int>(std::ceil(box.y1)));
    } else {
      EXPECT_TRUE(b.empty());
    }
    Pixmap dst(80, 70);
    fill_box(dst, box, {1, 1, 1, 1}, {1, 1, 1, 1}, 1, dst.bounds());
    stroke_box(dst, box, 2, 2, {1, 1, 1, 1}, 1, dst.bounds());
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 80; ++x)
        if (!contains(b, x, y)) {
          ASSERT_EQ(dst.row(y)[x], 0u) << x << "," << y << " outside " << str(b);
        }
  }
}

// The painter leaves out what an opaque box hides: inside full_rect() an opaque fill, of any
// gradient, must give the same pixels over any background, and every pixel of it must be
// wholly covered.
TEST(Shapes, OpaqueFillHidesEveryPixelOfItsFullRect) {
  Rng rng(12);
  int nonempty = 0;
  for (int round = 0; round < 400; ++round) {
    const Round_Box box = random_box(rng);
    const Irect full = box.full_rect();
    if (full.empty()) continue;
    ++nonempty;
    ASSERT_EQ(intersect(full, box.pixel_bounds()), full) << "round " << round;
    Color top = rng.color(), bottom = rng.color();
    top.a = 1, bottom.a = 1;
    Pixmap a = random_pixmap(rng, 80, 70), b = random_pixmap(rng, 80, 70);
    fill_box(a, box, top, bottom, 1, a.bounds());
    fill_box(b, box, top, bottom, 1, b.bounds());
    for (int y = std::max(full.y, 0); y < std::min(full.bottom(), 70); ++y) {
      int first = 0, last = 0;
      box.full_span(y, first, last);
      ASSERT_LE(first, full.x) << "round " << round << " row " << y;
      ASSERT_GE(last, full.right()) << "round " << round << " row " << y;
      for (int x = std::max(full.x, 0); x < std::min(full.right(), 80); ++x) {
        ASSERT_EQ(box.coverage(x, y), 1.0f) << "round " << round << " at " << x << "," << y;
        ASSERT_EQ(hex(a.row(y)[x]), hex(b.row(y)[x])) << "round " << round << " at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(nonempty, 100);
}

// The per-pixel blend of a colour at coverage a, in floating point, as the shapes' edges use it.
std::uint32_t float_blend(std::uint32_t dst, const Color& c, float a) {
  const float k = 1 - a;
  const auto mix = [&](float s, std::uint32_t d) {
    return static_cast<std::uint32_t>(s * 255.0f * a + static_cast<float>(d) * k + 0.5f);
  };
  return (mix(1, dst >> 24) << 24) | (mix(c.r, (dst >> 16) & 0xFF) << 16) | (mix(c.g, (dst >> 8) & 0xFF) << 8) |
         mix(c.b, dst & 0xFF);
}

TEST(Shapes, EdgesAreCoveredByTheirFractionAndMirrorAlike) {
  // Fractional edges: pixel 2 is three quarters inside, pixel 7 half.
  Pixmap line(10, 1);
  fill(line, line.bounds(), 0xFF000000u);
  fill_box(line, Round_Box{2.25f, 0, 7.5f, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, 1, line.bounds());
  const std::uint32_t levels[] = {0, 0, 191, 255, 255, 255, 255, 128, 0, 0};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(hex(line.row(0)[x]), hex(0xFF000000u | levels[x] * 0x010101u)) << x;

  // A rounded box centred in the pixmap, filled and outlined, looks the same mirrored both ways.
  const Round_Box box{3.25f, 2.5f, 36.75f, 27.5f, 6.5f, 4.25f};
  const Color c{0.8f, 0.4f, 0.2f, 0.9f};
  for (const bool outline : {false, true}) {
    Pixmap p(40, 30);
    fill(p, p.bounds(), 0xFF102030u);
    if (outline) stroke_box(p, box, 1.5f, 2.25f, c, 0.75f, p.bounds());
    else fill_box(p, box, c, c, 0.75f, p.bounds());
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(hex(p.row(y)[x]), hex(p.row(y)[39 - x])) << (outline ? "outline " : "fill ") << x << "," << y;
        ASSERT_EQ(hex(p.row(y)[x]), hex(p.row(29 - y)[x])) << (outline ? "outline " : "fill ") << x << "," << y;
      }
    EXPECT_NE(p.row(15)[3], 0xFF102030u) << "the left edge is drawn";
    EXPECT_NE(p.row(15)[3], p.row(15)[5]) << "the left edge is a blend";
    EXPECT_NE(p.row(2)[20], 0xFF102030u) << "the top edge is drawn";
  }
}

// The shapes as coverage() describes them, pixel by pixel: the outline is the shape's
// coverage less the inset shape's (nothing inside the inset shape's full span), blended in
// floating point; an opaque colour at full coverage is stored.
Pixmap reference_shape(const Pixmap& background, const Round_Box& box, const Round_Box* inner, const Color& c,
                       float alpha) {
  Pixmap out = clone(background);
  const float ca = c.a * alpha;
  const Irect area = intersect(box.pixel_bounds(), out.bounds());
  const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  for (int y = area.y; y < area.bottom(); ++y) {
    int first = 0, last = 0;
    if (inner != nullptr) inner->full_span(y, first, last);
    for (int x = area.x; x < area.right(); ++x) {
      if (x >= first && x < last) continue;
      const float cov = std::min(box.coverage(x, y) - (inner != nullptr ? inner->coverage(x, y) : 0.0f), 1.0f);
      if (!(cov > 0)) continue;
      std::uint32_t& px = out.row(y)[x];
      px = ca * cov >= 1 ? 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b) : float_blend(px, c, ca * cov);
    }
  }
  return out;
}

TEST(Shapes, OutlinesAndFillsMatchTheirPixelByPixelCoverage) {
  // Pixels drawn in runs may be 1 off the per-pixel blend where the colour is translucent
  // (the run blend's rounding); everything else, and all of an opaque colour, is exact.
  Rng rng(2718);
  std::vector<Round_Box> boxes;
  for (int i = 0; i < 250; ++i) boxes.push_back(random_box(rng));
  // Keys of a keypad: 6.75-pixel outlines on fractional edges, corners of 20 pixels.
  for (const float x : {3.5f, 4.25f, 7.0f})
    for (const float r : {0.0f, 6.75f, 20.25f}) boxes.push_back(Round_Box{x, 2.4f, x + 60.6f, 52.9f, r, r});
  boxes.push_back(Round_Box{2.3f, 1.6f, 70.1f, 40.2f, 0.6f, 18.0f});  // a narrow, tall corner
  boxes.push_back(Round_Box{2.3f, 1.6f, 70.1f, 40.2f, 30.0f, 1.2f});  // a wide, low one
  int drawn = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Round_Box& box = boxes[i];
    const Pixmap background = random_pixmap(rng, 80, 64, rng.chance(70));
    const bool opaque = i % 2 == 0;
    Color c = rng.color();
    if (opaque) c.a = 1;
    const float alpha = opaque ? 1.0f : rng.real(0.05f, 1);
    const float wx = i >= 250 ? 6.75f : rng.real(0.3f, 8), wy = rng.chance(70) ? wx : rng.real(0.3f, 8);
    const Round_Box inner{box.x0 + wx, box.y0 + wy, box.x1 - wx, box.y1 - wy, std::max(box.rx - wx, 0.0f),
                          std::max(box.ry - wy, 0.0f)};
    const bool has_inner = inner.x1 > inner.x0 && inner.y1 > inner.y0;
    for (const bool outline : {true, false}) {
      const Pixmap want = reference_shape(background, box, outline && has_inner ? &inner : nullptr, c, alpha);
      Pixmap got = clone(background);
      if (outline) stroke_box(got, box, wx, wy, c, alpha, got.bounds());
      else fill_box(got, box, c, c, alpha, got.bounds());
      for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
          const std::uint32_t g = got.row(y)[x], w = want.row(y)[x];
          drawn += g != background.row(y)[x];
          for (int ch = 0; ch < 32; ch += 8) {
            const int d = std::abs(static_cast<int>((g >> ch) & 0xFF) - static_cast<int>((w >> ch) & 0xFF));
            ASSERT_LE(d, opaque ? 0 : 1) << (outline ? "outline" : "fill") << " of box " << i << " {" << box.x0 << ","
                                         << box.y0 << "," << box.x1 << "," << box.y1 << " r " << box.rx << "," << box.ry
                                         << "} width " << wx << "," << wy << " at " << x << "," << y << ": " << hex(g)
                                         << " against " << hex(w);
          }
        }
    }
  }
  EXPECT_GT(drawn, 100000);
}

TEST(Shapes, TranslucentFillIsWithinOneOfTheExactBlend) {
  // Every background level in every channel, under colours and alphas of all kinds.
  Pixmap background(256, 4);
  for (int x = 0; x < 256; ++x) {
    const auto v = static_cast<std::uint32_t>(x), w = static_cast<std::uint32_t>(255 - x);
    background.row(0)[x] = v * 0x01010101u;
    background.row(1)[x] = (w << 24) | (v << 16) | (w << 8) | ((v * 7) & 0xFF);
    background.row(2)[x] = 0xFF000000u | (((v * 13) & 0xFF) << 16) | v;
    background.row(3)[x] = (v << 24) | 0xFFFFFFu;
  }
  const Color colours[] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0.2f, 0.5f, 0.9f, 1}, {1, 0, 0.5f, 0.7f}, {0.33f, 0.66f, 0.01f, 0.5f}};
  const float alphas[] = {0.001f, 0.1f, 0.25f, 1.0f / 3, 0.5f, 0.6f, 0.75f, 0.9f, 0.999f};
  int exact = 0, total = 0;
  for (const Color& c : colours) {
    for (const float alpha : alphas) {
      Pixmap dst = clone(background);
      fill_box(dst, Round_Box{0, 0, 256, 4, 0, 0}, c, c, alpha, dst.bounds());
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 256; ++x) {
          const std::uint32_t want = float_blend(background.row(y)[x], c, c.a * alpha), got = dst.row(y)[x];
          for (int ch = 0; ch < 32; ch += 8) {
            const int d = static_cast<int>((got >> ch) & 0xFF) - static_cast<int>((want >> ch) & 0xFF);
            ASSERT_LE(std::abs(d), 1) << hex(background.row(y)[x]) << " alpha " << c.a * alpha << ": " << hex(got)
                                      << " against " << hex(want);
            exact += d == 0;
            ++total;
          }
        }
      }
    }
  }
  EXPECT_GT(exact, total * 9 / 10);  // off by one only near the rounding boundaries
}

TEST(Shapes, GradientRunsFromTopColourToBottomColour) {
  const Color top{1, 0, 0, 1}, bottom{0, 0, 1, 1};
  Pixmap dst(6, 200);
  fill_box(dst, Round_Box{0, 0, 6, 200, 0, 0}, top, bottom, 1, dst.bounds());
  const auto red = [&](int y) { return static_cast<int>((dst.row(y)[3] >> 16) & 0xFF); };
  const auto blue = [&](int y) { return static_cast<int>(dst.row(y)[3] & 0xFF); };
  EXPECT_GE(red(0), 254);
  EXPECT_LE(blue(0), 1);
  EXPECT_LE(red(199), 1);
  EXPECT_GE(blue(199), 254);
  EXPECT_NEAR(red(100), 127, 1);
  for (int y = 1; y < 200; ++y) {
    EXPECT_LE(red(y), red(y - 1)) << y;
    EXPECT_GE(blue(y), blue(y - 1)) << y;
    EXPECT_EQ(dst.row(y)[0], dst.row(y)[5]) << y;
    EXPECT_EQ(dst.row(y)[0] >> 24, 0xFFu) << y;
  }
  // Equal colours: every row the same.
  Pixmap solid(3, 50);
  const Color c{0.3f, 0.6f, 0.9f, 0.8f};
  fill_box(solid, Round_Box{0, 0.4f, 3, 49.6f, 0, 0}, c, c, 0.5f, solid.bounds());
  for (int y = 2; y < 49; ++y) EXPECT_EQ(solid.row(y)[1], solid.row(1)[1]) << y;
}

TEST(Shapes, OpaqueAlignedBoxFillsExactlyItsPixels) {
  Pixmap dst(12, 10);
  fill(dst, dst.bounds(), 0xFF000000u);
  fill_box(dst, Round_Box{2, 3, 9, 7, 0, 0}, {1, 0.5f, 0, 1}, {1, 0.5f, 0, 1}, 1, dst.bounds());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool in = x >= 2 && x < 9 && y >= 3 && y < 7;
      EXPECT_EQ(hex(dst.row(y)[x]), hex(in ? 0xFFFF8000u : 0xFF000000u)) << x << "," << y;
    }
  // A 1-pixel outline of the same box: the border ring only.
  Pixmap ring(12, 10);
  stroke_box(ring, Round_Box{2, 3, 9, 7, 0, 0}, 1, 1, {1, 1, 1, 1}, 1, ring.bounds());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool in = x >= 2 && x < 9 && y >= 3 && y < 7;
      const bool edge = in && (x == 2 || x == 8 || y == 3 || y == 6);
      EXPECT_EQ(hex(ring.row(y)[x]), hex(edge ? 0xFFFFFFFFu : 0u)) << x << "," << y;
    }
}

// The keypad's keys as its panel rises: rounded boxes on fractional edges, filled with a
// gradient and outlined, drawn over one frame case by case. Each case's frame is recorded bit
// for bit (on every target, vector and plain loops alike): the rows of a key's long sides are
// laid out once and drawn alike, its edges and corners pixel by pixel, and any change to how
// that is done must leave these pixels as they are.
TEST(Shapes, RisingKeypadGivesTheRecordedPixels) {
  struct Case {
    const char* what;
    float scale, x0, y0, wx, wy, radius, alpha;
    bool cut_corners;  // each key clipped through one of its corners
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"at rest", 1, 3.3f, 2.6f, 2.25f, 2.25f, 6.75f, 1, false, 16725694328316859458ull},
      {"rising", 0.73f, 20.55f, 31.1f, 2.25f, 2.25f, 6.75f, 1, false, 12744208920804201983ull},
      {"small", 0.21f, 70.4f, 60.35f, 2.25f, 2.25f, 6.75f, 1, false, 18198682602180645744ull},
      {"faded", 0.86f, 9.71f, 14.2f, 2.25f, 2.25f, 6.75f, 0.6f, false, 4315550011283305613ull},
      {"clipped through the corners", 0.91f, 5.5f, 8.25f, 2.25f, 2.25f, 6.75f, 1, true, 17312140629304635234ull},
      {"clipped and faded", 0.64f, 11.2f, 20.7f, 2.25f, 2.25f, 6.75f, 0.45f, true, 9873926032186932917ull},
      {"thin outlines", 0.97f, 4.1f, 3.9f, 0.4f, 0.4f, 6.75f, 1, false, 17244077431889715728ull},
      {"outline wider than the corners", 0.88f, 6.6f, 7.3f, 9.5f, 9.5f, 6.75f, 1, false, 15109833161092536991ull},
      {"outline wider than tall", 0.79f, 8.05f, 5.45f, 3.1f, 1.2f, 6.75f, 0.8f, false, 14447828330583998872ull},
      {"corners larger than half the key", 0.82f, 7.7f, 9.9f, 2.25f, 2.25f, 40, 1, false, 3056076516927901657ull},
      {"corners meeting across a thin outline", 0.82f, 7.7f, 9.9f, 0.4f, 0.4f, 60, 1, false, 10853886898303873635ull},
      {"square keys", 0.93f, 2.5f, 4.5f, 2.25f, 2.25f, 0, 0.7f, true, 10960607634882890455ull},
  };
  Rng rng(31337);
  const Pixmap background = random_pixmap(rng, 200, 150, true);
  for (const Case& c : cases) {
    Pixmap frame = clone(background);
    const float w = 60.6f * c.scale, h = 50.3f * c.scale, gap = 3.55f * c.scale;
    for (int key = 0; key < 6; ++key) {
      const float x = c.x0 + static_cast<float>(key % 3) * (w + gap), y = c.y0 + static_cast<float>(key / 3) * (h + gap);
      const Round_Box box{x, y, x + w, y + h, c.radius * c.scale, c.radius * c.scale};
      // Through the corner nearest the panel's middle, so each key loses a different one.
      const Irect clip = c.cut_corners ? Irect{static_cast<int>(x + w * (key % 3 == 0 ? 0.1f : -0.5f)),
                                               static_cast<int>(y + h * (key / 3 == 0 ? 0.07f : -0.4f)), static_cast<int>(w),
                                               static_cast<int>(h)}
                                       : frame.bounds();
      const Color top{0.95f, 0.95f, 0.97f, 1}, bottom{0.80f, 0.82f, 0.86f, key == 4 ? 0.5f : 1.0f};
      fill_box(frame, box, top, bottom, c.alpha, clip);
      stroke_box(frame, box, c.wx * c.scale, c.wy * c.scale, {0.2f, 0.3f, 0.45f, 1}, c.alpha, clip);
    }
    EXPECT_EQ(frame_hash(frame), c.hash) << c.what;
  }
}

// Draws each case over copies of a background with fill_box() and then stroke_box(), and with
// fill_stroke_box(): the pixels must be the same bit for bit. The one call leaves out the fill's
// pixels under an opaque outline in the rows through the corners and takes the outline's own
// coverages of the outer curve; neither may change a pixel anywhere.
void expect_one_call_as_two(const Pixmap& background, const Round_Box& box, const Color& top, const Color& bottom,
                            float wx, float wy, const Color& line, float alpha, const Irect& clip, const std::string& what) {
  Pixmap two = clone(background), one = clone(background);
  fill_box(two, box, top, bottom, alpha, clip);
  stroke_box(two, box, wx, wy, line, alpha, clip);
  fill_stroke_box(one, box, top, bottom, wx, wy, line, alpha, clip);
  for (int y = 0; y < two.height(); ++y)
    for (int x = 0; x < two.width(); ++x)
      if (one.row(y)[x] != two.row(y)[x]) {
        ADD_FAILURE() << what << ": box {" << box.x0 << "," << box.y0 << "," << box.x1 << "," << box.y1 << " r " << box.rx
                      << "," << box.ry << "} width " << wx << "," << wy << " clip " << str(clip) << ": pixel (" << x << ","
                      << y << ") is " << hex(one.row(y)[x]) << ", the two calls give " << hex(two.row(y)[x]);
        return;
      }
}

TEST(Shapes, FillAndOutlineInOneCallGiveTheTwoCallsPixels) {
  // The keypad's keys as its panel rises, as in the recorded test above, and keys far from them.
  struct Case {
    const char* what;
    float scale, x0, y0, wx, wy, radius, alpha, line_alpha;
    bool cut_corners;  // each key clipped through one of its corners
  };
  const Case cases[] = {
      {"at rest", 1, 3.3f, 2.6f, 2.25f, 2.25f, 6.75f, 1, 1, false},
      {"rising", 0.73f, 20.55f, 31.1f, 2.25f, 2.25f, 6.75f, 1, 1, false},
      {"rising further", 0.47f, 43.15f, 40.6f, 2.25f, 2.25f, 6.75f, 1, 1, false},
      {"small", 0.21f, 70.4f, 60.35f, 2.25f, 2.25f, 6.75f, 1, 1, false},
      {"on whole pixels", 1, 3, 2, 2, 2, 6, 1, 1, false},
      {"faded", 0.86f, 9.71f, 14.2f, 2.25f, 2.25f, 6.75f, 0.6f, 1, false},
      {"translucent outline", 0.9f, 6.2f, 4.45f, 2.25f, 2.25f, 6.75f, 1, 0.5f, false},
      {"clipped through the corners", 0.91f, 5.5f, 8.25f, 2.25f, 2.25f, 6.75f, 1, 1, true},
      {"clipped and faded", 0.64f, 11.2f, 20.7f, 2.25f, 2.25f, 6.75f, 0.45f, 1, true},
      {"thin outlines", 0.97f, 4.1f, 3.9f, 0.4f, 0.4f, 6.75f, 1, 1, false},
      {"hairline outlines", 0.8f, 4.6f, 7.15f, 0.05f, 0.05f, 6.75f, 1, 1, true},
      {"outline wider than the corners", 0.88f, 6.6f, 7.3f, 9.5f, 9.5f, 6.75f, 1, 1, false},
      {"outline wider than tall", 0.79f, 8.05f, 5.45f, 3.1f, 1.2f, 6.75f, 0.8f, 1, false},
      {"outline wider than the key", 0.55f, 12.3f, 9.6f, 40, 40, 6.75f, 1, 1, false},
      {"outline wider than the key, thin along it", 0.55f, 12.3f, 9.6f, 40, 1.5f, 6.75f, 1, 1, true},
      {"corners larger than half the key", 0.82f, 7.7f, 9.9f, 2.25f, 2.25f, 40, 1, 1, false},
      {"corners meeting across a thin outline", 0.82f, 7.7f, 9.9f, 0.4f, 0.4f, 60, 1, 1, false},
      {"corners larger than half the key, faded and clipped", 0.82f, 7.7f, 9.9f, 2.25f, 2.25f, 40, 0.7f, 0.9f, true},
      {"square keys", 0.93f, 2.5f, 4.5f, 2.25f, 2.25f, 0, 0.7f, 1, true},
  };
  Rng rng(4711);
  const Pixmap backgrounds[] = {random_pixmap(rng, 200, 150, true), random_pixmap(rng, 200, 150, false)};
  for (const Case& c : cases) {
    for (const Pixmap& background : backgrounds) {
      const float w = 60.6f * c.scale, h = 50.3f * c.scale, gap = 3.55f * c.scale;
      for (int key = 0; key < 6; ++key) {
        const float x = c.x0 + static_cast<float>(key % 3) * (w + gap), y = c.y0 + static_cast<float>(key / 3) * (h + gap);
        const Round_Box box{x, y, x + w, y + h, c.radius * c.scale, c.radius * c.scale};
        const Irect clip = c.cut_corners ? Irect{static_cast<int>(x + w * (key % 3 == 0 ? 0.1f : -0.5f)),
                                                 static_cast<int>(y + h * (key / 3 == 0 ? 0.07f : -0.4f)),
                                                 static_cast<int>(w), static_cast<int>(h)}
                                         : background.bounds();
        const Color top{0.95f, 0.95f, 0.97f, 1}, bottom{0.80f, 0.82f, 0.86f, key == 4 ? 0.5f : 1.0f};
        expect_one_call_as_two(background, box, top, bottom, c.wx * c.scale, c.wy * c.scale, {0.2f, 0.3f, 0.45f, c.line_alpha},
                               c.alpha, clip, c.what);
      }
    }
    if (HasFailure()) return;
  }
  // Boxes of every kind: tiny and large, corners up to the whole box, outlines from a hairline
  // to wider than the box, translucent colours and backgrounds, clips anywhere.
  for (int round = 0; round < 400; ++round) {
    const Pixmap background = random_background(rng, 10, 60, 10, 50);
    const Round_Box box = random_box(rng);
    const Color top = rng.color(), bottom = rng.chance(30) ? top : rng.color(), line = rng.color();
    const float alpha = rng.chance(50) ? 1.0f : rng.real(0, 1);
    const float wx = rng.chance(10) ? rng.real(0.02f, 0.5f) : rng.real(0.2f, 14);
    const float wy = rng.chance(60) ? wx : rng.real(0.2f, 14);
    const Irect clip = rng.chance(50) ? background.bounds() : random_clip(rng, background);
    expect_one_call_as_two(background, box, top, bottom, wx, wy, line, alpha, clip, "random case " + std::to_string(round));
    if (HasFailure()) return;
  }
}

// ---- The vector paths and the plain loops ----------------------------------------------------

// The vector loops are compiled for each target the app runs on: losing them (a build without
// the target's vector instructions) would still draw the right pixels, only far slower.
TEST(Raster, VectorLoopsAreThoseOfTheTarget) {
  const std::string unit = vector_unit();
#if defined(PLATFORM_RASTER_NO_SIMD)
  EXPECT_EQ(unit, "none");
#elif defined(__x86_64__)
  EXPECT_EQ(unit.substr(0, 4), "SSE2");
#elif defined(__aarch64__)
  EXPECT_EQ(unit, "NEON");
#elif defined(__wasm__)
  EXPECT_EQ(unit, "SIMD128");
#endif
}

// A fixed set of draws whose pixels are recorded: this suite is also built on the plain loops,
// and both builds must give these same bits.
TEST(Raster, FixedDrawsGiveTheRecordedPixels) {
  Rng rng(424242);
  Pixmap frame = random_pixmap(rng, 97, 83, true);
  for (int i = 0; i < 40; ++i) {
    const Scale_Case& c = scale_cases[static_cast<std::size_t>(i) % std::size(scale_cases)];
    const Sheet sheet = random_sheet(rng, c.sw, c.sh);
    const Irect place = random_placement(rng, frame, c.dw, c.dh);
    const Tint tint = rng.tint();
    draw_image(frame, sheet.pixels, sheet.piece, place, tint, random_clip(rng, frame));
    const Round_Box box = random_box(rng);
    const Color top = rng.color(), bottom = rng.color();
    const float alpha = rng.real(0, 1);
    fill_box(frame, box, top, bottom, alpha, random_clip(rng, frame));
    const Round_Box outline = random_box(rng);
    const Color line = rng.color();
    stroke_box(frame, outline, 1.5f, 1.5f, line, 1, frame.bounds());
  }
  std::uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      hash ^= frame.row(y)[x];
      hash *= 1099511628211ull;
    }
  EXPECT_EQ(hash, 15398020352872658095ull);  // premultiplied images (straight alpha until they were: 10332799921227416653)
}

}  // namespace
}  // namespace platform::raster
