// The widget gallery with the executable's options: "--dialogs" shows the page of lists and
// dialogs instead of the widgets and icons.
#include <string>
#include <vector>

#include "App_Run.hpp"
#include "Gallery_App.hpp"

int main(int argc, char** argv) {
  std::vector<char*> args;
  auto page = widgets::Gallery_Page::widgets_and_icons;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::string(argv[i]) == "--dialogs") {
      page = widgets::Gallery_Page::lists_and_dialogs;
      continue;
    }
    args.push_back(argv[i]);
  }
  args.push_back(nullptr);
  // The app's folders (the gallery shows the app's resources) under a title of its own.
  const platform::App_Identity identity{
      .maker = "Torvane",
      .name = "Conductor Ampacity",
      .share_folder = "conductor-ampacity",
      .window_title = "Widget Gallery",
      .web_view_helper = "ampacity-webview",
  };
  return Run_Mode(static_cast<int>(args.size()) - 1, args.data(), identity,
                  [page](platform::App_Context& context) { return Build_Gallery_App(context, page); });
}
