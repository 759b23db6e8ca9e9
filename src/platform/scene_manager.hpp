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

class Scene_Manager {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;

  // Scenes live in a layer group that the manager adds to the stage's root at construction,
  // so that everything added to the root later lies above every scene.
  explicit Scene_Manager(Stage& stage);
  ~Scene_Manager();

  // Registers a scene under its name ("Scripts.Main_Menu").
  void register_scene(const std::string& name, Factory factory);

  // Goes to a scene: creates it if it does not exist (create runs at once), runs the effect
  // over `time_ms`, then hides the old scene and calls show on the new one. During the change
  // both scenes exist. Going to the current scene does nothing.
  void go_to(const std::string& name, Scene_Effect effect = Scene_Effect::none, double time_ms = 0);

  bool exists(const std::string& name) const;
  // Destroys a scene (destroy runs, then its view goes).
  void remove(const std::string& name);
  // Destroys every scene that is not the current one and not part of a running change.
  void remove_hidden();

  std::string current() const;
  std::vector<std::string> scene_names() const;  // scenes that exist, oldest first
  bool changing() const;

 private:
  struct Live;
  Stage& stage_;
  Group* layer_ = nullptr;
  std::map<std::string, Factory> factories_;
  std::vector<std::unique_ptr<Live>> live_;
  std::string current_;
  std::string incoming_;
};

}  // namespace platform
