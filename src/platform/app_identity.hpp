// Who the app is, in the terms the platform layer needs: the app's start-up fills it in and
// hands it to the host, which gives each part to the backend and the services that use it.
#pragma once

#include <string>

namespace platform {

struct App_Identity {
  // The user's preference folder for the app's documents: <user data>/<maker>/<name>/.
  std::string maker;
  std::string name;
  // The installed resources: <prefix>/share/<share_folder>.
  std::string share_folder;
  std::string window_title;
  // The desktop web view helper program, a file next to the app's executable.
  std::string web_view_helper;
};

}  // namespace platform
