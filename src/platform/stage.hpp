// The stage: the root of the display tree on a content geometry, the frame clock with its
// transitions, and the delivery of touches and keys.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/deletion_queue.hpp"
#include "platform/display.hpp"
#include "platform/image_pieces.hpp"
#include "platform/text_layout.hpp"
#include "platform/time.hpp"
#include "platform/transition.hpp"
#include "platform/weak_ref.hpp"

namespace platform {

enum class Key_Phase { down, up };

struct Key_Event {
  std::string name;  // "back" for the device's back key; letters by their letter ("b")
  Key_Phase phase = Key_Phase::down;
};

// Returns true when it handled the key.
using Key_Listener = std::function<bool(const Key_Event&)>;
using Listener_Id = std::uint64_t;

class Stage {
 public:
  Stage(Content_Geometry geometry, Text_Metrics& metrics);
  ~Stage();

  const Content_Geometry& geometry() const { return geometry_; }
  // The visible area in content units (origin x, y ≤ 0).
  const Box& visible() const { return geometry_.visible; }

  Group& root() { return *root_; }
  const Group& root() const { return *root_; }
  Text_Metrics& metrics() { return metrics_; }
  Frame_Clock& clock() { return clock_; }
  Transitions& transitions() { return transitions_; }
  // The pieces of image files that the app's widgets can draw (their sprite sheets' pieces),
  // for the renderer that draws this stage.
  Image_Pieces& image_pieces() { return image_pieces_; }
  const Image_Pieces& image_pieces() const { return image_pieces_; }

  // Delivers a touch: to the node that has the focus of this finger, else to the topmost
  // visible node under the point whose handler takes it (children last to first, inside
  // clips); a handler that returns false lets the touch reach what lies below. Alpha does
  // not matter for hitting, visibility does. When the node holding the focus is removed, the
  // rest of that touch goes to nobody. Returns whether a node took it. Removed nodes are
  // destroyed afterwards.
  bool dispatch_touch(const Touch_Event& event);
  // Gives the rest of the current touch of `finger` to `node`, wherever the finger moves;
  // nullptr releases it. The focus ends by itself with the touch's end.
  void set_focus(Node* node, int finger = 0);
  // Ends the touches that nodes inside `subtree` hold: each gets a cancelled event and loses
  // the focus, so the rest of that touch goes to nobody.
  void cancel_touches(const Node& subtree);

  Listener_Id add_key_listener(Key_Listener listener);
  void remove_key_listener(Listener_Id id);
  // Offers the key to the listeners, the newest first, until one handles it.
  bool dispatch_key(const Key_Event& event);

  // Advances time by `ms` in frame steps of at most 1/60 s; each step fires due timers, then
  // steps transitions, then runs frame listeners.
  void advance(double ms);
  // True while a transition, timer or frame listener wants frames.
  bool animating() const;
  // True while a transition or frame listener needs every frame; pending timers alone only
  // need the frame step that reaches their due time (clock().next_due_ms()).
  bool wants_every_frame() const;

  Listener_Id add_frame_listener(std::function<void(double now_ms)> fn);
  void remove_frame_listener(Listener_Id id);

  // Deletes what was let go of since the last call: removed nodes, destroyed widgets, removed
  // scenes (called after every event and frame step, outside any handler).
  void collect_garbage();
  // Takes a removed node to delete at the next collection; its descendants count as removed.
  void bury(std::unique_ptr<Node> node);
  // The one queue of objects whose deletion waits for the next collection: whatever may be
  // running one of its own handlers when it is let go of goes here.
  Deletion_Queue& deletions() { return deletions_; }

  // The topmost visible node under `p` that has a touch handler (for drivers and tests).
  Node* hit(Point p);

 private:
  Content_Geometry geometry_;
  Text_Metrics& metrics_;
  std::unique_ptr<Group> root_;
  Frame_Clock clock_;
  Transitions transitions_;
  Image_Pieces image_pieces_;
  Deletion_Queue deletions_;
  struct Focus {
    int finger;
    Weak_Ref<Node> node;
  };
  std::vector<Focus> focus_;
  std::vector<std::pair<Listener_Id, Key_Listener>> key_listeners_;
  std::vector<std::pair<Listener_Id, std::function<void(double)>>> frame_listeners_;
  Listener_Id next_listener_ = 1;
  int depth_ = 0;  // nesting of dispatch and advance; garbage is collected at depth 0 only
};

}  // namespace platform
