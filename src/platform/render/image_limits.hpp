// The largest image the app decodes, for the image decoders. The asset program draws nothing larger than 2048 × 2048
// (the widget sheet at 4×); twice that on each side leaves a margin for new art. A file that
// declares more is refused before any pixel memory is taken for it: a few bytes of PNG header
// could otherwise ask for gigabytes.
#pragma once

#include <cstdint>
#include <string>

namespace platform::render {

inline constexpr std::uint32_t largest_image_side = 4096;

// Whether an image of `width` × `height` pixels, as its file's header declares, may be decoded.
constexpr bool image_size_allowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= largest_image_side && height <= largest_image_side;
}

// Why an image of that size is refused, for the decoder's error.
inline std::string image_size_refusal(std::uint64_t width, std::uint64_t height) {
  return "refused: " + std::to_string(width) + " x " + std::to_string(height) + " pixels, past the largest of " +
         std::to_string(largest_image_side) + " x " + std::to_string(largest_image_side);
}

}  // namespace platform::render
