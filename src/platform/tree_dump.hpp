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

// The first node named `name`, depth first in drawing order.
const Node* find_named(const Node& root, const std::string& name);
// The topmost effectively visible text node whose text equals `text`.
const Text* find_topmost_text(const Node& root, const std::string& text);

// The part of `node` that can be seen: its drawn bounds cut by every ancestor's clip and by
// `screen` (the visible area); nothing when it is hidden, fully transparent or cut away.
std::optional<Box> visible_part(const Node& node, const Box& screen);

}  // namespace platform
