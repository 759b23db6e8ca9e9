#include "Gallery_App.hpp"

#include "Torvane_Theme.hpp"
#include "widgets/toolkit.hpp"

namespace {

class Gallery_App : public platform::Hosted_App {
 public:
  Gallery_App(platform::App_Context& context, widgets::Gallery_Page page) : toolkit_(context.stage, context.console) {
    Register_Torvane_Theme(toolkit_);
    toolkit_.load_theme("Torvane_Theme", "Torvane_Theme/");
    auto& group = context.stage.root().add<platform::Group>();
    group.name = "Gallery";
    widgets::build_gallery(toolkit_, group, "Torvane_Theme", page);
  }

  const platform::Node* find_widget(const platform::Stage& stage, const std::string& name) override {
    if (widgets::Widget* w = toolkit_.find(name)) return &w->group();
    return platform::Hosted_App::find_widget(stage, name);
  }
  void annotate(const platform::Node& node, nlohmann::json& out) override { toolkit_.annotate(node, out); }

 private:
  widgets::Toolkit toolkit_;
};

}  // namespace

std::unique_ptr<platform::Hosted_App> Build_Gallery_App(platform::App_Context& context, widgets::Gallery_Page page) {
  return std::make_unique<Gallery_App>(context, page);
}
