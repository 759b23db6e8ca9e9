/*
 * Implements the node tree's ownership, coordinate conversion and measuring. Each conversion walks
 * the parent links and applies one translate-and-scale step per node, the root's included; alpha
 * and visibility are gathered over the same walk. Removal first ends the life tokens of a whole
 * subtree, then detaches it from its parent and hands it to the stage, if there is one. Bounds are
 * computed afresh on every call, from the leaves up, and a text may ask the stage for font
 * metrics.
 */
#include "platform/display.hpp"

#include <algorithm>
#include <cmath>

#include "platform/stage.hpp"
#include "platform/text_layout.hpp"

namespace platform {

namespace {

// The parent-space point of a local point of `n`.
Point to_parent(const Node& n, Point p) {
  // With position 100, anchor 10 and scale 2, local x 15 lands at 100 + (15 - 10) * 2 = 110.
  return {n.position.x + (p.x - n.anchor.x) * n.x_scale, n.position.y + (p.y - n.anchor.y) * n.y_scale};
}

Point from_parent(const Node& n, Point p) {
  const float sx = n.x_scale != 0 ? n.x_scale : 1e-6f;
  const float sy = n.y_scale != 0 ? n.y_scale : 1e-6f;
  return {n.anchor.x + (p.x - n.position.x) / sx, n.anchor.y + (p.y - n.position.y) / sy};
}

// A negative scale swaps the corners, so they are sorted here to keep width and height from going
// negative.
Box box_of(Point a, Point b) {
  const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Node::Node() : life_(std::make_shared<char>(0)) {}
Node::~Node() = default;

Stage* Node::stage() const {
  const Node* n = this;
  while (n->parent_ != nullptr) n = n->parent_;
  if (const auto* g = dynamic_cast<const Group*>(n)) return g->stage_;
  return nullptr;
}

bool Node::alive() const { return life_ != nullptr; }

void Node::mark_removed() {
  life_.reset();
  if (auto* g = dynamic_cast<Group*>(this)) {
    for (auto& child : g->children_) child->mark_removed();
  }
}

void Node::remove_self() {
  if (!alive()) return;
  // Looked up before release() clears parent_, after which the walk could no longer reach the
  // stage's root.
  Stage* owner_stage = stage();
  mark_removed();
  if (parent_ == nullptr) return;  // a root or a detached node: its owner destroys it
  // Without a stage, `owned` destroys this node on return, so no member may be touched after this
  // point.
  std::unique_ptr<Node> owned = parent_->release(*this);
  if (owner_stage != nullptr) {
    owner_stage->bury(std::move(owned));
  }
  // Off the stage no handler of this node can be running, so it goes at once.
}

void Node::to_front() {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  // Moves one child and keeps the order of the others: A, B, C with A to the front becomes B, C,
  // A.
  if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
}

Point Node::local_to_content(Point local) const {
  for (const Node* n = this; n != nullptr; n = n->parent_) local = to_parent(*n, local);
  return local;
}

Point Node::content_to_local(Point content) const {
  // The inverse has to undo the outermost transform first, so the chain is gathered upwards and
  // applied from the root down.
  std::vector<const Node*> chain;
  for (const Node* n = this; n != nullptr; n = n->parent_) chain.push_back(n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) content = from_parent(**it, content);
  return content;
}

Box Node::content_bounds() const {
  const Box b = local_bounds();
  // Two opposite corners are enough because nodes only shift and scale, never rotate.
  return box_of(local_to_content({b.x, b.y}), local_to_content({b.right(), b.bottom()}));
}

float Node::effective_alpha() const {
  float a = 1;
  for (const Node* n = this; n != nullptr; n = n->parent_) a *= n->alpha;
  return a;
}

bool Node::effectively_visible() const {
  for (const Node* n = this; n != nullptr; n = n->parent_) {
    if (!n->visible) return false;
  }
  return true;
}

Box Group::local_bounds() const {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const auto& child : children_) {
    if (!child->visible) continue;
    const Box cb = child->local_bounds();
    const Box b = box_of(to_parent(*child, {cb.x, cb.y}), to_parent(*child, {cb.right(), cb.bottom()}));
    // The first visible child sets the box; starting from zeros would wrongly stretch it to the
    // origin. Without visible children the box is empty at (0, 0).
    if (!any) {
      x0 = b.x, y0 = b.y, x1 = b.right(), y1 = b.bottom();
      any = true;
    } else {
      x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
      x1 = std::max(x1, b.right()), y1 = std::max(y1, b.bottom());
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Node& Group::adopt(std::unique_ptr<Node> child) {
  Node& ref = *child;
  child->parent_ = this;
  children_.push_back(std::move(child));
  return ref;
}

std::unique_ptr<Node> Group::release(Node& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the child.
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

Box Text::local_bounds() const {
  if (width > 0 && height > 0) return {0, 0, width, height};
  Stage* s = stage();
  if (s == nullptr) {
    // Not on a stage: no metrics to measure with; a rough box of the font size.
    const float w = width > 0 ? width : static_cast<float>(text.size()) * style.size * 0.55f;
    // Ten bytes of text at size 16 with no width, padding or line height set give 88 by 19.2.
    return {0, 0, w, padding_top + (line_height > 0 ? line_height : style.size * 1.2f)};
  }
  Text_Metrics& m = s->metrics();
  const auto lines = layout_text(m, *this);
  const float lh = line_height > 0 ? line_height : m.line_height(style.font, style.size);
  float w = width;
  if (w <= 0) {
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    w = padding_left + widest + padding_right;
  }
  // Counts at least one line, so a layout without lines still has height.
  const float h = padding_top + lh * static_cast<float>(std::max<std::size_t>(lines.size(), 1));
  return {0, 0, w, h};
}

}  // namespace platform
