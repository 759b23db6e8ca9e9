/*
 * Adds one group to the stage root and fills it with the gallery page picked at construction. The
 * toolkit that builds the page also serves as the directory through which the host finds the
 * widgets.
 */
#include "Gallery_App.hpp"

#include "Torvane_Theme.hpp"
#include "widgets/toolkit.hpp"

namespace {

class Gallery_App : public platform::Hosted_App {
 public:
  Gallery_App(platform::App_Context& context, widgets::Gallery_Page page) : toolkit_(context.stage, context.console) {
    // Registration comes first, before load_theme and build_gallery refer to a theme by name.
    Register_Torvane_Theme(toolkit_);
    toolkit_.load_theme("Torvane_Theme", "Torvane_Theme/");
    auto& group = context.stage.root().add<platform::Group>();
    group.name = "Gallery";
    widgets::build_gallery(toolkit_, group, "Torvane_Theme", page);
  }

  platform::Widget_Directory* widgets() override { return &toolkit_; }

 private:
  widgets::Toolkit toolkit_;
};

}  // namespace

std::unique_ptr<platform::Hosted_App> Build_Gallery_App(platform::App_Context& context, widgets::Gallery_Page page) {
  return std::make_unique<Gallery_App>(context, page);
}
