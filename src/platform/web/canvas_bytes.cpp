#include "platform/web/canvas_bytes.hpp"

#include <algorithm>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace platform::web {

namespace {

void one(std::uint32_t v, bool opaque, unsigned char* to) {
  const std::uint32_t a = opaque ? 255 : v >> 24;
  const auto straight = [a](std::uint32_t ch) {
    if (a == 255) return static_cast<unsigned char>(ch);
    if (a == 0) return static_cast<unsigned char>(0);
    return static_cast<unsigned char>(std::min<std::uint32_t>(255, (ch * 255 + a / 2) / a));
  };
  to[0] = straight((v >> 16) & 0xFF);
  to[1] = straight((v >> 8) & 0xFF);
  to[2] = straight(v & 0xFF);
  to[3] = static_cast<unsigned char>(a);
}

#ifdef __wasm_simd128__

// The first and third byte of each pixel swapped: B, G, R, A to R, G, B, A.
v128_t swap(v128_t v) { return wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15); }

const v128_t alpha_bytes = wasm_i32x4_const(static_cast<std::int32_t>(0xFF000000u), static_cast<std::int32_t>(0xFF000000u),
                                            static_cast<std::int32_t>(0xFF000000u), static_cast<std::int32_t>(0xFF000000u));

bool all_opaque(v128_t v) { return !wasm_v128_any_true(wasm_v128_andnot(alpha_bytes, v)); }

// Each byte: 0xFF where the colour is 0 or equal to its pixel's alpha.
v128_t zero_or_alpha(v128_t v) {
  const v128_t a = wasm_i8x16_shuffle(v, v, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
  return wasm_v128_or(wasm_i8x16_eq(v, a), wasm_i8x16_eq(v, wasm_i32x4_splat(0)));
}

// Four pixels whose every colour is 0 or its alpha: straight 0 or 255, alpha as it is.
v128_t straight_zero_or_full(v128_t v) {
  return swap(wasm_v128_bitselect(v, wasm_v128_not(wasm_i8x16_eq(v, wasm_i32x4_splat(0))), alpha_bytes));
}

// Four pixels of any alpha: each colour as a float times 255 / alpha, plus a half, truncated
// (a clear pixel's 0 * infinity saturates to 0), at most 255; a channel a lane, with no
// branch, so that text's mixed edges cost no mispredicted branches.
v128_t straight(v128_t v) {
  const v128_t byte = wasm_i32x4_splat(0xFF), top = wasm_i32x4_splat(255), half = wasm_f32x4_splat(0.5f);
  const v128_t k = wasm_f32x4_div(wasm_f32x4_splat(255.0f), wasm_f32x4_convert_i32x4(wasm_u32x4_shr(v, 24)));
  const auto channel = [&](v128_t c) {
    return wasm_u32x4_min(wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_add(wasm_f32x4_mul(wasm_f32x4_convert_i32x4(c), k), half)), top);
  };
  const v128_t r = channel(wasm_v128_and(wasm_u32x4_shr(v, 16), byte));
  const v128_t g = channel(wasm_v128_and(wasm_u32x4_shr(v, 8), byte));
  const v128_t b = channel(wasm_v128_and(v, byte));
  return wasm_v128_or(wasm_v128_or(r, wasm_i32x4_shl(g, 8)), wasm_v128_or(wasm_i32x4_shl(b, 16), wasm_v128_and(v, alpha_bytes)));
}

#endif

}  // namespace

void to_canvas_bytes(const std::uint32_t* row, int count, bool opaque, unsigned char* out) {
  int x = 0;
#ifdef __wasm_simd128__
  if (opaque) {
    for (; x + 4 <= count; x += 4, out += 16) wasm_v128_store(out, wasm_v128_or(swap(wasm_v128_load(row + x)), alpha_bytes));
  } else {
    // Sixteen pixels a step, by what all of them are: opaque (most of a panel), clear, faded
    // white or black (a fading field or text), else the division.
    for (; x + 16 <= count; x += 16, out += 64) {
      const v128_t v0 = wasm_v128_load(row + x), v1 = wasm_v128_load(row + x + 4);
      const v128_t v2 = wasm_v128_load(row + x + 8), v3 = wasm_v128_load(row + x + 12);
      if (all_opaque(wasm_v128_and(wasm_v128_and(v0, v1), wasm_v128_and(v2, v3)))) {
        wasm_v128_store(out, swap(v0));
        wasm_v128_store(out + 16, swap(v1));
        wasm_v128_store(out + 32, swap(v2));
        wasm_v128_store(out + 48, swap(v3));
      } else if (!wasm_v128_any_true(wasm_v128_or(wasm_v128_or(v0, v1), wasm_v128_or(v2, v3)))) {
        const v128_t clear = wasm_i32x4_splat(0);
        wasm_v128_store(out, clear);
        wasm_v128_store(out + 16, clear);
        wasm_v128_store(out + 32, clear);
        wasm_v128_store(out + 48, clear);
      } else if (wasm_i8x16_all_true(wasm_v128_and(wasm_v128_and(zero_or_alpha(v0), zero_or_alpha(v1)),
                                                   wasm_v128_and(zero_or_alpha(v2), zero_or_alpha(v3))))) {
        wasm_v128_store(out, straight_zero_or_full(v0));
        wasm_v128_store(out + 16, straight_zero_or_full(v1));
        wasm_v128_store(out + 32, straight_zero_or_full(v2));
        wasm_v128_store(out + 48, straight_zero_or_full(v3));
      } else {
        wasm_v128_store(out, straight(v0));
        wasm_v128_store(out + 16, straight(v1));
        wasm_v128_store(out + 32, straight(v2));
        wasm_v128_store(out + 48, straight(v3));
      }
    }
    for (; x + 4 <= count; x += 4, out += 16) wasm_v128_store(out, straight(wasm_v128_load(row + x)));
  }
#endif
  for (; x < count; ++x, out += 4) one(row[x], opaque, out);
}

}  // namespace platform::web
