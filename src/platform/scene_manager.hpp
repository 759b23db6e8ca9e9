// Scenes and the changes between them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/stage.hpp"

namespace platform {

class Scene_Manager;

// A scene answers create (build its view), show (it has fully come on screen) and destroy.
// Its view is a group it owns; destroying the scene removes the view with all it holds.
class Scene {
 public:
  virtual ~Scene() = default;
  virtual void create(Group& view) = 0;
  virtual void show() {}
  virtual void destroy() {}
};

enum class Scene_Effect { none, fade, slide_left, slide_right };

// Effects of a change over `time_ms` (linear):
// - fade: the old scene fades out over the first half, then the new one fades in over the
//   second half; with no old scene the new one fades in over the whole time.
// - slide_left: the new scene comes in from the right while the old one moves out to the left,
//   both over the visible width; slide_right the other way round.
// - none (or a time of 0): the new scene is shown at once, within go_to.
// At the end the old scene's view is hidden (and put back at rest), then the new scene's show
// runs. Views lie in the scenes layer; the scene gone to is on top. While an effect runs the
// scenes layer takes no touches (what lies above it, windows and the keypad, still does), and
// touches held in it when the effect begins are cancelled.
class Scene_Manager {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;

  // Scenes live in a layer group that the manager adds to the stage's root at construction,
  // so that everything added to the root later lies above every scene. The manager must be
  // destroyed before the stage; its destructor destroys the remaining scenes, newest first.
  explicit Scene_Manager(Stage& stage);
  ~Scene_Manager();
  Scene_Manager(const Scene_Manager&) = delete;
  Scene_Manager& operator=(const Scene_Manager&) = delete;

  // Registers a scene under its name ("Scripts.Main_Menu").
  void register_scene(const std::string& name, Factory factory);

  // Goes to a scene: creates it if it does not exist (create runs at once), runs the effect
  // over `time_ms`, then hides the old scene and calls show on the new one. During the change
  // both scenes exist. Going to the current scene (or to the one coming in) does nothing; a
  // go_to during a change first completes the running change. Returns false, doing nothing,
  // when no scene of that name is registered.
  bool go_to(const std::string& name, Scene_Effect effect = Scene_Effect::none, double time_ms = 0);

  bool exists(const std::string& name) const;
  // Destroys a scene (destroy runs, then its view goes). Removing the scene coming in cancels
  // the change; removing the one going out lets the change go on without it.
  void remove(const std::string& name);
  // Destroys every scene that is not the current one and not part of a running change.
  void remove_hidden();
  // Destroys every scene, newest first, and ends a running change (for shutting down while
  // the services the scenes use still exist).
  void remove_all();

  // The scene last gone to (the one coming in during a change); "" before the first.
  std::string current() const;
  std::vector<std::string> scene_names() const;  // scenes that exist, oldest first
  bool changing() const;
  // The group holding the scenes' views.
  Group& layer() { return *layer_; }

 private:
  struct Live;
  Live* find(const std::string& name) const;
  void finish_change();

  Stage& stage_;
  Group* layer_ = nullptr;
  std::shared_ptr<char> token_;  // the manager's life, held weakly by its timers
  std::map<std::string, Factory> factories_;
  std::vector<std::unique_ptr<Live>> live_;
  std::vector<std::unique_ptr<Scene>> dead_;  // removed scenes, deleted on the next step
  std::string current_;
  std::string incoming_;
  Timer_Id finish_timer_ = 0;
  Timer_Id cleanup_timer_ = 0;
};

}  // namespace platform
