// The app's start-up sequence, run once when the session builds the app.
#pragma once

#include <memory>
#include <string>

#include "App.hpp"
#include "platform/app_identity.hpp"
#include "platform/host/app_session.hpp"

// Who the app is to the platform: the preference folder "Torvane/Conductor Ampacity", the
// installed share folder "conductor-ampacity", the window title and the web view helper
// "ampacity-webview".
const platform::App_Identity& Ampacity_Identity();

// The analytics key for a system name: the Android key for "Android", the other key else.
const char* Analytics_Key_For(const std::string& platform_name);

// Builds the app on a session and runs the start-up sequence in its order: the white backdrop
// over the visible area beneath every scene, the status bar hidden, the services loaded
// (analytics client, scene manager, Save_Me, widget toolkit, Functions, Keyboard), the
// analytics client started with the key of the system, the theme "Torvane_Theme" loaded from
// "Torvane_Theme/", and a 250 ms fade into "Scripts.Main_Menu". This is the session's
// App_Builder.
std::unique_ptr<platform::Hosted_App> Build_App(platform::App_Context& context);
