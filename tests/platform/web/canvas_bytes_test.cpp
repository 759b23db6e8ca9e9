// The frame's pixels in a canvas's byte order: on a level's canvas every premultiplied pixel,
// whichever way its row takes it (sixteen opaque, clear, faded white or black, or the
// division; four at a time; one at a time at a row's end), comes back as it was from the
// canvas's own premultiplication; on the screen's canvas the colours as they are, opaque.
// The WebAssembly build of the raster-only tree runs these on the vector loops.
#include "platform/web/canvas_bytes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::web::to_canvas_bytes;

std::uint32_t pixel(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

// What a canvas keeps of a straight colour s at alpha a: s * a / 255, rounded to the nearest.
unsigned premultiply(unsigned s, unsigned a) { return (s * a * 2 + 255) / 510; }

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// Every premultiplied value (a from 0 to 255, each colour from 0 to a), set among neighbours
// that send its row down each path, at each place of a row that each part of the loop takes.
struct Arrangement {
  const char* name;
  std::uint32_t neighbour;  // the other pixels of its row; 0 and the pixel itself: all alike
  int at;                   // its place in the row
  int count;                // the row's length
};

std::vector<std::uint32_t> every_premultiplied() {
  std::vector<std::uint32_t> all;
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned c = 0; c <= a; ++c) {
      all.push_back(pixel(a, c, a - c, c / 2));
      all.push_back(pixel(a, c, c == a ? 0 : a, c));  // colours of 0 and a among others
    }
  }
  return all;
}

TEST(CanvasBytes, EveryPremultipliedPixelComesBackFromTheCanvasOnEachPath) {
  constexpr std::uint32_t self = 1;  // the row all of the pixel under test
  const Arrangement arrangements[] = {
      {"sixteen alike", self, 5, 32},
      {"among opaque pixels", pixel(255, 10, 200, 30), 7, 32},
      {"among clear pixels", 0, 3, 32},
      {"among faded white", pixel(128, 128, 128, 128), 12, 32},
      {"among faded black", pixel(90, 0, 0, 0), 0, 16},
      {"four at a row's end", self, 18, 20},
      {"one at a row's end", pixel(255, 1, 2, 3), 22, 23},
      {"a row of one", self, 0, 1},
  };
  for (const Arrangement& arrangement : arrangements) {
    int wrong = 0;
    for (const std::uint32_t p : every_premultiplied()) {
      std::vector<std::uint32_t> row(arrangement.count, arrangement.neighbour == self ? p : arrangement.neighbour);
      row[arrangement.at] = p;
      std::vector<unsigned char> out(row.size() * 4);
      to_canvas_bytes(row.data(), arrangement.count, false, out.data());
      const unsigned char* got = &out[arrangement.at * 4];
      const unsigned a = p >> 24;
      const std::uint32_t back = pixel(got[3], premultiply(got[0], a), premultiply(got[1], a), premultiply(got[2], a));
      const bool clear_kept = a != 0 || (got[0] == 0 && got[1] == 0 && got[2] == 0 && got[3] == 0);
      if ((back != p || !clear_kept) && ++wrong <= 3) {
        ADD_FAILURE() << arrangement.name << ": " << hex(p) << " became R " << int(got[0]) << " G " << int(got[1]) << " B "
                      << int(got[2]) << " A " << int(got[3]) << ", which the canvas keeps as " << hex(back);
      }
    }
    EXPECT_EQ(wrong, 0) << arrangement.name;
  }
}

TEST(CanvasBytes, OpaquePixelsKeepTheirColoursInTheCanvasOrderOnEitherCanvas) {
  // Distinct colours on every lane, rows of every length to 40: the byte order of each part
  // of the loop. The screen's canvas takes any alpha bits as opaque.
  for (int count = 1; count <= 40; ++count) {
    std::vector<std::uint32_t> row(count);
    for (int x = 0; x < count; ++x) row[x] = pixel(255, x, 100 + x, 200 + x / 2);
    for (const bool screen : {true, false}) {
      std::vector<std::uint32_t> given = row;
      if (screen) given[count / 2] &= 0x00FFFFFF;  // alpha bits the screen's canvas ignores
      std::vector<unsigned char> out(count * 4);
      to_canvas_bytes(given.data(), count, screen, out.data());
      for (int x = 0; x < count; ++x) {
        const std::uint32_t want = row[x];
        const std::uint32_t got = pixel(out[x * 4 + 3], out[x * 4], out[x * 4 + 1], out[x * 4 + 2]);
        EXPECT_EQ(hex(got), hex(want)) << (screen ? "screen" : "level") << ", row of " << count << ", pixel " << x;
      }
    }
  }
}

}  // namespace
