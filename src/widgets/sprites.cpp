#include "widgets/sprites.hpp"

#include <algorithm>

namespace widgets {

std::vector<int> widget_frames(const Theme& t) {
  const int frames[] = {
      // Window (window.cpp): the nine-slice frame and the close box, up and down
      t.Frame_Win_TL, t.Frame_Win_T, t.Frame_Win_TR, t.Frame_Win_L, t.Frame_Win_BG, t.Frame_Win_R, t.Frame_Win_BL,
      t.Frame_Win_B, t.Frame_Win_BR, t.Frame_Win_CloseButton, t.Frame_Win_CloseButtonDown,
      // Button (button.cpp), up and down
      t.Frame_Button_L, t.Frame_Button_M, t.Frame_Button_R, t.Frame_ButtonDown_L, t.Frame_ButtonDown_M,
      t.Frame_ButtonDown_R,
      // Input field (input_field.cpp)
      t.Frame_Input_L, t.Frame_Input_M, t.Frame_Input_R,
      // List (list.cpp): the nine-slice frame, the rows' background and the back button
      t.Frame_List_TL, t.Frame_List_T, t.Frame_List_TR, t.Frame_List_L, t.Frame_List_M, t.Frame_List_R,
      t.Frame_List_BL, t.Frame_List_B, t.Frame_List_BR, t.Frame_List_ItemBG, t.Frame_List_BackButton,
      t.Frame_List_BackButtonDown};
  std::vector<int> out;
  for (const int frame : frames) {
    if (frame != 0 && std::find(out.begin(), out.end(), frame) == out.end()) out.push_back(frame);
  }
  return out;
}

platform::Image* add_piece(platform::Group& group, const Theme& theme, int frame, platform::Box where) {
  if (frame == 0) return nullptr;
  auto& image = group.add<platform::Image>(theme.widget_sheet_file, where.w, where.h);
  image.position = {where.x, where.y};
  const auto rect = theme.piece(frame);
  // A number outside the theme's own cut falls back to the standard 40-pixel grid, where frame 13
  // starts the second row at {0, 40}.
  image.source = rect ? *rect : piece_rect(frame);
  return &image;
}

platform::Image* add_icon(platform::Group& group, const Theme& theme, int icon, platform::Point at, float size) {
  if (icon <= 0) return nullptr;
  auto& image = group.add<platform::Image>(theme.icon_sheet_file, size, size);
  image.position = at;
  const auto rect = theme.icon(icon);
  image.source = rect ? *rect : icon_rect(icon);
  image.name = "icon " + std::to_string(icon);
  return &image;
}

void add_three_piece(platform::Group& group, const Theme& theme, int left, int middle, int right,
                     platform::Box where) {
  // Pieces meet edge to edge: the backend snaps image edges to whole device pixels, so shared
  // edges land on the same pixel and nothing is drawn twice.
  const float cap = std::min(static_cast<float>(theme.widgetFrameSize), where.w / 2);
  const float mid = where.w - 2 * cap;
  if (mid > 0) add_piece(group, theme, middle, {where.x + cap, where.y, mid, where.h});
  add_piece(group, theme, left, {where.x, where.y, cap, where.h});
  add_piece(group, theme, right, {where.x + where.w - cap, where.y, cap, where.h});
}

void add_nine_slice(platform::Group& group, const Theme& theme, const int (&frames)[9], platform::Box where) {
  const auto size = static_cast<float>(theme.widgetFrameSize);
  const float cw = std::min(size, where.w / 2);
  const float ch = std::min(size, where.h / 2);
  const float mw = where.w - 2 * cw;
  const float mh = where.h - 2 * ch;
  const float xs[3] = {where.x, where.x + cw, where.x + where.w - cw};
  const float ys[3] = {where.y, where.y + ch, where.y + where.h - ch};
  const float ws[3] = {cw, mw, cw};
  const float hs[3] = {ch, mh, ch};
  // Drawn middle first, then edges, then corners, edge to edge.
  const auto piece = [&](int row, int col) {
    // A side no longer than two corners has no middle: 100 by 60 with size 40 gives columns 40,
    // 20, 40 and rows 30, 0, 30, so the middle row is skipped.
    if (ws[col] <= 0 || hs[row] <= 0) return;
    add_piece(group, theme, frames[row * 3 + col], {xs[col], ys[row], ws[col], hs[row]});
  };
  piece(1, 1);
  piece(0, 1), piece(2, 1), piece(1, 0), piece(1, 2);
  piece(0, 0), piece(0, 2), piece(2, 0), piece(2, 2);
}

}  // namespace widgets
