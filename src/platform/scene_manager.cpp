#include "platform/scene_manager.hpp"

#include <algorithm>

namespace platform {

struct Scene_Manager::Live {
  std::string name;
  std::unique_ptr<Scene> scene;
  Group* view = nullptr;
};

namespace {
// Puts a view at rest: in place, opaque, shown.
void reset_view(Group& view) {
  view.position = {0, 0};
  view.x_scale = 1;
  view.y_scale = 1;
  view.alpha = 1;
  view.visible = true;
}

Tween alpha_to(float alpha, double time_ms, double delay_ms = 0) {
  Tween t;
  t.alpha = alpha;
  t.time_ms = time_ms;
  t.delay_ms = delay_ms;
  return t;
}

Tween x_to(float x, double time_ms) {
  Tween t;
  t.x = x;
  t.time_ms = time_ms;
  return t;
}
}  // namespace

Scene_Manager::Scene_Manager(Stage& stage) : stage_(stage), token_(std::make_shared<char>(0)) {
  layer_ = &stage_.root().add<Group>();
  layer_->name = "scenes";
}

Scene_Manager::~Scene_Manager() {
  remove_all();
  stage_.clock().cancel(finish_timer_);
  stage_.clock().cancel(cleanup_timer_);
}

void Scene_Manager::register_scene(const std::string& name, Factory factory) {
  factories_[name] = std::move(factory);
}

Scene_Manager::Live* Scene_Manager::find(const std::string& name) const {
  for (const auto& live : live_) {
    if (live->name == name) return live.get();
  }
  return nullptr;
}

bool Scene_Manager::go_to(const std::string& name, Scene_Effect effect, double time_ms) {
  if (changing()) {
    if (name == incoming_) return true;
    // A new change begins from the end of the running one.
    finish_change();
  }
  if (name == current_ && find(name)) return true;

  Live* incoming = find(name);
  if (!incoming) {
    auto factory = factories_.find(name);
    if (factory == factories_.end() || !factory->second) return false;
    auto live = std::make_unique<Live>();
    live->name = name;
    live->scene = factory->second();
    if (!live->scene) return false;
    live->view = &layer_->add<Group>();
    live->view->name = name;
    incoming = live.get();
    live_.push_back(std::move(live));
    incoming->scene->create(*incoming->view);
    // create may itself have gone elsewhere or removed the scene.
    if (!find(name) || changing()) return true;
  } else {
    incoming->view->to_front();
  }
  reset_view(*incoming->view);

  Live* outgoing = current_.empty() ? nullptr : find(current_);
  incoming_ = name;
  if (effect == Scene_Effect::none || time_ms <= 0) {
    finish_change();
    return true;
  }

  // While the change runs, neither scene takes touches: a tap on either would act on a
  // screen that is leaving or not yet there. Touches held in the scenes end here.
  layer_->takes_touches = false;
  stage_.cancel_touches(*layer_);

  const float width = stage_.visible().w;
  Transitions& transitions = stage_.transitions();
  switch (effect) {
    case Scene_Effect::fade:
      if (outgoing) {
        // The old scene fades out over the first half, then the new one fades in.
        incoming->view->alpha = 0;
        transitions.to(*outgoing->view, alpha_to(0, time_ms / 2));
        transitions.to(*incoming->view, alpha_to(1, time_ms / 2, time_ms / 2));
      } else {
        incoming->view->alpha = 0;
        transitions.to(*incoming->view, alpha_to(1, time_ms));
      }
      break;
    case Scene_Effect::slide_left:
    case Scene_Effect::slide_right: {
      const float direction = effect == Scene_Effect::slide_left ? -1.0f : 1.0f;
      incoming->view->position.x = -direction * width;
      transitions.to(*incoming->view, x_to(0, time_ms));
      if (outgoing) transitions.to(*outgoing->view, x_to(direction * width, time_ms));
      break;
    }
    case Scene_Effect::none:
      break;
  }
  std::weak_ptr<void> owner = token_;
  finish_timer_ = stage_.clock().after(time_ms, [this] { finish_change(); }, owner);
  return true;
}

void Scene_Manager::finish_change() {
  if (incoming_.empty()) return;
  stage_.clock().cancel(finish_timer_);
  finish_timer_ = 0;
  const std::string name = incoming_;
  const std::string old_name = current_;
  incoming_.clear();
  layer_->takes_touches = true;
  if (Live* old = old_name.empty() || old_name == name ? nullptr : find(old_name)) {
    stage_.transitions().cancel_all(*old->view);
    reset_view(*old->view);
    old->view->visible = false;
  }
  Live* now = find(name);
  if (!now) return;
  stage_.transitions().cancel_all(*now->view);
  reset_view(*now->view);
  current_ = name;
  now->scene->show();
}

bool Scene_Manager::exists(const std::string& name) const { return find(name) != nullptr; }

void Scene_Manager::remove(const std::string& name) {
  auto it = std::find_if(live_.begin(), live_.end(), [&](const auto& live) { return live->name == name; });
  if (it == live_.end()) return;
  std::unique_ptr<Live> live = std::move(*it);
  live_.erase(it);
  if (name == incoming_) {
    // The change in progress loses its goal; the old scene stays where it is.
    stage_.clock().cancel(finish_timer_);
    finish_timer_ = 0;
    incoming_.clear();
    layer_->takes_touches = true;
    if (Live* old = find(current_)) {
      stage_.transitions().cancel_all(*old->view);
      reset_view(*old->view);
    }
  }
  if (name == current_) current_.clear();
  live->scene->destroy();
  live->view->remove_self();
  // The scene object may be running the call that removed it; it is deleted on the next step.
  dead_.push_back(std::move(live->scene));
  if (!cleanup_timer_) {
    std::weak_ptr<void> owner = token_;
    cleanup_timer_ = stage_.clock().after(0, [this] {
      cleanup_timer_ = 0;
      dead_.clear();
    }, owner);
  }
}

void Scene_Manager::remove_hidden() {
  std::vector<std::string> hidden;
  for (const auto& live : live_) {
    if (live->name != current_ && live->name != incoming_) hidden.push_back(live->name);
  }
  for (const auto& name : hidden) remove(name);
}

void Scene_Manager::remove_all() {
  while (!live_.empty()) remove(live_.back()->name);
  dead_.clear();
}

std::string Scene_Manager::current() const { return changing() ? incoming_ : current_; }

std::vector<std::string> Scene_Manager::scene_names() const {
  std::vector<std::string> names;
  for (const auto& live : live_) names.push_back(live->name);
  return names;
}

bool Scene_Manager::changing() const { return !incoming_.empty(); }

}  // namespace platform
