/*
 * Routes touches, keys and time to a tree of nodes, and delays the deletion of removed nodes. A
 * touch goes to the node that holds its finger's focus, or else to the nodes under the point,
 * topmost first, until one handler takes it. Handlers may change the tree, the focus and the
 * listeners while they run, so the loops here work on copies and check again before calling.
 * depth_ counts nested calls, and buried nodes wait in graveyard_ until the outermost one frees
 * them.
 */
#include "platform/stage.hpp"

#include <algorithm>

namespace platform {

namespace {

// Undoes position and scale around the anchor: with position 100, scale 2 and anchor 0, a parent x
// of 150 becomes 0 + 50 / 2 = 25. Neither scale may be 0, which collect_hits rules out first.
Point from_parent(const Node& n, Point p) {
  return {n.anchor.x + (p.x - n.position.x) / n.x_scale, n.anchor.y + (p.y - n.position.y) / n.y_scale};
}

// Appends the nodes under `parent_point` that have a touch handler, topmost first.
void collect_hits(Node& n, Point parent_point, std::vector<Node*>& out) {
  if (!n.visible || n.x_scale == 0 || n.y_scale == 0) return;
  const Point p = from_parent(n, parent_point);
  if (auto* g = dynamic_cast<Group*>(&n)) {
    // Shuts out the whole subtree, the group's own handler included.
    if (!g->takes_touches) return;
    if (g->clip && !g->clip->contains(p)) return;
    const auto& children = g->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) collect_hits(**it, p, out);
    // Added after the children, so a group is offered a touch only when none of them took it.
    if (g->on_touch && g->local_bounds().contains(p)) out.push_back(g);
    return;
  }
  if (n.on_touch && n.local_bounds().contains(p)) out.push_back(&n);
}

bool ends_touch(Touch_Phase phase) { return phase == Touch_Phase::ended || phase == Touch_Phase::cancelled; }

}  // namespace

Stage::Stage(Content_Geometry geometry, Text_Metrics& metrics)
    : geometry_(geometry), metrics_(metrics), root_(std::make_unique<Group>()) {
  root_->stage_ = this;
  root_->name = "root";
}

Stage::~Stage() {
  collect_garbage();
  focus_.clear();
}

Node* Stage::hit(Point p) {
  std::vector<Node*> hits;
  collect_hits(*root_, p, hits);
  return hits.empty() ? nullptr : hits.front();
}

bool Stage::dispatch_touch(const Touch_Event& event) {
  ++depth_;
  bool taken = false;
  auto focus_of = [this](int finger) {
    return std::find_if(focus_.begin(), focus_.end(), [finger](const Focus& f) { return f.finger == finger; });
  };
  if (event.phase == Touch_Phase::began) {
    // A new touch of this finger: any focus left from an earlier one is stale.
    if (auto it = focus_of(event.finger); it != focus_.end()) focus_.erase(it);
  }
  if (auto it = focus_of(event.finger); it != focus_.end()) {
    // The rest of the touch belongs to the focus holder; once it is gone, to nobody.
    Node* node = it->node;
    if (!it->life.expired() && node->alive()) {
      // Counts as taken whatever the handler returns, and even without a handler.
      taken = true;
      if (node->on_touch) {
        // A copy, since the handler may replace or clear on_touch while it runs.
        Touch_Handler handler = node->on_touch;
        handler(*node, event);
      }
    }
  } else {
    std::vector<Node*> hits;
    collect_hits(*root_, event.position, hits);
    std::vector<std::weak_ptr<void>> lives;
    lives.reserve(hits.size());
    for (Node* n : hits) lives.push_back(n->life());
    for (std::size_t i = 0; i < hits.size(); ++i) {
      // The weak pointer is asked first: once it has expired, hits[i] may no longer be
      // dereferenced.
      if (lives[i].expired() || !hits[i]->alive() || !hits[i]->on_touch) continue;
      Touch_Handler handler = hits[i]->on_touch;
      if (handler(*hits[i], event)) {
        taken = true;
        break;
      }
    }
  }
  if (ends_touch(event.phase)) {
    if (auto it = focus_of(event.finger); it != focus_.end()) focus_.erase(it);
  }
  if (--depth_ == 0) collect_garbage();
  return taken;
}

void Stage::set_focus(Node* node, int finger) {
  // Keeps at most one focus per finger; a null node only releases it.
  focus_.erase(std::remove_if(focus_.begin(), focus_.end(), [finger](const Focus& f) { return f.finger == finger; }),
               focus_.end());
  if (node != nullptr) focus_.push_back({finger, node->life(), node});
}

void Stage::cancel_touches(const Node& subtree) {
  const auto inside = [&subtree](const Node* n) {
    for (; n != nullptr; n = n->parent()) {
      if (n == &subtree) return true;
    }
    return false;
  };
  ++depth_;
  std::vector<Focus> ended;
  for (auto it = focus_.begin(); it != focus_.end();) {
    if (!it->life.expired() && it->node->alive() && inside(it->node)) {
      // Taken out before any handler runs, so a handler can call set_focus without disturbing this
      // loop.
      ended.push_back(*it);
      it = focus_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Focus& f : ended) {
    if (f.life.expired() || !f.node->alive() || !f.node->on_touch) continue;
    Touch_Event event;
    event.phase = Touch_Phase::cancelled;
    event.finger = f.finger;
    Touch_Handler handler = f.node->on_touch;
    handler(*f.node, event);
  }
  if (--depth_ == 0) collect_garbage();
}

Listener_Id Stage::add_key_listener(Key_Listener listener) {
  const Listener_Id id = next_listener_++;
  key_listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Stage::remove_key_listener(Listener_Id id) {
  key_listeners_.erase(std::remove_if(key_listeners_.begin(), key_listeners_.end(),
                                      [id](const auto& entry) { return entry.first == id; }),
                       key_listeners_.end());
}

bool Stage::dispatch_key(const Key_Event& event) {
  ++depth_;
  std::vector<Listener_Id> ids;
  // Newest listener first. Ids are kept rather than iterators, because a listener may add or
  // remove others; one added now misses this event.
  for (auto it = key_listeners_.rbegin(); it != key_listeners_.rend(); ++it) ids.push_back(it->first);
  bool handled = false;
  for (Listener_Id id : ids) {
    auto it = std::find_if(key_listeners_.begin(), key_listeners_.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (it == key_listeners_.end()) continue;  // removed by an earlier listener
    Key_Listener listener = it->second;
    if (listener && listener(event)) {
      handled = true;
      break;
    }
  }
  if (--depth_ == 0) collect_garbage();
  return handled;
}

void Stage::advance(double ms) {
  ++depth_;
  double remaining = ms;
  while (remaining > 1e-9) {
    // Long spans are cut into frames: 2.5 times frame_ms gives two full steps and a half one. The
    // clock moves first, so transitions and listeners get the time at the step's end.
    const double step = std::min(frame_ms, remaining);
    remaining -= step;
    clock_.step(step);
    transitions_.step(clock_.now_ms());
    std::vector<Listener_Id> ids;
    for (const auto& entry : frame_listeners_) ids.push_back(entry.first);
    for (Listener_Id id : ids) {
      auto it = std::find_if(frame_listeners_.begin(), frame_listeners_.end(),
                             [id](const auto& entry) { return entry.first == id; });
      if (it == frame_listeners_.end()) continue;
      auto fn = it->second;
      if (fn) fn(clock_.now_ms());
    }
    // Frees between steps, but only in the outermost call; when this runs inside a handler, the
    // callers further up may still be using a removed node.
    if (depth_ == 1) collect_garbage();
  }
  --depth_;
}

bool Stage::animating() const {
  return transitions_.active() || clock_.has_pending() || !frame_listeners_.empty();
}

bool Stage::wants_every_frame() const { return transitions_.active() || !frame_listeners_.empty(); }

Listener_Id Stage::add_frame_listener(std::function<void(double now_ms)> fn) {
  const Listener_Id id = next_listener_++;
  frame_listeners_.emplace_back(id, std::move(fn));
  return id;
}

void Stage::remove_frame_listener(Listener_Id id) {
  frame_listeners_.erase(std::remove_if(frame_listeners_.begin(), frame_listeners_.end(),
                                        [id](const auto& entry) { return entry.first == id; }),
                         frame_listeners_.end());
}

void Stage::collect_garbage() {
  // Destructors may remove further nodes; keep going until nothing is left.
  while (!graveyard_.empty()) {
    // Moved out first, so that nodes buried by a destructor go into graveyard_ and not into the
    // vector being cleared.
    std::vector<std::unique_ptr<Node>> batch = std::move(graveyard_);
    graveyard_.clear();
    batch.clear();
  }
}

void Stage::bury(std::unique_ptr<Node> node) {
  if (!node) return;
  // Only ownership moves here; collect_garbage destroys the node later, so pointers to it held
  // further up the call stack stay usable until then.
  if (node->alive()) node->mark_removed();
  graveyard_.push_back(std::move(node));
}

}  // namespace platform
