// A window: nine-slice frame with a 40-unit title bar (caption with its shadow copy, window
// icon, optional close box), optional modal shading, shadow and gradient fill. Widgets given
// the window's name as parent go into its body, the part below the title bar, and are
// destroyed with the window.
#pragma once

#include <functional>

#include "widgets/widget.hpp"

namespace widgets {

class Window;

struct Window_Options : Widget_Options {
  int icon = 0;                // window icon number; 0 = none
  bool close_button = false;   // close box at the right of the title bar
  bool modal = false;          // black shading at 0.5 over the visible area, behind the window
  bool shadow = false;         // the theme's black shadow, offset right and down
  bool tap_to_front = true;    // a touch on the window raises it above its siblings
  bool gradient = false;       // a vertical gradient fill inset WindowGradientMargin
  Color gradient_top{1, 1, 1, 1};
  Color gradient_bottom{0.85f, 0.85f, 0.85f, 1};
  // Called on a release inside the close box. The window does not close by itself: the
  // handler decides (usually it destroys the window).
  std::function<void(Window&)> on_close;
};

class Window : public Widget {
 public:
  using Options = Window_Options;
  static constexpr std::string_view kind_name = "window";
  static constexpr float title_height = 40;
  static constexpr float modal_alpha = 0.5f;
  static constexpr double modal_fade_ms = 750;

  Window(const Creation& creation, Window_Options options);
  ~Window() override;
  std::string_view kind() const override { return kind_name; }

  // The group holding the window's contents, at the top-left of the body (below the title bar).
  platform::Group& body() const { return *body_; }
  // The body's size: the window's width, its height less the title bar.
  platform::Box body_area() const;
  // The modal shading, or nullptr for a window that is not modal.
  platform::Rect* shading() const;

  void set_caption(const std::string& text) override;
  void redraw() override;
  void to_front();
  void removing() override;
  void set_on_close(std::function<void(Window&)> handler) { on_close_ = std::move(handler); }

 private:
  void build_frame();
  void build_title();
  bool on_frame_touch(const platform::Touch_Event& event);

  Window_Options options_;
  platform::Group* frame_group_ = nullptr;
  platform::Group* title_group_ = nullptr;
  platform::Group* body_ = nullptr;
  platform::Weak_Ref<platform::Rect> shading_;
  std::function<void(Window&)> on_close_;
};

}  // namespace widgets
