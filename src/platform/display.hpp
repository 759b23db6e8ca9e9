// The display tree: groups that own their children, rectangles, images and texts.
//
// Coordinates: every node has a position in its parent's units. Rectangles, images and texts
// draw their content from local (0, 0) at their top-left corner to (width, height). A node is
// scaled about its anchor, a point in its local units; the anchor lands at `position` in the
// parent. So with anchor (0, 0), `position` is the node's top-left corner.
//
// Changing a public field needs no notification: the main loop redraws after every input
// event, timer and transition step, and sleeps otherwise.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.hpp"

namespace platform {

class Group;
class Stage;

// A fill: none, one colour, or a vertical gradient from `top` to `bottom`.
struct Fill {
  enum class Kind { none, solid, gradient };
  Kind kind = Kind::none;
  Color top;
  Color bottom;
  static Fill solid(Color c) { return {Kind::solid, c, c}; }
  static Fill gradient(Color top, Color bottom) { return {Kind::gradient, top, bottom}; }
};

enum class Touch_Phase { began, moved, ended, cancelled };

struct Touch_Event {
  Touch_Phase phase = Touch_Phase::began;
  Point position;  // content units
  Point start;     // where this touch began, content units
  int finger = 0;
};

class Node;
// A touch handler returns true when it takes the event; otherwise the event goes on to what
// lies below.
using Touch_Handler = std::function<bool(Node& self, const Touch_Event& event)>;

class Node {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  Point position;
  Point anchor;  // local units
  float x_scale = 1;
  float y_scale = 1;
  float alpha = 1;
  bool visible = true;
  std::string name;  // optional; shown in tree dumps, used by finders
  Touch_Handler on_touch;

  Group* parent() const { return parent_; }
  Stage* stage() const;

  // Removes this node from its parent and destroys it. Safe inside this node's own handler
  // and inside handlers of its ancestors: destruction waits until the current event or frame
  // step has finished; from the call on, the node is no longer drawn, hit or animated.
  void remove_self();
  // Moves this node to the end of its parent's children: drawn last, hit first.
  void to_front();

  // False once remove_self() ran (also for every descendant of a removed group).
  bool alive() const;
  // A token that expires when the node is removed or destroyed; transitions and timers bound
  // to a node hold it.
  std::weak_ptr<void> life() const { return life_; }

  virtual std::string_view type_name() const = 0;  // "group", "rect", "image", "text"
  // The node's content in local units (a group: the union of its visible children).
  virtual Box local_bounds() const = 0;

  // Local units to content units and back, through every ancestor's transform.
  Point local_to_content(Point local) const;
  Point content_to_local(Point content) const;
  // local_bounds() as drawn, in content units.
  Box content_bounds() const;
  // alpha multiplied down the tree; visibility of this node and all ancestors.
  float effective_alpha() const;
  bool effectively_visible() const;

 private:
  friend class Group;
  friend class Stage;
  Group* parent_ = nullptr;
  std::shared_ptr<char> life_;
  void mark_removed();
};

class Group : public Node {
 public:
  std::string_view type_name() const override { return "group"; }
  Box local_bounds() const override;

  // Children are drawn in order; the last is on top.
  template <class T, class... Args>
  T& add(Args&&... args) {
    return static_cast<T&>(adopt(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Node& adopt(std::unique_ptr<Node> child);
  // Detaches a child and hands ownership back; nullptr if it is not a child of this group.
  std::unique_ptr<Node> release(Node& child);
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

  // When set, children are drawn and hit only inside this box (local units).
  std::optional<Box> clip;
  // When false, nothing in this group is hit by a touch (it is still drawn). Touches already
  // held by a node in it are ended with Stage::cancel_touches.
  bool takes_touches = true;

 private:
  friend class Node;
  friend class Stage;
  std::vector<std::unique_ptr<Node>> children_;
  Stage* stage_ = nullptr;  // set on the stage's root only
};

class Rect : public Node {
 public:
  Rect() = default;
  Rect(float w, float h) : width(w), height(h) {}
  std::string_view type_name() const override { return "rect"; }
  Box local_bounds() const override { return {0, 0, width, height}; }

  float width = 0;
  float height = 0;
  Fill fill = Fill::solid({1, 1, 1, 1});
  Color stroke{0, 0, 0, 1};
  float stroke_width = 0;  // drawn inside the edge
  float corner_radius = 0;
};

// An image file of the resource folder, drawn width × height content units. Code names the
// plain file ("Images/Logo.png"); the backend loads the "@2x" or "@4x" variant where the
// screen is dense enough and the file exists. `source` cuts a piece out of the image, in
// pixels of the plain file (a sprite sheet frame).
class Image : public Node {
 public:
  Image() = default;
  Image(std::string f, float w, float h) : file(std::move(f)), width(w), height(h) {}
  std::string_view type_name() const override { return "image"; }
  Box local_bounds() const override { return {0, 0, width, height}; }

  std::string file;
  float width = 0;
  float height = 0;
  std::optional<Box> source;
  Color tint{1, 1, 1, 1};
};

enum class Align { left, center, right };

// Font name "" is the device's bold system font; any other name is resolved by the backend
// (the theme's font).
struct Text_Style {
  std::string font;
  float size = 16;
  Fill color = Fill::solid({0, 0, 0, 1});
  Align align = Align::left;
};

// Text in the line markup of the app: "|" starts a line, "||" leaves an empty line.
//
// width 0: one line at its natural width, no wrapping. width > 0 and height 0: one line
// in a box of that width, aligned in it, cut with "..." when too wide (when `ellipsis`).
// width > 0 and height > 0: a text box; lines wrap at word boundaries within
// width − padding_left − padding_right, are laid out from padding_top down, line_height apart
// (0: the font's line height), and a line that does not fit entirely in the height is not
// drawn.
class Text : public Node {
 public:
  Text() = default;
  Text(std::string t, Text_Style s) : text(std::move(t)), style(std::move(s)) {}
  std::string_view type_name() const override { return "text"; }
  Box local_bounds() const override;

  std::string text;
  Text_Style style;
  float width = 0;
  float height = 0;
  bool ellipsis = true;
  float padding_left = 0;
  float padding_right = 0;
  float padding_top = 0;
  float line_height = 0;
};

}  // namespace platform
