// The widget base: name, property record, root display group, placement in a parent.
//
// Placement: a widget's x and y give its left and top edge in its parent's reference area,
// its width and height its size. Each may be a number of units, "center" (centred in the
// area; as a size: the whole area), a percentage of the area such as "50%", and x and y also
// "left"/"right" and "top"/"bottom" (flush with that edge). The reference area of a display
// group is the content area (320 × 480 at the group's origin); the reference area of a window
// is its body, the part below its 40-unit title bar.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/display.hpp"
#include "platform/stage.hpp"
#include "platform/weak_ref.hpp"
#include "widgets/theme.hpp"

namespace widgets {

class Toolkit;
class Window;

// A widget's property record: a JSON object with name, caption, x, y, width, height and any
// further property that the app gives the widget (kept untouched).
using Props = nlohmann::json;

class Coord {
 public:
  enum class Kind { units, center, percent, near_edge, far_edge, invalid };

  Coord() = default;
  Coord(double units) : kind_(Kind::units), value_(units) {}  // NOLINT: implicit on purpose
  Coord(int units) : kind_(Kind::units), value_(units) {}     // NOLINT
  Coord(const char* text) : Coord(std::string(text)) {}       // NOLINT
  Coord(const std::string& text);                             // NOLINT
  static Coord percent(double p) { return Coord(Kind::percent, p, std::to_string(p) + "%"); }

  Kind kind() const { return kind_; }
  double value() const { return value_; }
  bool valid() const { return kind_ != Kind::invalid; }

  // As a size within an area `ref` long.
  float size_in(float ref) const;
  // As the near edge of something `own` long inside the area [origin, origin + ref].
  float position_in(float origin, float ref, float own) const;
  // The value as the app gave it: a number or the text.
  nlohmann::json to_json() const;

 private:
  Coord(Kind k, double v, std::string t) : kind_(k), value_(v), text_(std::move(t)) {}
  Kind kind_ = Kind::units;
  double value_ = 0;
  std::string text_;
};

// Where a widget goes: a display group, or a window given by its widget name. The default is
// the stage's root group (above everything created before).
struct Parent {
  platform::Group* group = nullptr;
  std::string window;

  Parent() = default;
  Parent(platform::Group& g) : group(&g) {}                 // NOLINT
  Parent(std::string window_name) : window(std::move(window_name)) {}  // NOLINT
  Parent(const char* window_name) : window(window_name) {}  // NOLINT
};

// What every widget's creation options hold.
struct Widget_Options {
  std::string name;   // unique among living widgets
  std::string theme;  // the name of a loaded theme ("Torvane_Theme")
  Parent parent;
  Coord x = 0;
  Coord y = 0;
  std::optional<Coord> width;   // absent: the widget's own default
  std::optional<Coord> height;  // absent: the widget's own default
  std::string caption;
  bool enabled = true;
  // Further properties, copied into Props as they are (Selection, Selection_Data, ...).
  nlohmann::json extra = nlohmann::json::object();
};

// What the toolkit hands a widget's constructor once the options passed its checks.
struct Creation {
  Toolkit& toolkit;
  const Theme& theme;
  platform::Group& parent;  // the group the widget's root group goes into
  platform::Box area;       // the reference area in the parent group's units
  Window* window = nullptr;  // the window the widget sits in, or nullptr
};

class Widget {
 public:
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  const std::string& name() const { return name_; }
  // "window", "button", "text", "input", "dialog", "scroll_view", "list".
  virtual std::string_view kind() const = 0;

  Props& props() { return *props_; }
  const Props& props() const { return *props_; }
  // The same record, for holders that may outlive the widget.
  std::shared_ptr<Props> shared_props() const { return props_; }

  // The widget's root group, named after the widget, inside its parent group; only while it
  // is on the stage (it may go with a parent group before the toolkit notices).
  platform::Group& group() const { return *group_; }
  Toolkit& toolkit() const { return toolkit_; }
  const Theme& theme() const { return theme_; }
  // The window the widget was created in, or nullptr.
  Window* window() const { return window_; }
  // The widget's box in its parent group's units.
  platform::Box frame() const { return frame_; }

  // The caption in Props (a number is shown as its text), "" when none.
  std::string caption() const;
  // Stores `text` as the caption in Props and redraws.
  virtual void set_caption(const std::string& text);
  // Draws the widget again from its Props (after the app changed them directly).
  virtual void redraw() {}

  // What the widget tells tree dumps and the automation driver about itself, merged into its
  // root node: {"kind","props"}; lists, text boxes and scroll views add what they show
  // (docs/driver.md).
  virtual nlohmann::json describe() const;

  bool enabled() const { return enabled_; }
  // A disabled widget takes no touches and is drawn at WidgetDisabledAlpha.
  void set_enabled(bool on);

  // Removes the widget from the screen and frees its name (through the toolkit). Safe inside
  // the widget's own handlers; a second call does nothing.
  void destroy();
  bool destroyed() const;
  // Expires when the widget is destroyed; handlers that may outlive the widget hold it.
  std::weak_ptr<void> life() const { return life_; }

 protected:
  Widget(const Creation& creation, const Widget_Options& options);

  // Resolves the options' placement into frame(), using the defaults for an absent width or
  // height, and moves the root group there.
  platform::Box place(float default_width, float default_height);
  const Widget_Options& placement() const { return placement_; }
  platform::Stage& stage() const;
  platform::Text_Metrics& metrics() const;
  // The reference area the widget was placed in.
  platform::Box area() const { return area_; }
  // Called by the toolkit when the widget is destroyed, before its root group is removed:
  // the place to remove nodes the widget keeps outside its root group.
  virtual void removing() {}
  // Removes every child of `group` (a widget's own display nodes, before drawing them anew).
  static void clear_group(platform::Group& group);

 private:
  friend class Toolkit;
  Toolkit& toolkit_;
  const Theme& theme_;
  std::string name_;
  std::shared_ptr<Props> props_;
  platform::Weak_Ref<platform::Group> group_;
  Window* window_ = nullptr;
  platform::Box area_;
  platform::Box frame_;
  Widget_Options placement_;
  bool enabled_ = true;
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace widgets
