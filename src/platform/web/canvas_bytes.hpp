// The frame's pixels in a canvas's byte order. The raster's pixels are premultiplied
// 0xAARRGGBB words (B, G, R, A in memory); a canvas's ImageData is R, G, B, A bytes of straight
// colour, which the canvas multiplies by the alpha again as it takes them. Pure: no page, no
// module, so that every build and the raster-only WebAssembly build can test it.
#pragma once

#include <cstdint>

namespace platform::web {

// A row of `count` pixels to the canvas's 4 * count bytes at `out`. `opaque`: for a canvas
// without alpha (every alpha byte becomes 255, colours as they are). Else each colour becomes
// its straight value s, the canvas's own premultiplication round(s * a / 255) of which gives
// the colour back exactly: opaque and clear pixels as they are, a colour 0 or equal to its
// alpha (a faded white or black) 0 or 255, any other c * 255 / a rounded.
void to_canvas_bytes(const std::uint32_t* row, int count, bool opaque, unsigned char* out);

}  // namespace platform::web
