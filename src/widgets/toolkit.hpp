// The widget toolkit: the loaded themes, the registry of widgets by name, creation and
// destruction of widgets.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.hpp"
#include "platform/stage.hpp"
#include "platform/tree_dump.hpp"
#include "widgets/theme.hpp"
#include "widgets/widget.hpp"

namespace widgets {

class Toolkit : public platform::Widget_Directory {
 public:
  Toolkit(platform::Stage& stage, platform::Console& console);
  ~Toolkit() override;
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  platform::Stage& stage() const { return stage_; }
  platform::Console& console() const { return console_; }

  // Makes a theme record known under its name; load_theme reads it from here.
  void add_theme_record(Theme record);
  // Loads the record of that name with its images in `folder` (relative to the resource
  // folder, ending in "/"): cuts the widget and icon sheets into numbered rectangles and
  // keeps the theme under its name. Refused, with a console line, for an unknown record or a
  // theme already loaded under that name.
  bool load_theme(const std::string& name, const std::string& folder);
  // A loaded theme, or nullptr.
  const Theme* theme(const std::string& name) const;

  // Creates a widget of type W (W::Options are its options). Refused with a console line,
  // giving nullptr, when the name is empty or already in use, the theme is not loaded, or the
  // parent window does not exist.
  template <class W>
  W* create(typename W::Options options) {
    std::optional<Creation> creation = prepare(options, W::kind_name);
    if (!creation) return nullptr;
    auto widget = std::make_unique<W>(*creation, std::move(options));
    W* raw = widget.get();
    adopt(std::move(widget));
    return raw;
  }

  // The living widget of that name, or nullptr.
  Widget* find(const std::string& name);
  template <class W>
  W* find_as(const std::string& name) {
    return dynamic_cast<W*>(find(name));
  }
  // The living widget whose root group is `node` or an ancestor of it, or nullptr.
  Widget* widget_of(const platform::Node& node);
  std::vector<std::string> names() const;
  // platform::Widget_Directory, for tree dumps and the driver: the root group of the living
  // widget of that name; when `node` is a living widget's root group, its describe() merged
  // into `out`.
  const platform::Node* widget_root(const std::string& name) override;
  void annotate(const platform::Node& node, nlohmann::json& out) override;

  // Sets the caption of the widget of that name and redraws it; false (with a console line)
  // when there is none.
  bool set_caption(const std::string& name, const std::string& text);
  // Destroys the widget of that name (a window with every widget in it) and frees the names;
  // false when there is none. The widget leaves the screen at once; the object is deleted at
  // the stage's next collection, so this is safe inside the widget's own handlers.
  bool destroy(const std::string& name);
  void destroy(Widget& widget);
  // Destroys every widget.
  void destroy_all();

 private:
  std::optional<Creation> prepare(const Widget_Options& options, std::string_view kind);
  void adopt(std::unique_ptr<Widget> widget);
  void forget_dead();

  platform::Stage& stage_;
  platform::Console& console_;
  std::map<std::string, Theme> records_;
  std::map<std::string, std::unique_ptr<Theme>> themes_;
  std::map<std::string, std::unique_ptr<Widget>> widgets_;
};

}  // namespace widgets
