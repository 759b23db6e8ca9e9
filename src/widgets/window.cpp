/*
 * Builds a window from layered groups and handles its touches. The constructor places the window,
 * puts any modal shading behind it, then adds the frame, body and title groups in that order, so
 * later ones lie in front. Caption changes and redraws rebuild just the title group, leaving the
 * widgets in the body alone. The shading is a sibling of the window's root group, not a child, so
 * raising and removing the window must deal with it separately.
 */
#include "widgets/window.hpp"

#include <algorithm>

#include "widgets/sprites.hpp"
#include "widgets/toolkit.hpp"

namespace widgets {

namespace {

// Converts the point to the node's own units before comparing; points exactly on an edge count as
// inside.
bool inside(const platform::Node& node, float w, float h, platform::Point content) {
  const platform::Point p = node.content_to_local(content);
  return p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h;
}

}  // namespace

// The base reads the options before they are moved from, and the close handler is then copied from
// options_, which is declared ahead of it.
Window::Window(const Creation& creation, Window_Options options)
    : Widget(creation, options), options_(std::move(options)), on_close_(options_.on_close) {
  const platform::Box f = place(200, 200);
  props()["icon"] = options_.icon;
  props()["modal"] = options_.modal;

  if (options_.modal) {
    // The shading lies directly behind the window in the same parent, covering the visible
    // area: in front of everything created before, behind the window itself.
    platform::Group& parent = creation.parent;
    // The base constructor has already put the root group in the parent, so it is taken out and
    // adopted again after the shading is added, which leaves it in front.
    std::unique_ptr<platform::Node> self = parent.release(group());
    const platform::Box& vis = stage().visible();
    // The visible area is in content units, but the shading is a child of the parent, so both
    // corners are converted to the parent's units.
    const platform::Point tl = parent.content_to_local({vis.x, vis.y});
    const platform::Point br = parent.content_to_local({vis.right(), vis.bottom()});
    auto& shade = parent.add<platform::Rect>(br.x - tl.x, br.y - tl.y);
    shade.name = name() + "_Modal_Shading";
    shade.position = tl;
    shade.fill = platform::Fill::solid({0, 0, 0, 1});
    shade.alpha = 0;
    // Taking every touch keeps the widgets behind the window from reacting while it is modal.
    shade.on_touch = [](platform::Node&, const platform::Touch_Event&) { return true; };
    shading_ = shade;
    parent.adopt(std::move(self));
    platform::Tween fade;
    fade.alpha = modal_alpha;
    fade.time_ms = modal_fade_ms;
    fade.easing = platform::easing::linear;
    stage().transitions().to(shade, fade);
  }

  frame_group_ = &group().add<platform::Group>();
  // The window's own surface takes every touch that no widget in it takes.
  auto& back = frame_group_->add<platform::Rect>(f.w, f.h);
  back.fill = platform::Fill{};
  back.on_touch = [this](platform::Node&, const platform::Touch_Event& event) { return on_frame_touch(event); };
  if (options_.shadow) {
    auto& shadow = frame_group_->add<platform::Rect>(f.w, f.h);
    shadow.position = {theme().WindowShadowOffset, theme().WindowShadowOffset};
    shadow.fill = platform::Fill::solid({0, 0, 0, 1});
    shadow.alpha = theme().WindowShadowAlpha;
    shadow.corner_radius = theme().WindowShadowCornerSize;
  }
  build_frame();
  body_ = &group().add<platform::Group>();
  body_->name = name() + "_Body";
  body_->position = {0, title_height};
  title_group_ = &group().add<platform::Group>();
  build_title();
}

Window::~Window() {
  // Covers a window deleted without a call to removing(); if the shading is already gone, the weak
  // reference gives null and nothing happens.
  if (platform::Rect* shading = shading_.get()) shading->remove_self();
}

void Window::removing() {
  if (platform::Rect* shading = shading_.get()) shading->remove_self();
}

platform::Box Window::body_area() const {
  const platform::Box f = frame();
  // A window 30 units high gets a body height of 0 rather than -10.
  return {0, 0, f.w, std::max(0.0f, f.h - title_height)};
}

platform::Rect* Window::shading() const { return shading_.get(); }

void Window::build_frame() {
  const Theme& t = theme();
  const platform::Box f = frame();
  // The pieces have their own group so that the frame's alpha doesn't also fade the shadow and the
  // gradient.
  auto& pieces = frame_group_->add<platform::Group>();
  pieces.alpha = t.WindowFrameAlpha;
  const int frames[9] = {t.Frame_Win_TL, t.Frame_Win_T, t.Frame_Win_TR, t.Frame_Win_L, t.Frame_Win_BG,
                         t.Frame_Win_R, t.Frame_Win_BL, t.Frame_Win_B, t.Frame_Win_BR};
  add_nine_slice(pieces, t, frames, {0, 0, f.w, f.h});
  if (options_.gradient) {
    const float m = t.WindowGradientMargin;
    // Leaves the margin at the left, right and bottom but starts right under the title bar: with a
    // 200 by 200 window and a margin of 4, the fill is 192 by 156.
    auto& fill = frame_group_->add<platform::Rect>(f.w - 2 * m, f.h - title_height - m);
    fill.position = {m, title_height};
    fill.fill = platform::Fill::gradient(options_.gradient_top, options_.gradient_bottom);
    fill.corner_radius = 4;
  }
}

void Window::build_title() {
  // Without this, each redraw would stack another caption, icon and close box on the old ones.
  clear_group(*title_group_);
  const Theme& t = theme();
  const platform::Box f = frame();
  const float middle = title_height / 2 + t.WindowCaptionOffsetY;
  float left = 8;
  const float icon_x = 6 + t.WindowIconOffsetX;
  if (add_icon(*title_group_, t, options_.icon, {icon_x, middle - t.WindowIconSize / 2}, t.WindowIconSize)) {
    left = icon_x + t.WindowIconSize + t.MarginX;
  }
  const float right = options_.close_button ? title_height : 8;
  // Reserving the larger side on both sides keeps the caption centred on the window: with a close
  // box and no icon, left is 8 and right is 40, so a window 200 wide leaves 120 for text.
  const float side = std::max(left, right);
  const float text_width = std::max(1.0f, f.w - 2 * side);
  const float lh = metrics().line_height(t.WindowCaptionFont, t.WindowFontSize);
  // The shadow is drawn first so that the real caption covers it; only the real one gets the name.
  for (int copy = 0; copy < 2; ++copy) {
    platform::Text_Style style;
    style.font = t.WindowCaptionFont;
    style.size = t.WindowFontSize;
    style.align = platform::Align::center;
    style.color = platform::Fill::solid(copy == 0 ? t.WindowCaptionColor2 : t.WindowCaptionColor1);
    auto& text = title_group_->add<platform::Text>(caption(), style);
    text.width = text_width;
    const float offset = copy == 0 ? 1.0f : 0.0f;  // the shadow copy lies one unit right and down
    text.position = {side + offset, middle - lh / 2 + offset};
    if (copy == 1) text.name = name() + "_Caption";
  }
  if (options_.close_button) {
    platform::Image* box = add_piece(*title_group_, t, t.Frame_Win_CloseButton, {f.w - title_height, 0, title_height, title_height});
    if (box != nullptr) {
      box->name = name() + "_Close";
      // The window is held weakly and looked up on each event, so a touch arriving after its end
      // is simply taken.
      box->on_touch = [self = platform::Weak_Ref<Window>(this), box](platform::Node&,
                                                                   const platform::Touch_Event& event) {
        Window* window = self.get();
        if (window == nullptr) return true;
        const Theme& th = window->theme();
        const bool in = inside(*box, box->width, box->height, event.position);
        const auto look = [&](bool down) {
          const auto rect = th.piece(down ? th.Frame_Win_CloseButtonDown : th.Frame_Win_CloseButton);
          if (rect) box->source = *rect;
        };
        switch (event.phase) {
          case platform::Touch_Phase::began:
            if (!window->enabled()) return true;
            // Ties this finger to the box, so a press can be followed when it slides off; the
            // moved phase then shows the raised look again.
            window->stage().set_focus(box, event.finger);
            look(true);
            break;
          case platform::Touch_Phase::moved: look(in); break;
          case platform::Touch_Phase::ended:
            look(false);
            // Enabled is tested again because it may have changed since the press.
            if (in && window->enabled() && window->on_close_) {
              // The handler may destroy the window or replace on_close_, so a copy is called to
              // keep the running function intact.
              auto handler = window->on_close_;
              handler(*window);
            }
            break;
          case platform::Touch_Phase::cancelled: look(false); break;
        }
        return true;
      };
    }
  }
}

bool Window::on_frame_touch(const platform::Touch_Event& event) {
  // Raises on the press alone; the touch is taken in every phase, even when the window is disabled
  // or stays where it is.
  if (event.phase == platform::Touch_Phase::began && options_.tap_to_front && enabled()) to_front();
  return true;
}

void Window::to_front() {
  // The shading goes up first and the window after it; the reverse order would leave the window
  // covered by its own shading.
  if (platform::Rect* shading = shading_.get()) shading->to_front();
  group().to_front();
}

void Window::set_caption(const std::string& text) {
  props()["caption"] = text;
  build_title();
}

void Window::redraw() { build_title(); }

}  // namespace widgets
