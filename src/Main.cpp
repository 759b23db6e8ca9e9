// Conductor Ampacity on the desktop: options, then the app in a window, headless or under the
// automation driver. "--demo" (anywhere on the line) runs the shell's small demo scenes
// instead of the app, for checking the shell on its own; "--gallery" shows the widget
// gallery (every widget kind and every icon), "--gallery-dialogs" its page of lists and
// dialogs.
#include <string>
#include <vector>

#include "App_Run.hpp"
#include "Demo_App.hpp"
#include "Gallery_App.hpp"
#include "Start_Up.hpp"

int main(int argc, char** argv) {
  std::vector<char*> args;
  platform::App_Builder build = Build_App;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = i > 0 ? argv[i] : "";
    if (arg == "--demo") {
      build = Build_Demo_App;
      continue;
    }
    if (arg == "--gallery" || arg == "--gallery-dialogs") {
      const auto page = arg == "--gallery" ? widgets::Gallery_Page::widgets_and_icons
                                           : widgets::Gallery_Page::lists_and_dialogs;
      build = [page](platform::App_Context& context) { return Build_Gallery_App(context, page); };
      continue;
    }
    args.push_back(argv[i]);
  }
  args.push_back(nullptr);
  return Run_Mode(static_cast<int>(args.size()) - 1, args.data(), Ampacity_Identity(), build);
}
