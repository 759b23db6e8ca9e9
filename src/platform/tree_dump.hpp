// The display tree as JSON, and the finders that drivers and UI tests use to aim touches.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/display.hpp"

namespace platform {

// Adds what a layer above the display tree knows about a node (a widget's "kind", "props",
// a list's "list"); called for every node after the engine's own fields are filled in.
using Tree_Annotator = std::function<void(const Node&, nlohmann::json&)>;

// One node and its descendants:
// {"type","name","text","bounds":{"x","y","w","h"},"alpha","visible","children"}, where
// "name" and "text" appear only when set, "children" only for groups, bounds are content
// units as drawn, alpha is the effective alpha and visible the effective visibility.
nlohmann::json dump_tree(const Node& node, const Tree_Annotator& annotate = {});

// What the widget layer above the display tree tells drivers and tree dumps: where a widget's
// root node is, and what the widget says about itself. The widget toolkit implements it.
class Widget_Directory {
 public:
  virtual ~Widget_Directory() = default;
  // The root node of the living widget named `name`, or nullptr.
  virtual const Node* widget_root(const std::string& name) = 0;
  // When `node` is a living widget's root node, adds the widget's description ("kind",
  // "props" and what its kind adds) to `out`; otherwise leaves `out` alone.
  virtual void annotate(const Node& node, nlohmann::json& out) = 0;
};

// The node a driver command naming `name` aims at: the root of the widget of that name when
// `widgets` knows one, else the first node of that name under `root` (scene views, keypad
// keys). `widgets` may be nullptr.
const Node* find_widget(const Node& root, Widget_Directory* widgets, const std::string& name);

// The first node named `name`, depth first in drawing order.
const Node* find_named(const Node& root, const std::string& name);
// The topmost effectively visible text node whose text equals `text`.
const Text* find_topmost_text(const Node& root, const std::string& text);

// The part of `node` that can be seen: its drawn bounds cut by every ancestor's clip and by
// `screen` (the visible area); nothing when it is hidden, fully transparent or cut away.
std::optional<Box> visible_part(const Node& node, const Box& screen);

}  // namespace platform
