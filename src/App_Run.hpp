// The executable's run: options, mode selection (window, headless screenshot, driver) and the
// session that hosts the app.
#pragma once

#include "platform/app_identity.hpp"
#include "platform/host/app_session.hpp"

// Parses the command line, builds the app with `build` in the selected mode and runs it, as
// the app `identity` (its preference and share folders, window title, web view helper).
// Returns the process exit code: 0 done, 1 the app could not start or write its screenshot,
// 2 bad options (a one-line reason and the usage on stderr).
int Run_Mode(int argc, char** argv, const platform::App_Identity& identity, const platform::App_Builder& build);
