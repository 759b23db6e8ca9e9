/*
 * Registers themes and keeps the registry through which widgets are checked, found by name and
 * taken down. A theme record must be added before it is loaded, and loaded before a widget can use
 * it. Creation runs prepare, the widget's constructor and adopt in that order, so a widget cannot
 * be found by name until its constructor has returned. A widget leaves the registry through
 * destroy, which takes its contents along, or through forget_dead once its display group has
 * vanished. Both pass the object to the stage's deletion queue instead of deleting it on the spot.
 */
#include "widgets/toolkit.hpp"

#include <algorithm>
#include <unordered_map>

#include "widgets/sprites.hpp"
#include "widgets/window.hpp"

namespace widgets {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A node counts as inside itself, so destroy leaves the widget itself out before asking.
bool is_inside(const platform::Node* node, const platform::Node* ancestor) {
  for (const platform::Node* n = node; n != nullptr; n = n->parent()) {
    if (n == ancestor) return true;
  }
  return false;
}

}  // namespace

Toolkit::Toolkit(platform::Stage& stage, platform::Console& console) : stage_(stage), console_(console) {}

Toolkit::~Toolkit() {
  destroy_all();
  // The widgets let go of wait in the stage's deletion queue and refer to this toolkit.
  stage_.collect_garbage();
}

// A later record of the same name replaces the earlier one; a theme already loaded from it is a
// separate copy and stays as it was.
void Toolkit::add_theme_record(Theme record) {
  const std::string name = record.name;
  records_[name] = std::move(record);
}

bool Toolkit::load_theme(const std::string& name, const std::string& folder) {
  // Widgets hold references to the loaded Theme, so replacing the entry would leave them dangling.
  if (themes_.count(name) != 0) {
    console_.line("*** WIDGETS: theme " + quoted(name) + " is already loaded; the second load is refused");
    return false;
  }
  const auto it = records_.find(name);
  if (it == records_.end()) {
    console_.line("*** WIDGETS: no theme record named " + quoted(name) + "; nothing loaded");
    return false;
  }
  auto theme = std::make_unique<Theme>(it->second);
  theme->folder = folder;
  theme->widget_sheet_file = folder + theme->widgetGraphics;
  theme->icon_sheet_file = folder + theme->iconGraphics;
  theme->mask_file = folder + theme->maskImage;
  // The cutting must come before the loops below, which look rectangles up by number. With the
  // default sizes, 512 / 40 gives 12 pieces per row and 144 in all, and 256 / 32 gives 8 icons per
  // row and 64 in all.
  theme->pieces = cut_sheet(theme->widgetSheetSize, theme->widgetFrameSize);
  theme->icons = cut_sheet(theme->iconSheetSize, theme->iconFrameSize);
  // The pieces the widgets and screens can draw: only these of the two sheets are kept.
  std::vector<platform::Box> pieces, icons;
  for (const int frame : widget_frames(*theme)) {
    // Numbers without a rectangle on the sheet are left out.
    if (const auto rect = theme->piece(frame)) pieces.push_back(*rect);
  }
  for (const int icon : theme->shown_icons) {
    if (const auto rect = theme->icon(icon)) icons.push_back(*rect);
  }
  stage_.image_pieces().declare(theme->widget_sheet_file, pieces);
  stage_.image_pieces().declare(theme->icon_sheet_file, icons);
  themes_[name] = std::move(theme);
  return true;
}

const Theme* Toolkit::theme(const std::string& name) const {
  const auto it = themes_.find(name);
  return it == themes_.end() ? nullptr : it->second.get();
}

// Dead widgets are dropped first, so a name whose display group has gone can be taken again at
// once.
std::optional<Creation> Toolkit::prepare(const Widget_Options& options, std::string_view kind) {
  forget_dead();
  const std::string what(kind);
  if (options.name.empty()) {
    console_.line("*** WIDGETS: a " + what + " needs a name; it was not created");
    return std::nullopt;
  }
  if (widgets_.count(options.name) != 0) {
    console_.line("*** WIDGETS: the widget name " + quoted(options.name) + " is already in use; the " + what +
                  " was not created");
    return std::nullopt;
  }
  // The local variable hides the member function of the same name, hence this->.
  const Theme* theme = this->theme(options.theme);
  if (theme == nullptr) {
    console_.line("*** WIDGETS: theme " + quoted(options.theme) + " is not loaded; the " + what + " " +
                  quoted(options.name) + " was not created");
    return std::nullopt;
  }
  const auto& geometry = stage_.geometry();
  const platform::Box content{0, 0, geometry.content_width, geometry.content_height};
  // A window name takes precedence when the parent holds a group as well.
  if (!options.parent.window.empty()) {
    // Also nullptr when the name belongs to a widget that is not a window.
    Window* window = find_as<Window>(options.parent.window);
    if (window == nullptr) {
      console_.line("*** WIDGETS: no window named " + quoted(options.parent.window) + " to hold the " + what + " " +
                    quoted(options.name) + "; it was not created");
      return std::nullopt;
    }
    return Creation{*this, *theme, window->body(), window->body_area(), window};
  }
  platform::Group& group = options.parent.group != nullptr ? *options.parent.group : stage_.root();
  // A widget in a group inside a window belongs to that window too.
  Window* window = dynamic_cast<Window*>(widget_of(group));
  return Creation{*this, *theme, group, content, window};
}

void Toolkit::adopt(std::unique_ptr<Widget> widget) {
  const std::string name = widget->name();
  widgets_[name] = std::move(widget);
}

void Toolkit::forget_dead() {
  // A widget whose display group went with its parent (a removed scene view or dialog group)
  // is gone: its name is free again.
  for (auto it = widgets_.begin(); it != widgets_.end();) {
    if (it->second->group_.expired()) {
      it->second->life_.reset();
      // Deferred because this can run from a lookup made inside one of the widget's own handlers.
      stage_.deletions().defer(std::move(it->second));
      it = widgets_.erase(it);
    } else {
      ++it;
    }
  }
}

Widget* Toolkit::find(const std::string& name) {
  forget_dead();
  const auto it = widgets_.find(name);
  return it == widgets_.end() ? nullptr : it->second.get();
}

Widget* Toolkit::widget_of(const platform::Node& node) {
  forget_dead();
  std::unordered_map<const platform::Node*, Widget*> by_group;
  for (const auto& [name, widget] : widgets_) by_group[widget->group_.get()] = widget.get();
  // Climbing from the node outwards makes the innermost widget win: a node within a button in a
  // window gives the button.
  for (const platform::Node* n = &node; n != nullptr; n = n->parent()) {
    const auto it = by_group.find(n);
    if (it != by_group.end()) return it->second;
  }
  return nullptr;
}

std::vector<std::string> Toolkit::names() const {
  std::vector<std::string> out;
  for (const auto& [name, widget] : widgets_) {
    // A const method cannot purge the registry, so widgets whose group has gone are skipped here.
    if (!widget->group_.expired()) out.push_back(name);
  }
  return out;
}

void Toolkit::annotate(const platform::Node& node, nlohmann::json& out) {
  const auto it = widgets_.find(node.name);
  // Other nodes may bear a widget's name, so the node must be the widget's root group itself.
  if (it == widgets_.end() || it->second->group_.get() != &node) return;
  out.update(it->second->describe());
}

const platform::Node* Toolkit::widget_root(const std::string& name) {
  const Widget* widget = find(name);
  return widget != nullptr ? &widget->group() : nullptr;
}

bool Toolkit::set_caption(const std::string& name, const std::string& text) {
  Widget* widget = find(name);
  if (widget == nullptr) {
    console_.line("*** WIDGETS: no widget named " + quoted(name) + " to set the caption of");
    return false;
  }
  widget->set_caption(text);
  return true;
}

bool Toolkit::destroy(const std::string& name) {
  Widget* widget = find(name);
  if (widget == nullptr) return false;
  destroy(*widget);
  return true;
}

void Toolkit::destroy(Widget& widget) {
  // Life is reset before anything else is torn down, so a nested call for the same widget, say
  // from removing(), ends here.
  if (widget.destroyed()) return;
  const auto it = widgets_.find(widget.name());
  if (it == widgets_.end() || it->second.get() != &widget) return;
  widget.life_.reset();  // from here on the widget counts as destroyed
  // First every widget inside this one (a window's buttons, lists, texts).
  std::vector<std::string> inside;
  if (const platform::Group* group = widget.group_.get()) {
    for (const auto& [name, other] : widgets_) {
      if (other.get() == &widget || other->destroyed()) continue;
      const platform::Group* other_group = other->group_.get();
      // Names are gathered first because destroying a child erases from the map being walked.
      if (other_group != nullptr && is_inside(other_group, group)) inside.push_back(name);
    }
  }
  for (const std::string& name : inside) {
    // Looked up afresh, as an earlier round may have taken this one along: if "area" holds "list",
    // destroying "area" removes both, and "list" is no longer found.
    const auto child = widgets_.find(name);
    if (child != widgets_.end()) destroy(*child->second);
  }
  // Runs after the contents are gone but while the widget's own group is still in place.
  widget.removing();
  if (platform::Group* group = widget.group_.get()) group->remove_self();
  const auto self = widgets_.find(widget.name());
  if (self != widgets_.end() && self->second.get() == &widget) {
    // The widget object may be running one of its own handlers: it is deleted once the
    // current event or frame step has finished.
    stage_.deletions().defer(std::move(self->second));
    widgets_.erase(self);
  }
}

// Starts again from the first entry each round, since destroying a window erases its contents'
// entries too and would invalidate a running iterator.
void Toolkit::destroy_all() {
  while (!widgets_.empty()) destroy(*widgets_.begin()->second);
}

}  // namespace widgets
