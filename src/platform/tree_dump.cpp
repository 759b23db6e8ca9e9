/*
 * Describes a display tree as JSON and finds nodes in it by name, by text or by what can be seen
 * of them. The walks go depth first with children in drawing order, so the first match is the
 * lowest drawn and the last is the topmost. Nodes that are no longer alive are passed over
 * together with their descendants. Boxes are compared in content units, which is why a group's
 * local clip is converted before use.
 */
#include "platform/tree_dump.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Float noise of transforms (0.30000001) would make dumps hard to compare.
double rounded(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

// Boxes that merely touch share nothing: 0 to 10 and 10 to 20 give x0 = x1 = 10, hence no box. A
// returned box therefore has a positive width and height.
std::optional<Box> intersect(const Box& a, const Box& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.right(), b.right());
  const float y1 = std::min(a.bottom(), b.bottom());
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Box{x0, y0, x1 - x0, y1 - y0};
}

// Under a negative scale the corners swap sides, so the smaller one becomes the origin: corners at
// x 30 and 10 give x 10, width 20.
Box to_content(const Node& node, const Box& local) {
  const Point a = node.local_to_content({local.x, local.y});
  const Point b = node.local_to_content({local.right(), local.bottom()});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// A hidden group ends the walk for everything inside it. `found` is overwritten by each later
// match and left alone when there is none.
void find_text(const Node& node, const std::string& text, const Text*& found) {
  if (!node.alive() || !node.visible) return;
  if (node.type_name() == "text") {
    const auto& t = static_cast<const Text&>(node);
    if (t.text == text && t.effective_alpha() > 0) found = &t;  // later in drawing order wins
  }
  if (const auto* group = dynamic_cast<const Group*>(&node)) {
    for (const auto& child : group->children()) find_text(*child, text, found);
  }
}

}  // namespace

nlohmann::json dump_tree(const Node& node, const Tree_Annotator& annotate) {
  nlohmann::json out = nlohmann::json::object();
  out["type"] = std::string(node.type_name());
  if (!node.name.empty()) out["name"] = node.name;
  if (node.type_name() == "text") out["text"] = static_cast<const Text&>(node).text;
  const Box b = node.content_bounds();
  out["bounds"] = {{"x", rounded(b.x)}, {"y", rounded(b.y)}, {"w", rounded(b.w)}, {"h", rounded(b.h)}};
  out["alpha"] = rounded(node.effective_alpha());
  out["visible"] = node.effectively_visible();
  if (const auto* group = dynamic_cast<const Group*>(&node)) {
    nlohmann::json children = nlohmann::json::array();
    for (const auto& child : group->children()) {
      if (child->alive()) children.push_back(dump_tree(*child, annotate));
    }
    out["children"] = std::move(children);
  }
  // The children are complete by now, each already annotated by its own call.
  if (annotate) annotate(node, out);
  return out;
}

// Visibility is not checked, so a hidden node can be found; with duplicate names the first in
// drawing order wins.
const Node* find_named(const Node& root, const std::string& name) {
  if (!root.alive()) return nullptr;
  if (root.name == name) return &root;
  if (const auto* group = dynamic_cast<const Group*>(&root)) {
    for (const auto& child : group->children()) {
      if (const Node* found = find_named(*child, name)) return found;
    }
  }
  return nullptr;
}

const Node* find_widget(const Node& root, Widget_Directory* widgets, const std::string& name) {
  if (widgets != nullptr) {
    if (const Node* node = widgets->widget_root(name)) return node;
  }
  return find_named(root, name);
}

const Text* find_topmost_text(const Node& root, const std::string& text) {
  const Text* found = nullptr;
  find_text(root, text, found);
  return found;
}

// Cuts the box step by step: bounds 0 to 100 on a screen of 0 to 50 leave 0 to 50, and a clip of
// 20 to 60 then leaves 20 to 50.
std::optional<Box> visible_part(const Node& node, const Box& screen) {
  if (!node.alive() || !node.effectively_visible() || node.effective_alpha() <= 0) return std::nullopt;
  std::optional<Box> part = intersect(node.content_bounds(), screen);
  // Starts at the node itself, so a group's own clip counts too, and stops as soon as nothing is
  // left.
  for (const Node* n = &node; n && part; n = n->parent()) {
    const auto* g = dynamic_cast<const Group*>(n);
    if (g && g->clip) part = intersect(*part, to_content(*g, *g->clip));
  }
  return part;
}

}  // namespace platform
