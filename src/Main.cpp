// Conductor Ampacity on the desktop: options, then the app in a window, headless or under the
// automation driver. "--demo" (anywhere on the line) runs the shell's small demo scenes
// instead of the app, for checking the shell on its own.
#include <string>
#include <vector>

#include "App_Run.hpp"
#include "Demo_App.hpp"
#include "Start_Up.hpp"

int main(int argc, char** argv) {
  std::vector<char*> args;
  bool demo = false;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::string(argv[i]) == "--demo") {
      demo = true;
      continue;
    }
    args.push_back(argv[i]);
  }
  args.push_back(nullptr);
  return Run_Mode(static_cast<int>(args.size()) - 1, args.data(), demo ? Build_Demo_App : Build_App);
}
