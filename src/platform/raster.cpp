#include "platform/raster.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

// The vector loops are written once, in the 128-bit SSE2 operations, through SIMDe: on x86 they
// are SSE2 itself, on ARM64 they compile to NEON and on WebAssembly (-msimd128) to its SIMD128,
// and where a target has none of these to plain code. Every operation they use is an integer
// one that SIMDe computes exactly, so each target gives the same bits. The plain loops give
// those bits too; they draw the pixels the vector loops leave over (the ends of rows), and
// everything when built with PLATFORM_RASTER_NO_SIMD (their own tests).
#if !defined(PLATFORM_RASTER_NO_SIMD)
#define PLATFORM_RASTER_SIMD 1
#include <simde/x86/sse2.h>
#else
#define PLATFORM_RASTER_SIMD 0
#endif
// The translucent span blend (a modal shading, the keypad's dim layer: every pixel of such a
// frame) also has an AVX2 loop on x86-64, chosen at run time where the processor has it; it
// computes each lane exactly as the 128-bit loop does.
#if PLATFORM_RASTER_SIMD && defined(__GNUC__) && defined(__x86_64__)
#define PLATFORM_RASTER_AVX2 1
#include <immintrin.h>
#else
#define PLATFORM_RASTER_AVX2 0
#endif

namespace platform::raster {

namespace {

constexpr int max_side = 16384;
// Buffers from this size up are mapped from the system (untouched pages cost nothing).
constexpr std::size_t map_threshold = 64u << 10;
constexpr std::size_t huge_page = 2u << 20;

std::size_t page_size() {
  static const std::size_t size = [] {
    const long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<std::size_t>(p) : std::size_t{4096};
  }();
  return size;
}

std::size_t mapped_length(std::size_t bytes) {
  const std::size_t page = page_size();
  return (bytes + page - 1) / page * page;
}

// x / 255 rounded to the nearest integer, exact for 0 <= x <= 65535 - 383.
inline std::uint32_t div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

#if PLATFORM_RASTER_SIMD
// SIMDe 0.7 has no WebAssembly form of these three: it works them out lane by lane through
// memory, which made the loops that use them 10 to 25 times slower than the plain ones. They
// are written here with SIMD128's own instructions (the same lanes, so the same bits); the
// other targets take SIMDe's, which are single instructions (x86) or short runs (NEON).
inline simde__m128i mullo_epi16(simde__m128i a, simde__m128i b) {
#if defined(SIMDE_WASM_SIMD128_NATIVE)
  return simde__m128i_from_wasm_v128(wasm_i16x8_mul(simde__m128i_to_wasm_v128(a), simde__m128i_to_wasm_v128(b)));
#else
  return simde_mm_mullo_epi16(a, b);
#endif
}

inline simde__m128i mulhi_epu16(simde__m128i a, simde__m128i b) {
#if defined(SIMDE_WASM_SIMD128_NATIVE)
  const v128_t x = simde__m128i_to_wasm_v128(a), y = simde__m128i_to_wasm_v128(b);
  const v128_t lo = wasm_u32x4_extmul_low_u16x8(x, y), hi = wasm_u32x4_extmul_high_u16x8(x, y);
  return simde__m128i_from_wasm_v128(wasm_i16x8_shuffle(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15));
#else
  return simde_mm_mulhi_epu16(a, b);
#endif
}

inline int movemask_epi8(simde__m128i a) {
#if defined(SIMDE_WASM_SIMD128_NATIVE)
  return static_cast<int>(wasm_i8x16_bitmask(simde__m128i_to_wasm_v128(a)));
#else
  return simde_mm_movemask_epi8(a);
#endif
}
#endif

// Sets n pixels to v. Four vector stores a turn: the loop's speed does not then hang on where
// the compiler happens to place it.
void store_run(std::uint32_t* p, std::ptrdiff_t n, std::uint32_t v) {
  std::ptrdiff_t i = 0;
#if PLATFORM_RASTER_SIMD
  const simde__m128i vv = simde_mm_set1_epi32(static_cast<int>(v));
  for (; i + 16 <= n; i += 16) {
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(p + i), vv);
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(p + i + 4), vv);
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(p + i + 8), vv);
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(p + i + 12), vv);
  }
  for (; i + 4 <= n; i += 4) simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(p + i), vv);
#endif
  for (; i < n; ++i) p[i] = v;
}

// ---- Blending an image row -------------------------------------------------------------------
//
// Images are premultiplied: each colour channel is already times the pixel's alpha (so no
// channel exceeds the alpha, and a clear pixel is 0). One source pixel over one destination
// pixel: the source is tinted first, every channel times the tint made premultiplied itself
// (t.c·t.a / 255 for a colour channel, t.a for the alpha; rounded), then
//   out = s + d·(255 − a) / 255 for each of the four channels, rounded,
// with a the tinted source's alpha. A colour channel above the alpha (a pixel that is not
// premultiplied) is taken as the alpha, so the sum never exceeds 255 and a pixel of alpha 0
// changes nothing, whatever its colour. a = 255 gives the source, a = 0 the destination, so the
// fast paths below give the same bits.

// The tint's factors for the B, G, R and A channels.
struct Tint_Factors {
  std::uint32_t b = 255, g = 255, r = 255, a = 255;
  explicit Tint_Factors(const Tint& t)
      : b(div255(std::uint32_t{t.b} * t.a)), g(div255(std::uint32_t{t.g} * t.a)), r(div255(std::uint32_t{t.r} * t.a)), a(t.a) {}
  std::uint32_t apply(std::uint32_t s) const {
    return (div255((s >> 24) * a) << 24) | (div255(((s >> 16) & 0xFF) * r) << 16) | (div255(((s >> 8) & 0xFF) * g) << 8) |
           div255((s & 0xFF) * b);
  }
};

inline std::uint32_t over(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24;
  if (sa == 0) return d;
  if (sa == 255) return s;
  const std::uint32_t k = 255 - sa;
  std::uint32_t out = 0;
  for (int ch = 0; ch < 32; ch += 8) out |= (std::min((s >> ch) & 0xFF, sa) + div255(((d >> ch) & 0xFF) * k)) << ch;
  return out;
}

inline std::uint32_t blend_pixel(std::uint32_t d, std::uint32_t s, const Tint_Factors& t, bool plain) {
  return over(d, plain ? s : t.apply(s));
}

#if PLATFORM_RASTER_SIMD
inline simde__m128i div255_epu16(simde__m128i x) {
  const simde__m128i t = simde_mm_add_epi16(x, simde_mm_set1_epi16(128));
  return simde_mm_srli_epi16(simde_mm_add_epi16(t, simde_mm_srli_epi16(t, 8)), 8);
}

// Two pixels as 16-bit channels (B, G, R, A, B, G, R, A): the same arithmetic as blend_pixel.
inline simde__m128i blend_two(simde__m128i s16, simde__m128i d16, simde__m128i tint16, bool plain) {
  if (!plain) s16 = div255_epu16(mullo_epi16(s16, tint16));
  const simde__m128i a16 = simde_mm_shufflehi_epi16(simde_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
  const simde__m128i k16 = simde_mm_sub_epi16(simde_mm_set1_epi16(255), a16);
  return simde_mm_add_epi16(simde_mm_min_epi16(s16, a16), div255_epu16(mullo_epi16(d16, k16)));
}
#endif

// Blends n source pixels over n destination pixels.
void blend_row(std::uint32_t* d, const std::uint32_t* s, int n, const Tint& t) {
  const bool plain = t.plain();
  const Tint_Factors f(t);
  int i = 0;
#if PLATFORM_RASTER_SIMD
  const simde__m128i zero = simde_mm_setzero_si128();
  const simde__m128i alpha_bits = simde_mm_set1_epi32(static_cast<int>(0xFF000000u));
  const auto b = static_cast<short>(f.b), g = static_cast<short>(f.g), r = static_cast<short>(f.r), a = static_cast<short>(f.a);
  const simde__m128i tint16 = simde_mm_setr_epi16(b, g, r, a, b, g, r, a);
  for (; i + 4 <= n; i += 4) {
    const simde__m128i sv = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(s + i));
    const simde__m128i sa = simde_mm_and_si128(sv, alpha_bits);
    if (movemask_epi8(simde_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
    if (plain && movemask_epi8(simde_mm_cmpeq_epi32(sa, alpha_bits)) == 0xFFFF) {
      simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(d + i), sv);
      continue;
    }
    const simde__m128i dv = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(d + i));
    const simde__m128i lo = blend_two(simde_mm_unpacklo_epi8(sv, zero), simde_mm_unpacklo_epi8(dv, zero), tint16, plain);
    const simde__m128i hi = blend_two(simde_mm_unpackhi_epi8(sv, zero), simde_mm_unpackhi_epi8(dv, zero), tint16, plain);
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(d + i), simde_mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) d[i] = blend_pixel(d[i], s[i], f, plain);
}

// Blends n copies of one source pixel over n destination pixels: blend_row's bits, with the
// tint and the source's share worked out once.
void blend_colour(std::uint32_t* d, std::uint32_t s, int n, const Tint& t) {
  if (!t.plain()) s = Tint_Factors(t).apply(s);
  const std::uint32_t sa = s >> 24;
  if (sa == 0 || n <= 0) return;
  for (int ch = 0; ch < 24; ch += 8) s = (s & ~(0xFFu << ch)) | (std::min((s >> ch) & 0xFF, sa) << ch);
  if (sa == 255) {
    store_run(d, n, s);
    return;
  }
  int i = 0;
#if PLATFORM_RASTER_SIMD
  const simde__m128i zero = simde_mm_setzero_si128();
  const auto c = [&](int ch) { return static_cast<short>((s >> ch) & 0xFF); };
  const simde__m128i s16 = simde_mm_setr_epi16(c(0), c(8), c(16), c(24), c(0), c(8), c(16), c(24));
  const simde__m128i k16 = simde_mm_set1_epi16(static_cast<short>(255 - sa));
  for (; i + 4 <= n; i += 4) {
    const simde__m128i dv = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(d + i));
    const simde__m128i lo = simde_mm_add_epi16(s16, div255_epu16(mullo_epi16(simde_mm_unpacklo_epi8(dv, zero), k16)));
    const simde__m128i hi = simde_mm_add_epi16(s16, div255_epu16(mullo_epi16(simde_mm_unpackhi_epi8(dv, zero), k16)));
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(d + i), simde_mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) d[i] = over(d[i], s);
}

// Straight alpha to premultiplied: each colour channel times the alpha / 255, rounded. In
// place, pixels that stay as they are (opaque or 0) are not written: the pages of an image's
// empty parts that were never written stay unmapped.
void premultiply_span(const std::uint32_t* from, std::uint32_t* to, std::ptrdiff_t n) {
  const bool in_place = from == to;
  std::ptrdiff_t i = 0;
#if PLATFORM_RASTER_SIMD
  const simde__m128i zero = simde_mm_setzero_si128();
  const simde__m128i alpha_bits = simde_mm_set1_epi32(static_cast<int>(0xFF000000u));
  // Each pixel's alpha for its colour channels, 255 for its alpha channel.
  const simde__m128i keep_alpha = simde_mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
  const simde__m128i colour = simde_mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
  const auto premultiplied = [&](simde__m128i p16) {
    const simde__m128i a16 = simde_mm_shufflehi_epi16(simde_mm_shufflelo_epi16(p16, 0xFF), 0xFF);
    return div255_epu16(mullo_epi16(p16, simde_mm_or_si128(simde_mm_and_si128(a16, colour), keep_alpha)));
  };
  for (; i + 4 <= n; i += 4) {
    const simde__m128i v = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(from + i));
    const simde__m128i a = simde_mm_and_si128(v, alpha_bits);
    if (movemask_epi8(simde_mm_cmpeq_epi32(a, alpha_bits)) == 0xFFFF) {
      if (!in_place) simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(to + i), v);
      continue;
    }
    if (in_place && movemask_epi8(simde_mm_cmpeq_epi32(v, zero)) == 0xFFFF) continue;
    const simde__m128i lo = premultiplied(simde_mm_unpacklo_epi8(v, zero));
    const simde__m128i hi = premultiplied(simde_mm_unpackhi_epi8(v, zero));
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(to + i), simde_mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const std::uint32_t v = from[i], a = v >> 24;
    const std::uint32_t p =
        (a << 24) | (div255(((v >> 16) & 0xFF) * a) << 16) | (div255(((v >> 8) & 0xFF) * a) << 8) | div255((v & 0xFF) * a);
    if (!in_place || p != v) to[i] = p;
  }
}

// ---- Scaling ---------------------------------------------------------------------------------
//
// Bilinear sampling, axis by axis, in fixed point so every pixel is computed alone and the same
// way whatever part of the image is drawn. For destination pixel i of d along an axis whose
// source has s pixels, the source coordinate is u = (i + 0.5)·s/d − 0.5 (16 fractional bits),
// clamped to [0, s − 1]; the two source pixels floor(u) and the next (the last one repeated at
// the edge) are weighted by the fraction rounded to 8 bits (0 to 256).
//
// The pixels are premultiplied, so the four texels are mixed as they are, every channel alike:
//   channel = Σ w·c / 65536, rounded half up,
// with w the texel's weight_x·weight_y. A clear texel (0) then only fades what it borders
// and never darkens it, and a piece of one colour stays exactly that colour at any size.

struct Step {
  int i0 = 0, i1 = 0;  // source pixels, relative to the piece (equal when only one counts)
  int w = 0;           // weight of i1, 0 to 256
};

Step step_of(long long i, int s, int d) {
  long long u = ((2 * i + 1) * s * 65536LL) / (2LL * d) - 32768;
  u = std::clamp(u, 0LL, static_cast<long long>(s - 1) * 65536);
  Step st;
  st.i0 = static_cast<int>(u >> 16);
  st.w = static_cast<int>(((u & 0xFFFF) + 128) >> 8);
  st.i1 = std::min(st.i0 + 1, s - 1);
  if (st.w == 256) st.i0 = st.i1, st.w = 0;
  if (st.w == 0) st.i1 = st.i0;
  return st;
}

// One sample of texel columns sx.i0, sx.i1 in rows r0, r1: the bits the Sampler gives.
std::uint32_t sample_at(const std::uint32_t* r0, const std::uint32_t* r1, const Step& sx, const Step& sy) {
  const auto wx1 = static_cast<std::uint32_t>(sx.w), wx0 = 256 - wx1;
  const auto wy1 = static_cast<std::uint32_t>(sy.w), wy0 = 256 - wy1;
  std::uint32_t out = 0;
  for (int ch = 0; ch < 32; ch += 8) {
    const std::uint32_t v0 = ((r0[sx.i0] >> ch) & 0xFF) * wy0 + ((r1[sx.i0] >> ch) & 0xFF) * wy1;
    const std::uint32_t v1 = ((r0[sx.i1] >> ch) & 0xFF) * wy0 + ((r1[sx.i1] >> ch) & 0xFF) * wy1;
    out |= ((v0 * wx0 + v1 * wx1 + 32768) >> 16) << ch;
  }
  return out;
}

// Samples rows of one piece scaled to dw × dh, for the destination columns [col0, col0 + n).
class Sampler {
 public:
  Sampler(const Pixmap& src, const Irect& piece, int dw, int dh, long long col0, int n)
      : src_(src), piece_(piece), dh_(dh), n_(n) {
    cols_.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) cols_[static_cast<std::size_t>(k)] = step_of(col0 + k, piece.w, dw);
    span0_ = cols_.front().i0;
    span1_ = cols_.back().i1 + 1;
    vert_.resize(static_cast<std::size_t>(span1_ - span0_) * 4);
#if PLATFORM_RASTER_SIMD
    weights_.resize(static_cast<std::size_t>(n) * 8);
    for (std::size_t k = 0; k < cols_.size(); ++k) {
      const auto w = static_cast<std::int16_t>(cols_[k].w);
      for (std::size_t ch = 0; ch < 4; ++ch) {
        weights_[k * 8 + ch] = static_cast<std::int16_t>(256 - w);
        weights_[k * 8 + 4 + ch] = w;
      }
    }
#endif
  }

  // Writes the samples of destination row j (relative to the destination rectangle), or
  // returns false, writing nothing, when every texel it reads is clear (0): each sample is
  // then 0. (A text image's rows above and below its letters.)
  bool row(long long j, std::uint32_t* out) {
    sy_ = step_of(j, piece_.h, dh_);
    r0_ = src_.row(piece_.y + sy_.i0) + piece_.x;
    r1_ = src_.row(piece_.y + sy_.i1) + piece_.x;
    if (clear(r0_) && (sy_.i1 == sy_.i0 || clear(r1_))) return false;
    vertical();
    horizontal(out);
    return true;
  }

 private:
  // Whether the texels [span0, span1) of a row are all 0.
  bool clear(const std::uint32_t* r) const {
    int i = span0_;
#if PLATFORM_RASTER_SIMD
    const simde__m128i zero = simde_mm_setzero_si128();
    for (; i + 4 <= span1_; i += 4) {
      const simde__m128i v = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(r + i));
      if (movemask_epi8(simde_mm_cmpeq_epi32(v, zero)) != 0xFFFF) return false;
    }
#endif
    for (; i < span1_; ++i)
      if (r[i] != 0) return false;
    return true;
  }

  // Channels of source columns [span0, span1) mixed between the two rows, with 8 fractional
  // bits.
  void vertical() {
    const auto* a = reinterpret_cast<const std::uint8_t*>(r0_ + span0_);
    const auto* b = reinterpret_cast<const std::uint8_t*>(r1_ + span0_);
    const int bytes = (span1_ - span0_) * 4;
    std::uint16_t* v = vert_.data();
    const auto w1 = static_cast<std::uint16_t>(sy_.w), w0 = static_cast<std::uint16_t>(256 - sy_.w);
    int i = 0;
#if PLATFORM_RASTER_SIMD
    const simde__m128i zero = simde_mm_setzero_si128();
    const simde__m128i k0 = simde_mm_set1_epi16(static_cast<short>(w0)), k1 = simde_mm_set1_epi16(static_cast<short>(w1));
    if (sy_.w == 0) {
      for (; i + 16 <= bytes; i += 16) {
        const simde__m128i x = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(a + i));
        simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(v + i), simde_mm_unpacklo_epi8(zero, x));
        simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(v + i + 8), simde_mm_unpackhi_epi8(zero, x));
      }
    } else {
      for (; i + 16 <= bytes; i += 16) {
        const simde__m128i x = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(a + i));
        const simde__m128i y = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(b + i));
        const simde__m128i lo = simde_mm_add_epi16(mullo_epi16(simde_mm_unpacklo_epi8(x, zero), k0),
                                         mullo_epi16(simde_mm_unpacklo_epi8(y, zero), k1));
        const simde__m128i hi = simde_mm_add_epi16(mullo_epi16(simde_mm_unpackhi_epi8(x, zero), k0),
                                         mullo_epi16(simde_mm_unpackhi_epi8(y, zero), k1));
        simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(v + i), lo);
        simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(v + i + 8), hi);
      }
    }
#endif
    for (; i < bytes; ++i) v[i] = static_cast<std::uint16_t>(a[i] * w0 + b[i] * w1);
  }

  // Mixes the vertical results between neighbouring columns into 8-bit samples.
  void horizontal(std::uint32_t* out) const {
    const std::uint16_t* v = vert_.data();
    int k = 0;
#if PLATFORM_RASTER_SIMD
    // Four samples a turn: each one's channels as 32-bit sums v0·(256 − w) + v1·w, then the
    // four packed down to bytes together.
    const simde__m128i half = simde_mm_set1_epi32(32768);
    const auto mix = [&](int at) {
      const Step& c = cols_[static_cast<std::size_t>(at)];
      const simde__m128i v0 = simde_mm_loadl_epi64(reinterpret_cast<const simde__m128i*>(v + (c.i0 - span0_) * 4));
      const simde__m128i v1 = simde_mm_loadl_epi64(reinterpret_cast<const simde__m128i*>(v + (c.i1 - span0_) * 4));
      const simde__m128i vv = simde_mm_unpacklo_epi64(v0, v1);
      const simde__m128i ww = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(weights_.data() + at * 8));
      const simde__m128i lo = mullo_epi16(vv, ww), hi = mulhi_epu16(vv, ww);
      const simde__m128i sum =
          simde_mm_add_epi32(simde_mm_add_epi32(simde_mm_unpacklo_epi16(lo, hi), simde_mm_unpackhi_epi16(lo, hi)), half);
      return simde_mm_srli_epi32(sum, 16);
    };
    for (; k + 4 <= n_; k += 4) {
      const simde__m128i ab = simde_mm_packs_epi32(mix(k), mix(k + 1));
      const simde__m128i cd = simde_mm_packs_epi32(mix(k + 2), mix(k + 3));
      simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(out + k), simde_mm_packus_epi16(ab, cd));
    }
#endif
    for (; k < n_; ++k) {
      const Step& c = cols_[static_cast<std::size_t>(k)];
      const std::uint16_t* p0 = v + (c.i0 - span0_) * 4;
      const std::uint16_t* p1 = v + (c.i1 - span0_) * 4;
      const auto w1 = static_cast<std::uint32_t>(c.w), w0 = 256 - w1;
      std::uint32_t px = 0;
      for (int ch = 0; ch < 4; ++ch) px |= ((p0[ch] * w0 + p1[ch] * w1 + 32768) >> 16) << (8 * ch);
      out[k] = px;
    }
  }

  const Pixmap& src_;
  Irect piece_;
  int dh_, n_;
  int span0_ = 0, span1_ = 0;
  std::vector<Step> cols_;
  Step sy_;
  const std::uint32_t* r0_ = nullptr;
  const std::uint32_t* r1_ = nullptr;
  std::vector<std::uint16_t> vert_;
#if PLATFORM_RASTER_SIMD
  std::vector<std::int16_t> weights_;  // per column: 256 − w four times, then w four times
#endif
};

// Whether the texel rows [t0, t1) of a piece are each one colour (`columns`) and all equal to
// the first (`rows`), over the texel columns [c0, c1).
struct Flatness {
  bool columns = true, rows = true;
};
Flatness flatness(const Pixmap& src, const Irect& piece, int c0, int c1, int t0, int t1) {
  Flatness f;
  const std::uint32_t* first = src.row(piece.y + t0) + piece.x;
  const auto bytes = static_cast<std::size_t>(c1 - c0) * 4;
  for (int t = t0; t < t1 && (f.columns || f.rows); ++t) {
    const std::uint32_t* r = src.row(piece.y + t) + piece.x;
    if (f.columns) f.columns = std::all_of(r + c0 + 1, r + c1, [v = r[c0]](std::uint32_t x) { return x == v; });
    if (f.rows && t > t0) f.rows = std::memcmp(r + c0, first + c0, bytes) == 0;
  }
  return f;
}

// Scales a piece to dw × dh for the destination columns [col0, col0 + n) and rows [row0, row0 +
// rows), handing each row to `out`: out.colour(j, c) when every sample of row j is c, else
// out.samples(j) for a buffer of n samples, then out.written(j, buffer) once they are in it
// (or out.colour(j, 0) when the texels of the row came out all clear).
//
// Stretched flat art is found first, over just the texels the call reads: when every texel row
// there is one colour (uniform columns, a vertical gradient) a row's samples all equal the one
// sample of its two texel rows, taken once; when every texel row equals the first (uniform
// rows) every destination row is the same, sampled once. The weights of the axis along which
// the texels do not change cancel out exactly in the sampling arithmetic, so these give the
// bits of sampling every pixel.
template <class Out>
void scale_rows(const Pixmap& src, const Irect& piece, int dw, int dh, long long col0, int n, long long row0, int rows,
                Out& out) {
  const int c0 = step_of(col0, piece.w, dw).i0, c1 = step_of(col0 + n - 1, piece.w, dw).i1 + 1;
  const int t0 = step_of(row0, piece.h, dh).i0, t1 = step_of(row0 + rows - 1, piece.h, dh).i1 + 1;
  bool columns = false, same_rows = false;
  // Looking costs at most about what sampling the rows would.
  if (t1 - t0 <= 2 * rows + 2) {
    const Flatness f = flatness(src, piece, c0, c1, t0, t1);
    columns = f.columns, same_rows = f.rows;
  }
  const Step at_c0{c0, c0, 0};
  if (columns && same_rows) {
    const std::uint32_t* r = src.row(piece.y + t0) + piece.x;
    const std::uint32_t c = sample_at(r, r, at_c0, Step{});
    for (int j = 0; j < rows; ++j) out.colour(j, c);
    return;
  }
  if (columns) {
    for (int j = 0; j < rows; ++j) {
      const Step sy = step_of(row0 + j, piece.h, dh);
      out.colour(j, sample_at(src.row(piece.y + sy.i0) + piece.x, src.row(piece.y + sy.i1) + piece.x, at_c0, sy));
    }
    return;
  }
  Sampler sampler(src, piece, dw, dh, col0, n);
  if (same_rows) {
    std::uint32_t* s = out.samples(0);
    const bool any = sampler.row(row0, s);
    for (int j = 0; j < rows; ++j) {
      if (any) out.written(j, s);
      else out.colour(j, 0);
    }
    return;
  }
  for (int j = 0; j < rows; ++j) {
    std::uint32_t* s = out.samples(j);
    if (sampler.row(row0 + j, s)) out.written(j, s);
    else out.colour(j, 0);
  }
}

// ---- Shapes ----------------------------------------------------------------------------------

// A colour made ready for the shapes' per-pixel blend: its opaque pixel, and its channels
// clamped and times 255.
struct Paint {
  std::uint32_t opaque = 0;
  float r = 0, g = 0, b = 0;
  Paint() = default;
  explicit Paint(const Color& c)
      : opaque(0xFF000000u | (std::uint32_t{to_byte(c.r)} << 16) | (std::uint32_t{to_byte(c.g)} << 8) | to_byte(c.b)),
        r(std::clamp(c.r, 0.0f, 1.0f) * 255.0f),
        g(std::clamp(c.g, 0.0f, 1.0f) * 255.0f),
        b(std::clamp(c.b, 0.0f, 1.0f) * 255.0f) {}
};

// Blends a colour at coverage `a` (0 to 1, alpha included) over one pixel:
//   out = c·255·a + d·(1 − a), rounded half up; a >= 1 stores the opaque colour.
inline void blend(std::uint32_t& dst, const Paint& p, float a) {
  if (a <= 0) return;
  if (a >= 1) {
    dst = p.opaque;
    return;
  }
  const float k = 1 - a;
  const float dr = static_cast<float>((dst >> 16) & 0xFF), dg = static_cast<float>((dst >> 8) & 0xFF);
  const float db = static_cast<float>(dst & 0xFF), da = static_cast<float>(dst >> 24);
  // The sum lies in 0 to 255.
  const auto mix = [a, k](float src, float d) { return static_cast<std::uint32_t>(src * a + d * k + 0.5f); };
  dst = (mix(255.0f, da) << 24) | (mix(p.r, dr) << 16) | (mix(p.g, dg) << 8) | mix(p.b, db);
}

// blend() over n pixels at one coverage. The vector loop takes each pixel's four channels in
// the four lanes of a vector, four pixels a turn and then the rest one by one (a run is often
// a single pixel of an edge), and works out blend()'s sums in its order with the same float
// operations (each one rounded as the plain code rounds it, the sum truncated as the cast
// does), so it gives blend()'s bits on every target.
void blend_run(std::uint32_t* p, int n, const Paint& paint, float a) {
  if (a <= 0 || n <= 0) return;
  if (a >= 1) {
    store_run(p, n, paint.opaque);
    return;
  }
#if PLATFORM_RASTER_SIMD
  const simde__m128i zero = simde_mm_setzero_si128();
  // The source's share (src·a) and the destination's factor (1 − a), as blend() has them.
  const simde__m128 share = simde_mm_mul_ps(simde_mm_setr_ps(paint.b, paint.g, paint.r, 255.0f), simde_mm_set1_ps(a));
  const simde__m128 k = simde_mm_set1_ps(1 - a), half = simde_mm_set1_ps(0.5f);
  const auto mix = [&](simde__m128i d32) {
    return simde_mm_cvttps_epi32(simde_mm_add_ps(simde_mm_add_ps(share, simde_mm_mul_ps(simde_mm_cvtepi32_ps(d32), k)), half));
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const simde__m128i d = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(p + i));
    const simde__m128i lo = simde_mm_unpacklo_epi8(d, zero), hi = simde_mm_unpackhi_epi8(d, zero);
    const simde__m128i ab = simde_mm_packs_epi32(mix(simde_mm_unpacklo_epi16(lo, zero)), mix(simde_mm_unpackhi_epi16(lo, zero)));
    const simde__m128i cd = simde_mm_packs_epi32(mix(simde_mm_unpacklo_epi16(hi, zero)), mix(simde_mm_unpackhi_epi16(hi, zero)));
    simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(p + i), simde_mm_packus_epi16(ab, cd));
  }
  for (; i < n; ++i) {
    const simde__m128i d = simde_mm_cvtsi32_si128(static_cast<int>(p[i]));
    const simde__m128i v = mix(simde_mm_unpacklo_epi16(simde_mm_unpacklo_epi8(d, zero), zero));
    p[i] = static_cast<std::uint32_t>(simde_mm_cvtsi128_si32(simde_mm_packus_epi16(simde_mm_packs_epi32(v, zero), zero)));
  }
#else
  for (int i = 0; i < n; ++i) blend(p[i], paint, a);
#endif
}

#if PLATFORM_RASTER_AVX2
// The span blend's vector loop, eight pixels a turn, reading the pixels from `from` and
// writing them to `to` (the same pixels, or ones that do not overlap); returns how many pixels
// it did.
__attribute__((target("avx2"))) std::ptrdiff_t span_blend_copy_avx2(const std::uint32_t* from, std::uint32_t* to,
                                                                     std::ptrdiff_t n, std::uint32_t k,
                                                                     const std::uint32_t (&s)[4]) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i kv = _mm256_set1_epi16(static_cast<short>(k));
  const auto c = [&](int ch) { return static_cast<short>(s[ch]); };
  const __m256i sv = _mm256_setr_epi16(c(0), c(1), c(2), c(3), c(0), c(1), c(2), c(3), c(0), c(1), c(2), c(3), c(0), c(1),
                                       c(2), c(3));
  std::ptrdiff_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    // Lane by lane the 128-bit loop's steps: unpacking under zeros gives d·256.
    const __m256i lo = _mm256_srli_epi16(_mm256_adds_epu16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, d), kv), sv), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_adds_epu16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, d), kv), sv), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// The same blend at one coverage (0 < a < 1) over runs of pixels, in 8.8 fixed point: per
// channel, out = (S + d·256·k / 65536) / 256 with S the source's share plus the rounding half
// and k = 65536·(1 − a). Within 1 of the per-pixel blend. Translucent fills such as a modal
// window's shading cover the whole frame, so this loop is the cost of such a frame.
class Span_Blend {
 public:
  Span_Blend(float r, float g, float b, float a) : a_(a) {
    if (!(a > 0)) return;
    k_ = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::lround((1 - a) * 65536.0f)), 65535);
    const auto share = [a](float c) {
      const float v = std::floor((std::clamp(c, 0.0f, 1.0f) * 255.0f * a + 0.5f) * 256.0f);
      return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 65535.0f));
    };
    s_[0] = share(b), s_[1] = share(g), s_[2] = share(r), s_[3] = share(1);
  }

  void operator()(std::uint32_t* p, std::uint32_t* end) const { copy(p, p, end - p); }

  // Blends n pixels read from `from` into `to` (the same pixels, or ones that do not overlap).
  void copy(const std::uint32_t* from, std::uint32_t* p, std::ptrdiff_t n) const {
    if (!(a_ > 0) || n <= 0) return;
    const std::uint32_t k = k_;
    std::ptrdiff_t i = 0;
#if PLATFORM_RASTER_AVX2
    if (has_avx2()) i = span_blend_copy_avx2(from, p, n, k, s_);
#endif
#if PLATFORM_RASTER_SIMD
    const simde__m128i zero = simde_mm_setzero_si128();
    const simde__m128i kv = simde_mm_set1_epi16(static_cast<short>(k));
    const simde__m128i sv = simde_mm_setr_epi16(static_cast<short>(s_[0]), static_cast<short>(s_[1]), static_cast<short>(s_[2]),
                                      static_cast<short>(s_[3]), static_cast<short>(s_[0]), static_cast<short>(s_[1]),
                                      static_cast<short>(s_[2]), static_cast<short>(s_[3]));
    for (; i + 4 <= n; i += 4) {
      const simde__m128i d = simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(from + i));
      // Unpacking under zeros puts each channel in the high byte: d·256.
      const simde__m128i lo = simde_mm_srli_epi16(simde_mm_adds_epu16(mulhi_epu16(simde_mm_unpacklo_epi8(zero, d), kv), sv), 8);
      const simde__m128i hi = simde_mm_srli_epi16(simde_mm_adds_epu16(mulhi_epu16(simde_mm_unpackhi_epi8(zero, d), kv), sv), 8);
      simde_mm_storeu_si128(reinterpret_cast<simde__m128i*>(p + i), simde_mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
      const std::uint32_t d = from[i];
      std::uint32_t out = 0;
      for (int ch = 0; ch < 4; ++ch) {
        const std::uint32_t dc = (d >> (8 * ch)) & 0xFF;
        const std::uint32_t v = std::min<std::uint32_t>(s_[ch] + (((dc << 8) * k) >> 16), 65535) >> 8;
        out |= v << (8 * ch);
      }
      p[i] = out;
    }
  }

 private:
  float a_ = 0;
  std::uint32_t k_ = 0;
  std::uint32_t s_[4] = {0, 0, 0, 0};
};

// Float edges to whole pixels, kept far inside the range of int.
int floor_px(float v) { return static_cast<int>(std::clamp(std::floor(v), -1073741824.0f, 1073741824.0f)); }
int ceil_px(float v) { return static_cast<int>(std::clamp(std::ceil(v), -1073741824.0f, 1073741824.0f)); }

bool same_color(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

const char* vector_unit() {
#if PLATFORM_RASTER_AVX2
  if (has_avx2()) return "SSE2+AVX2";
#endif
#if PLATFORM_RASTER_SIMD && defined(SIMDE_X86_SSE2_NATIVE)
  return "SSE2";
#elif PLATFORM_RASTER_SIMD && defined(SIMDE_ARM_NEON_A64V8_NATIVE)
  return "NEON";
#elif PLATFORM_RASTER_SIMD && defined(SIMDE_WASM_SIMD128_NATIVE)
  return "SIMD128";
#else
  return "none";
#endif
}

// ---- Rectangles ------------------------------------------------------------------------------

Irect intersect(const Irect& a, const Irect& b) {
  if (a.empty() || b.empty()) return {};
  const long long x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const long long x1 = std::min(static_cast<long long>(a.x) + a.w, static_cast<long long>(b.x) + b.w);
  const long long y1 = std::min(static_cast<long long>(a.y) + a.h, static_cast<long long>(b.y) + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

Irect unite(const Irect& a, const Irect& b) {
  if (a.empty()) return b.empty() ? Irect{} : b;
  if (b.empty()) return a;
  constexpr long long most = std::numeric_limits<int>::max();
  const long long x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const long long x1 = std::max(static_cast<long long>(a.x) + a.w, static_cast<long long>(b.x) + b.w);
  const long long y1 = std::max(static_cast<long long>(a.y) + a.h, static_cast<long long>(b.y) + b.h);
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::min(x1 - x0, most)),
          static_cast<int>(std::min(y1 - y0, most))};
}

// ---- Pixmap ----------------------------------------------------------------------------------

namespace {

// `length` bytes (whole pages) of fresh zero pages; on a 2 MiB boundary, advised to be large
// pages, when `huge`; faulted in at once when `populate`. Null when the system refuses.
void* map_pages(std::size_t length, bool huge, bool populate) {
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0);
  if (!huge) {
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, flags, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
  // Mapped 2 MiB larger, then cut to a 2 MiB boundary so the pages can be large ones.
  const std::size_t reserve = length + huge_page;
  void* p = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + huge_page - 1) & ~static_cast<std::uintptr_t>(huge_page - 1);
  const std::size_t head = aligned - start, tail = reserve - head - length;
  if (head > 0) munmap(p, head);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* base = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(base, length, MADV_HUGEPAGE);  // advice only: small pages serve as well
#endif
  return base;
}

// Written-whole buffers below this come from the heap, where freed ones are reused without
// faulting pages in again (the backend has the allocator map larger ones itself).
constexpr std::size_t heap_threshold = 128u << 10;

}  // namespace

Pixmap::Pixmap(int width, int height, bool dense) {
  if (width <= 0 || height <= 0 || width > max_side || height > max_side) return;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (bytes < map_threshold) {
    pixels_ = static_cast<std::uint32_t*>(std::calloc(bytes, 1));
    if (pixels_ == nullptr) return;
    mapped_ = false;
  } else {
    pixels_ = static_cast<std::uint32_t*>(map_pages(mapped_length(bytes), dense, false));
    if (pixels_ == nullptr) return;
    mapped_ = true;
  }
  width_ = width;
  height_ = height;
}

Pixmap::Pixmap(int width, int height, Written_Whole) {
  if (width <= 0 || height <= 0 || width > max_side || height > max_side) return;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // WebAssembly has no pages to map: emscripten's mmap is malloc and a memset, which a
  // buffer written whole does not need.
#ifdef __EMSCRIPTEN__
  constexpr bool pages_to_map = false;
#else
  constexpr bool pages_to_map = true;
#endif
  if (!pages_to_map || bytes < heap_threshold) {
    pixels_ = static_cast<std::uint32_t*>(std::malloc(bytes));
    if (pixels_ == nullptr) return;
    mapped_ = false;
  } else {
    // Large pages where they fit: a 1000 × 1400 piece faults in three times faster.
    pixels_ = static_cast<std::uint32_t*>(map_pages(mapped_length(bytes), bytes >= huge_page, bytes < huge_page));
    if (pixels_ == nullptr) return;
    mapped_ = true;
  }
  width_ = width;
  height_ = height;
}

Pixmap::~Pixmap() { release(); }

Pixmap::Pixmap(Pixmap&& other) noexcept
    : pixels_(other.pixels_), width_(other.width_), height_(other.height_), mapped_(other.mapped_) {
  other.pixels_ = nullptr;
  other.width_ = other.height_ = 0;
  other.mapped_ = false;
}

Pixmap& Pixmap::operator=(Pixmap&& other) noexcept {
  if (this != &other) {
    release();
    pixels_ = other.pixels_;
    width_ = other.width_;
    height_ = other.height_;
    mapped_ = other.mapped_;
    other.pixels_ = nullptr;
    other.width_ = other.height_ = 0;
    other.mapped_ = false;
  }
  return *this;
}

void Pixmap::release() {
  if (pixels_ != nullptr) {
    if (mapped_) munmap(pixels_, mapped_length(bytes()));
    else std::free(pixels_);
  }
  pixels_ = nullptr;
  width_ = height_ = 0;
  mapped_ = false;
}

// ---- Whole pixels ----------------------------------------------------------------------------

void fill(Pixmap& dst, Irect area, std::uint32_t argb) {
  area = intersect(area, dst.bounds());
  for (int y = area.y; y < area.bottom(); ++y) store_run(dst.row(y) + area.x, area.w, argb);
}

void copy(Pixmap& dst, const Pixmap& src, Irect area) {
  area = intersect(intersect(area, dst.bounds()), src.bounds());
  if (area.empty() || dst.data() == src.data()) return;
  const std::size_t bytes = static_cast<std::size_t>(area.w) * 4;
  for (int y = area.y; y < area.bottom(); ++y) std::memcpy(dst.row(y) + area.x, src.row(y) + area.x, bytes);
}

// ---- Images ----------------------------------------------------------------------------------

void premultiply(const std::uint32_t* from, std::uint32_t* to, std::ptrdiff_t n) {
  if (n > 0) premultiply_span(from, to, n);
}

void premultiply(Pixmap& image) {
  for (int y = 0; y < image.height(); ++y) premultiply_span(image.row(y), image.row(y), image.width());
}

// A piece reaching outside its image is first cut to the image.
void draw_image(Pixmap& dst, const Pixmap& src, Irect src_rect, Irect dst_rect, Tint tint, Irect clip) {
  if (!dst || !src || tint.a == 0 || dst_rect.empty()) return;
  const Irect piece = intersect(src_rect, src.bounds());
  const Irect area = intersect(intersect(dst_rect, clip), dst.bounds());
  if (piece.empty() || area.empty()) return;
  // Where the drawn part starts within the target rectangle (64-bit: the rectangle may lie
  // far outside the pixmap).
  const long long col0 = static_cast<long long>(area.x) - dst_rect.x;
  if (piece.w == dst_rect.w && piece.h == dst_rect.h) {
    for (int y = area.y; y < area.bottom(); ++y)
      blend_row(dst.row(y) + area.x, src.row(piece.y + (y - dst_rect.y)) + piece.x + col0, area.w, tint);
    return;
  }
  // Samples go to one row buffer and are blended from there.
  struct Blend_Out {
    Pixmap& dst;
    const Irect& area;
    const Tint& tint;
    std::vector<std::uint32_t> buffer;
    std::uint32_t* at(int j) { return dst.row(area.y + j) + area.x; }
    void colour(int j, std::uint32_t c) { blend_colour(at(j), c, area.w, tint); }
    std::uint32_t* samples(int) { return buffer.data(); }
    void written(int j, const std::uint32_t* s) { blend_row(at(j), s, area.w, tint); }
  } out{dst, area, tint, std::vector<std::uint32_t>(static_cast<std::size_t>(area.w))};
  scale_rows(src, piece, dst_rect.w, dst_rect.h, col0, area.w, static_cast<long long>(area.y) - dst_rect.y, area.h, out);
}

bool flat_piece(const Pixmap& src, Irect src_rect) {
  const Irect piece = intersect(src_rect, src.bounds());
  if (piece.empty()) return false;
  const Flatness f = flatness(src, piece, 0, piece.w, 0, piece.h);
  return f.columns || f.rows;
}

Pixmap scale(const Pixmap& src, Irect src_rect, int w, int h) {
  const Irect piece = intersect(src_rect, src.bounds());
  if (piece.empty() || w <= 0 || h <= 0) return {};
  Pixmap out = Pixmap::for_writing(w, h);  // every row is written below
  if (!out) return out;
  if (piece.w == w && piece.h == h) {
    for (int y = 0; y < h; ++y)
      std::memcpy(out.row(y), src.row(piece.y + y) + piece.x, static_cast<std::size_t>(w) * 4);
    return out;
  }
  // Samples go straight into their rows.
  struct Store_Out {
    Pixmap& pixels;
    void colour(int j, std::uint32_t c) { store_run(pixels.row(j), pixels.width(), c); }
    std::uint32_t* samples(int j) { return pixels.row(j); }
    void written(int j, const std::uint32_t* s) {
      if (s != pixels.row(j)) std::memcpy(pixels.row(j), s, static_cast<std::size_t>(pixels.width()) * 4);
    }
  } store{out};
  scale_rows(src, piece, w, h, 0, w, 0, h, store);
  return out;
}

// ---- Shapes ----------------------------------------------------------------------------------

namespace {
float overlap(float a0, float a1, float b0, float b1) { return std::clamp(std::min(a1, b1) - std::max(a0, b0), 0.0f, 1.0f); }
}  // namespace

namespace {

// Round_Box::coverage along one row, with the row's own terms worked out once.
class Row_Coverage {
 public:
  Row_Coverage(const Round_Box& b, int y) : b_(b) {
    const float fy = static_cast<float>(y);
    oy_ = overlap(fy, fy + 1, b.y0, b.y1);
    round_ = b.rx > 0 && b.ry > 0;
    if (!round_) return;
    const float cy = fy + 0.5f;
    if (cy < b.y0 + b.ry) dy_ = cy - (b.y0 + b.ry);
    else if (cy > b.y1 - b.ry) dy_ = cy - (b.y1 - b.ry);
    const float v = dy_ / b.ry;
    vv_ = v * v;
    const float gy = 2 * dy_ / (b.ry * b.ry);
    gy2_ = gy * gy;
    left_ = b.x0 + b.rx;
    right_ = b.x1 - b.rx;
    rx2_ = b.rx * b.rx;
  }

  // Whether the row passes through the corners.
  bool corners() const { return round_ && dy_ != 0; }

  float operator()(int x) const {
    const float fx = static_cast<float>(x);
    const float box = overlap(fx, fx + 1, b_.x0, b_.x1) * oy_;
    if (box <= 0 || !round_) return box;
    const float cx = fx + 0.5f;
    float dx = 0;
    if (cx < left_) dx = cx - left_;
    else if (cx > right_) dx = cx - right_;
    if (dx == 0 || dy_ == 0) return box;
    // Distance to the corner's ellipse, to first order.
    const float u = dx / b_.rx;
    const float f = u * u + vv_ - 1;
    const float gx = 2 * dx / rx2_;
    const float g = std::sqrt(gx * gx + gy2_);
    const float d = g > 0 ? f / g : 0;
    return std::min(box, std::clamp(0.5f - d, 0.0f, 1.0f));
  }

 private:
  const Round_Box& b_;
  float oy_ = 0, dy_ = 0, vv_ = 0, gy2_ = 0, left_ = 0, right_ = 0, rx2_ = 0;
  bool round_ = false;
};

}  // namespace

float Round_Box::coverage(int x, int y) const { return Row_Coverage(*this, y)(x); }

void Round_Box::full_span(int y, int& first, int& last) const {
  const float fy = static_cast<float>(y);
  first = 0, last = 0;
  if (fy < y0 || fy + 1 > y1 || x1 - x0 < 1) return;
  float inset = 0;
  if (rx > 0 && ry > 0) {
    // The corner's narrowest point over the row's height.
    float dy = 0;
    if (fy < y0 + ry) dy = (y0 + ry) - fy;
    else if (fy + 1 > y1 - ry) dy = (fy + 1) - (y1 - ry);
    dy = std::min(dy, ry);
    if (dy > 0) inset = rx - rx * std::sqrt(std::max(0.0f, 1 - (dy / ry) * (dy / ry)));
  }
  first = ceil_px(x0 + inset);
  last = floor_px(x1 - inset);
  if (last < first) last = first;
}

Irect Round_Box::full_rect() const {
  // Rows clear of the corners have no inset: their full span is [ceil x0, floor x1).
  const float corner = rx > 0 && ry > 0 ? ry : 0;
  const int first = ceil_px(x0), last = floor_px(x1);
  const int top = ceil_px(y0 + corner), bottom = floor_px(y1 - corner);
  if (x1 - x0 < 1 || last <= first || bottom <= top) return {};
  return {first, top, last - first, bottom - top};
}

Irect Round_Box::pixel_bounds() const {
  if (!(x1 > x0) || !(y1 > y0)) return {};
  const int px0 = floor_px(x0), py0 = floor_px(y0);
  return {px0, py0, ceil_px(x1) - px0, ceil_px(y1) - py0};
}

namespace {

// The first x in [lo, hi] where `holds` (false, then true along x) is true; hi when nowhere.
// `guess` is where to start looking.
template <class Pred>
int first_where(int lo, int hi, int guess, Pred holds) {
  if (hi < lo) return lo;
  int x = std::clamp(guess, lo, hi);
  while (x > lo && holds(x - 1)) --x;
  while (x < hi && !holds(x)) ++x;
  return x;
}

// How coverage() works out along one row of a shape, for the pixels of [lo, hi) (the
// pixmap's columns, so the same whatever the clip):
// - in [flat0, flat1) the coverage is exactly `oy`, the row's vertical overlap: these pixels
//   lie inside the left and right edges and, in a row of the corners, between the corners;
// - in [full0, full1) it is exactly 1 (left empty unless `want_full`);
// - outside [touch0, touch1) it is 0.
// Coverage grows pixel by pixel from a corner's outside towards the middle, which the search
// for where it starts and ends relies on.
struct Row_Cover {
  float oy = 0;
  int flat0 = 0, flat1 = 0, touch0 = 0, touch1 = 0;
  int full0 = 0, full1 = 0;  // covered wholly (coverage exactly 1), corners included
};

// The columns of a shape's edges and corners, the same in every row but for whether the row
// passes through the corners; worked out once a shape, for the pixels of [lo, hi).
struct Box_Columns {
  int touch0 = 0, touch1 = 0;  // the pixels the shape's left and right edges touch, and between
  int flat0[2] = {}, flat1[2] = {};  // Row_Cover's flat part in a row clear of the corners [0], of them [1]
  int left_end = 0, right_begin = 0;  // where the left corner's pixels end and the right one's begin
};

Box_Columns box_columns(const Round_Box& b, int lo, int hi) {
  Box_Columns k;
  const auto at = [](int x) { return static_cast<float>(x); };
  k.touch0 = std::clamp(floor_px(b.x0), lo, hi);
  k.touch1 = std::clamp(ceil_px(b.x1), k.touch0, hi);
  const float left = b.x0 + b.rx, right = b.x1 - b.rx;
  for (const bool corners : {false, true}) {
    k.flat0[corners] = first_where(lo, hi, corners ? std::max(ceil_px(b.x0), ceil_px(left - 0.5f)) : ceil_px(b.x0), [&](int x) {
      return at(x) >= b.x0 && (!corners || !(at(x) + 0.5f < left));
    });
    k.flat1[corners] =
        first_where(k.flat0[corners], hi, corners ? std::min(floor_px(b.x1), floor_px(right + 0.5f)) : floor_px(b.x1), [&](int x) {
          return !(at(x) + 1 <= b.x1 && (!corners || !(at(x) + 0.5f > right)));
        });
  }
  // The left corner: pixels whose centres lie left of `left`; the right one: right of `right`.
  k.left_end = first_where(k.touch0, k.touch1, ceil_px(left - 0.5f), [&](int x) { return !(at(x) + 0.5f < left); });
  k.right_begin =
      std::max(k.left_end, first_where(k.touch0, k.touch1, floor_px(right + 0.5f), [&](int x) { return at(x) + 0.5f > right; }));
  return k;
}

// `k`: the shape's box_columns() for the pixels of [lo, hi).
Row_Cover row_cover(const Round_Box& b, const Box_Columns& k, const Row_Coverage& cov, int y, bool want_full) {
  Row_Cover c;
  const float fy = static_cast<float>(y), cy = fy + 0.5f;
  c.oy = overlap(fy, fy + 1, b.y0, b.y1);
  c.touch0 = k.touch0;
  c.touch1 = k.touch1;
  const bool corners = b.rx > 0 && b.ry > 0 && (cy < b.y0 + b.ry || cy > b.y1 - b.ry);
  c.flat0 = k.flat0[corners];
  c.flat1 = k.flat1[corners];
  const bool full_row = want_full && c.oy >= 1;
  c.full0 = c.flat0;
  c.full1 = full_row ? c.flat1 : c.flat0;
  if (corners && cy >= b.y0 && cy <= b.y1) {
    // Where the corners' curves cross the row's centre line.
    const float v = std::clamp((cy < b.y0 + b.ry ? cy - (b.y0 + b.ry) : cy - (b.y1 - b.ry)) / b.ry, -1.0f, 1.0f);
    const float inset = b.rx * (1 - std::sqrt(std::max(0.0f, 1 - v * v)));
    const int left_end = k.left_end, right_begin = k.right_begin;
    c.touch0 = first_where(c.touch0, left_end, floor_px(b.x0 + inset), [&](int x) { return cov(x) > 0; });
    c.touch1 = first_where(right_begin, c.touch1, ceil_px(b.x1 - inset), [&](int x) { return !(cov(x) > 0); });
    if (full_row) {
      // The corners' wholly covered pixels, next to the flat ones.
      const int in0 = first_where(c.touch0, left_end, ceil_px(b.x0 + inset) + 1, [&](int x) { return cov(x) >= 1; });
      const int in1 = first_where(right_begin, c.touch1, floor_px(b.x1 - inset) - 1, [&](int x) { return !(cov(x) >= 1); });
      if (in0 < left_end) c.full0 = in0;
      if (in1 > right_begin) c.full1 = in1;
      if (c.full0 >= c.full1) c.full0 = c.full1 = c.flat0;  // one corner meeting the other
    }
  }
  return c;
}

// A row of a shape laid out as runs of pixels drawn alike, in order along the row: `full` runs
// wholly covered (the opaque colour stored, or a translucent one blended as a span), the
// others blended pixel by pixel at the colour's alpha times `cov`.
struct Run {
  int begin = 0, end = 0;
  float cov = 0;
  bool full = false;
};

// Adds a pixel run of coverage `cov` (none when 0 or less): one run with the run before when
// that ends here at the same coverage.
void add_blended(std::vector<Run>& runs, int begin, int end, float cov) {
  if (!(cov > 0) || begin >= end) return;
  if (!runs.empty() && !runs.back().full && runs.back().end == begin && runs.back().cov == cov) runs.back().end = end;
  else runs.push_back({begin, end, cov, false});
}

// Whether a row lies clear of the shape's corners: its coverage is then the row's vertical
// overlap times each pixel's horizontal one, the same in every such row of one overlap.
bool clear_of_corners(const Round_Box& b, float fy) {
  return !(b.rx > 0 && b.ry > 0) || (fy >= b.y0 + b.ry && fy + 1 <= b.y1 - b.ry);
}

// What an outline's laid-out row tells the fill of the same shape (fill_stroke_box()).
struct Outline_Row {
  Row_Cover outer;  // the outer shape's row_cover() of the row
  // The runs the outline stores whatever lies under them (in order along the row, apart).
  std::vector<Run> hiding;
  // The outer shape's coverages of the pixels the outline worked them out for, in order along
  // the row.
  struct Known {
    int x;
    float cov;
  };
  std::vector<Known> known;
};

// A fill's rows laid out as runs, one row after the other (fill_box()). Rows clear of the
// corners with the last laid-out row's vertical overlap (the long sides of a box) take its runs
// as they are.
class Fill_Rows {
 public:
  Fill_Rows(const Round_Box& box, const Color& top, const Color& bottom, float alpha, const Irect& area, int width)
      : box_(box),
        top_(top),
        bottom_(bottom),
        alpha_(alpha),
        solid_(same_color(top, bottom)),
        px0_(area.x),
        px1_(area.right()),
        height_(std::max(box.y1 - box.y0, 1e-3f)),
        columns_(box_columns(box, 0, width)) {}

  // Makes row y's colour and runs; false when the row draws nothing (its colour is clear).
  // `outline`, when not null, is an outline of the shape laid out over row y and drawn over
  // the fill: the fill takes its outer shape's row_cover() and coverages, and in a row not
  // clear of the corners lays out no edge pixel the outline hides.
  [[gnu::always_inline]] bool lay_out(int y, const Outline_Row* outline) {
    const float t = std::clamp((static_cast<float>(y) + 0.5f - box_.y0) / height_, 0.0f, 1.0f);
    colour_ = solid_ ? top_ : lerp(top_, bottom_, t);
    ca_ = colour_.a * alpha_;
    if (!(ca_ > 0)) return false;
    paint_ = Paint(colour_);
    const float fy = static_cast<float>(y);
    const bool plain = clear_of_corners(box_, fy);
    const float oy = overlap(fy, fy + 1, box_.y0, box_.y1);
    if (plain && runs_valid_ && runs_oy_ == oy) return true;
    runs_.clear();
    int first = 0, last = 0;
    box_.full_span(y, first, last);
    first = std::clamp(first, px0_, px1_);
    last = std::clamp(last, first, px1_);
    // Beside the full span: pixels of one coverage between the corners, their own coverage
    // elsewhere, none outside the shape.
    // (Along the straight edges that is one pixel at each end.)
    const Row_Coverage coverage(box_, y);
    Row_Cover cover;
    if (coverage.corners()) {
      cover = outline != nullptr ? outline->outer : row_cover(box_, columns_, coverage, y, false);
    } else {
      // Clear of the corners: inside the left and right edges the coverage is the row's
      // overlap (a row through the top or bottom edge is all one coverage but at its ends).
      cover.touch0 = px0_, cover.touch1 = px1_;
      cover.oy = oy;
      cover.flat0 = columns_.flat0[0], cover.flat1 = columns_.flat1[0];
    }
    // The pixels the outline hides (left out only here: these runs are never taken by another
    // row), and the outer shape's coverages it worked out, taken as they are (the same function
    // of the same pixel: the same bits).
    const Run *hole = nullptr, *holes_end = nullptr;
    const Outline_Row::Known *at = nullptr, *known_end = nullptr;
    if (outline != nullptr) {
      if (!plain) hole = outline->hiding.data(), holes_end = hole + outline->hiding.size();
      at = outline->known.data(), known_end = at + outline->known.size();
    }
    const auto edge = [&](int from, int to) {
      from = std::max(from, cover.touch0), to = std::min(to, cover.touch1);
      for (int px = from; px < to; ++px) {
        while (hole != holes_end && hole->end <= px) ++hole;
        if (hole != holes_end && hole->begin <= px) {
          px = hole->end - 1;
          continue;
        }
        if (px >= cover.flat0 && px < cover.flat1) {
          // The flat part at once, up to the next pixel the outline hides.
          int end = std::min(to, cover.flat1);
          if (hole != holes_end) end = std::min(end, hole->begin);
          add_blended(runs_, px, end, cover.oy);
          px = end - 1;
          continue;
        }
        while (at != known_end && at->x < px) ++at;
        add_blended(runs_, px, px + 1, at != known_end && at->x == px ? at->cov : coverage(px));
      }
    };
    edge(px0_, first);
    if (last > first) runs_.push_back({first, last, 1, true});
    edge(last, px1_);
    runs_valid_ = plain, runs_oy_ = oy;
    return true;
  }

  // Draws the laid-out row.
  [[gnu::always_inline]] void draw(std::uint32_t* row) const {
    for (const Run& r : runs_) {
      if (!r.full) blend_run(row + r.begin, r.end - r.begin, paint_, ca_ * r.cov);
      else if (ca_ >= 1) store_run(row + r.begin, r.end - r.begin, paint_.opaque);
      else Span_Blend(colour_.r, colour_.g, colour_.b, ca_)(row + r.begin, row + r.end);
    }
  }

 private:
  const Round_Box& box_;
  const Color top_, bottom_;
  const float alpha_;
  const bool solid_;
  const int px0_, px1_;
  const float height_;
  const Box_Columns columns_;
  Color colour_;
  float ca_ = 0;
  Paint paint_;
  std::vector<Run> runs_;
  bool runs_valid_ = false;
  float runs_oy_ = 0;
};

// An outline's rows laid out as runs, one row after the other (stroke_box()). A row clear of
// both shapes' corners is laid out by its vertical coverages alone: rows alike in those (the
// long sides of a box) take the runs of the one before.
class Stroke_Rows {
 public:
  // `over_fill`: drawn over a fill of the shape, which takes what lay_out() gives.
  Stroke_Rows(const Round_Box& box, float width_x, float width_y, const Color& color, float alpha, const Irect& area,
              int width, bool over_fill)
      : box_(box),
        over_fill_(over_fill),
        // The outline lies inside the edge: the shape minus the shape inset by the stroke width.
        inner_{box.x0 + width_x, box.y0 + width_y, box.x1 - width_x, box.y1 - width_y, std::max(box.rx - width_x, 0.0f),
               std::max(box.ry - width_y, 0.0f)},
        has_inner_(inner_.x1 > inner_.x0 && inner_.y1 > inner_.y0),
        ca_(color.a * alpha),
        drawn_(ca_ > 0 && (width_x > 0 || width_y > 0)),
        opaque_(ca_ >= 1),
        paint_(color),
        span_(color.r, color.g, color.b, opaque_ ? 0.0f : ca_),
        px0_(area.x),
        px1_(area.right()),
        outer_columns_(box_columns(box, 0, width)),
        inner_columns_(box_columns(inner_, 0, width)),
        corners_apart_(box.x0 + box.rx <= box.x1 - box.rx) {}

  // Whether the outline draws anything at all (a colour not clear, a width).
  bool drawn() const { return drawn_; }

  // Lays out row y, unless it takes the runs of the row before: what the fill of the shape may
  // take from the row when it was laid out, else null.
  [[gnu::always_inline]] const Outline_Row* lay_out(int y) {
    // Each pixel of the row is wholly inside the inner shape (nothing drawn), in a run where
    // both shapes' coverages are constant (drawn at that coverage, without working it out
    // pixel by pixel), or near an edge or corner (its own coverage). Which one depends on
    // where the pixel is, never on the clip.
    const Round_Box& box = box_;
    const Round_Box& inner = inner_;
    const bool has_inner = has_inner_;
    const int px0 = px0_, px1 = px1_;
    const float fy = static_cast<float>(y);
    const bool beside_inner = !has_inner || fy + 1 <= inner.y0 || fy >= inner.y1;
    const bool plain = clear_of_corners(box, fy) && (!has_inner || clear_of_corners(inner, fy));
    const float outer_oy = overlap(fy, fy + 1, box.y0, box.y1);
    const float inner_oy = has_inner ? overlap(fy, fy + 1, inner.y0, inner.y1) : 0.0f;
    const bool inner_full = has_inner && fy >= inner.y0 && fy + 1 <= inner.y1;
    if (plain && plan_.valid && plan_.outer_oy == outer_oy && plan_.inner_oy == inner_oy &&
        plan_.inner_full == inner_full && plan_.beside_inner == beside_inner)
      return nullptr;
    struct Part {
      int begin, end;
      float cov;  // the outline's coverage; 0 or less: nothing drawn
    };
    const Row_Coverage outer_at(box, y), inner_at(inner, y);
    Part parts[6];
    int count = 0;
    const auto add = [&](int begin, int end, float cov) {
      begin = std::max(begin, px0), end = std::min(end, px1);
      if (begin < end) parts[count++] = {begin, end, cov};
    };
    int first = 0, last = 0;
    if (has_inner) inner.full_span(y, first, last);
    if (last > first) add(first, last, 0);
    row_.outer = row_cover(box, outer_columns_, outer_at, y, true);
    const Row_Cover& outer = row_.outer;
    row_.known.clear();
    // The inner shape covers nothing outside [touch0, touch1), exactly its row's overlap in
    // its flat part.
    Row_Cover in;
    if (!beside_inner) in = row_cover(inner, inner_columns_, inner_at, y, false);
    if (beside_inner) {
      add(outer.full0, outer.full1, 1);
      add(outer.flat0, outer.flat1, outer.oy);
    } else {
      const int in0 = std::clamp(in.flat0, in.touch0, in.touch1), in1 = std::clamp(in.flat1, in0, in.touch1);
      add(outer.full0, std::min(outer.full1, in.touch0), 1);
      add(std::max(outer.full0, in.touch1), outer.full1, 1);
      add(outer.flat0, std::min(outer.flat1, in.touch0), outer.oy);
      add(std::max(outer.flat0, in.touch1), outer.flat1, outer.oy);
      add(std::max(outer.flat0, in0), std::min(outer.flat1, in1), outer.oy - in.oy);
    }
    for (int i = 1; i < count; ++i)  // in order along the row
      for (int j = i; j > 0 && parts[j].begin < parts[j - 1].begin; --j) std::swap(parts[j], parts[j - 1]);
    // The row's runs: the parts, and between them each pixel at its own coverage. The inner
    // shape's is 0 outside its touched columns (beside the outer curve), the outer's 1 in
    // its full part (beside the inner curve) unless its corners meet across the row (the
    // left corner's coverage then reaches past the middle: not 1 throughout).
    runs_.clear();
    const auto edge = [&](int from, int to) {
      from = std::max(from, outer.touch0), to = std::min(to, outer.touch1);
      for (int px = from; px < to; ++px) {
        float o = 1;
        if (!(corners_apart_ && px >= outer.full0 && px < outer.full1)) {
          o = outer_at(px);
          if (over_fill_) row_.known.push_back({px, o});
        }
        const float i = beside_inner || px < in.touch0 || px >= in.touch1 ? 0.0f : inner_at(px);
        add_blended(runs_, px, px + 1, std::min(o - i, 1.0f));
      }
    };
    int x = px0;
    for (int i = 0; i < count; ++i) {
      const Part& p = parts[i];
      if (p.end <= x) continue;
      edge(x, p.begin);
      const int begin = std::max(p.begin, x);
      if (p.cov >= 1) runs_.push_back({begin, p.end, 1, true});
      else add_blended(runs_, begin, p.end, p.cov);
      x = p.end;
    }
    edge(x, px1);
    // The runs that store the opaque colour whatever lies under them, neighbours joined.
    std::vector<Run>& hiding = row_.hiding;
    hiding.clear();
    if (over_fill_) {
      for (const Run& r : runs_) {
        if (!(r.full ? opaque_ : ca_ * r.cov >= 1)) continue;
        if (!hiding.empty() && hiding.back().end == r.begin) hiding.back().end = r.end;
        else hiding.push_back({r.begin, r.end, 1, true});
      }
    }
    plan_.valid = plain;
    plan_.outer_oy = outer_oy, plan_.inner_oy = inner_oy, plan_.inner_full = inner_full, plan_.beside_inner = beside_inner;
    return &row_;
  }

  [[gnu::always_inline]] void draw(std::uint32_t* row) const {
    for (const Run& r : runs_) {
      if (!r.full) blend_run(row + r.begin, r.end - r.begin, paint_, ca_ * r.cov);
      else if (opaque_) store_run(row + r.begin, r.end - r.begin, paint_.opaque);
      else span_(row + r.begin, row + r.end);
    }
  }

 private:
  const Round_Box& box_;
  const bool over_fill_;
  const Round_Box inner_;
  const bool has_inner_;
  const float ca_;
  const bool drawn_, opaque_;
  const Paint paint_;
  const Span_Blend span_;
  const int px0_, px1_;
  const Box_Columns outer_columns_, inner_columns_;
  const bool corners_apart_;
  struct Plan {
    bool valid = false;
    float outer_oy = 0, inner_oy = 0;
    bool inner_full = false, beside_inner = false;
  } plan_;
  Outline_Row row_;
  std::vector<Run> runs_;
};

}  // namespace

void fill_box(Pixmap& dst, const Round_Box& box, const Color& top, const Color& bottom, float alpha, Irect clip) {
  const Irect area = intersect(intersect(box.pixel_bounds(), clip), dst.bounds());
  if (area.empty()) return;
  Fill_Rows body(box, top, bottom, alpha, area, dst.width());
  for (int y = area.y; y < area.bottom(); ++y)
    if (body.lay_out(y, nullptr)) body.draw(dst.row(y));
}

void copy_shaded(Pixmap& dst, const Pixmap& src, Irect area, const Color& color, float alpha) {
  area = intersect(intersect(area, dst.bounds()), src.bounds());
  if (area.empty()) return;
  const float ca = color.a * alpha;
  if (ca >= 1) {
    fill(dst, area, Paint(color).opaque);
    return;
  }
  if (!(ca > 0)) {
    copy(dst, src, area);
    return;
  }
  // Read from the source and written blended, in one pass.
  const Span_Blend span(color.r, color.g, color.b, ca);
  for (int y = area.y; y < area.bottom(); ++y) span.copy(src.row(y) + area.x, dst.row(y) + area.x, area.w);
}

void stroke_box(Pixmap& dst, const Round_Box& box, float width_x, float width_y, const Color& color, float alpha,
                Irect clip) {
  const Irect area = intersect(intersect(box.pixel_bounds(), clip), dst.bounds());
  if (area.empty()) return;
  Stroke_Rows outline(box, width_x, width_y, color, alpha, area, dst.width(), false);
  if (!outline.drawn()) return;
  for (int y = area.y; y < area.bottom(); ++y) {
    outline.lay_out(y);
    outline.draw(dst.row(y));
  }
}

void fill_stroke_box(Pixmap& dst, const Round_Box& box, const Color& top, const Color& bottom, float width_x,
                     float width_y, const Color& line, float alpha, Irect clip) {
  const Irect area = intersect(intersect(box.pixel_bounds(), clip), dst.bounds());
  if (area.empty()) return;
  Stroke_Rows outline(box, width_x, width_y, line, alpha, area, dst.width(), true);
  if (!outline.drawn()) {
    fill_box(dst, box, top, bottom, alpha, clip);
    return;
  }
  Fill_Rows body(box, top, bottom, alpha, area, dst.width());
  for (int y = area.y; y < area.bottom(); ++y) {
    std::uint32_t* row = dst.row(y);
    // The outline's layout first: the body takes its outer shape's row_cover() and coverages,
    // and in the rows through the corners leaves out the pixels the outline stores over
    // whatever lies under them.
    const Outline_Row* laid_out = outline.lay_out(y);
    if (body.lay_out(y, laid_out)) body.draw(row);
    outline.draw(row);
  }
}

}  // namespace platform::raster
