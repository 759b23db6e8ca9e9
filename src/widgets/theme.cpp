/*
 * Cuts square sprite sheets into numbered rectangles and looks them up by number, counting from 1.
 */
#include "widgets/theme.hpp"

namespace widgets {

platform::Box sprite_rect(int number, int frame_size, int per_row) {
  // With 12 frames of 40 per row, number 14 becomes index 13: column 1, row 1, so {40, 40, 40,
  // 40}.
  const int i = number - 1;
  const auto size = static_cast<float>(frame_size);
  return {static_cast<float>(i % per_row) * size, static_cast<float>(i / per_row) * size, size, size};
}

std::vector<platform::Box> cut_sheet(int sheet_size, int frame_size) {
  std::vector<platform::Box> out;
  if (frame_size <= 0) return out;
  // Whole frames only: 512 / 40 gives 12 per row, and the last 32 pixels are left out.
  const int per_row = sheet_size / frame_size;
  out.reserve(static_cast<std::size_t>(per_row * per_row));
  for (int n = 1; n <= per_row * per_row; ++n) out.push_back(sprite_rect(n, frame_size, per_row));
  return out;
}

std::optional<platform::Box> Theme::piece(int n) const {
  if (n < 1 || n > static_cast<int>(pieces.size())) return std::nullopt;
  return pieces[static_cast<std::size_t>(n - 1)];
}

std::optional<platform::Box> Theme::icon(int n) const {
  if (n < 1 || n > static_cast<int>(icons.size())) return std::nullopt;
  return icons[static_cast<std::size_t>(n - 1)];
}

}  // namespace widgets
