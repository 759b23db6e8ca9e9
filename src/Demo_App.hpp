// A small stand-in app: two scenes with a few shapes, a text and button-like rectangles, so that
// the shell's modes (window, headless screenshot, driver) can be checked apart from the real
// app. It serves `ampacity --demo` and the driver's tests (tests/driver) only.
#pragma once

#include <memory>

#include "platform/host/app_session.hpp"

std::unique_ptr<platform::Hosted_App> Build_Demo_App(platform::App_Context& context);
