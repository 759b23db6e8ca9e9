// A small stand-in app: two scenes with a few shapes, a text and button-like rectangles, so that
// the window, the headless screenshot and the driver have something to run.
#pragma once

#include <memory>

#include "platform/testing/app_session.hpp"

std::unique_ptr<platform::Hosted_App> Build_Demo_App(platform::App_Context& context);
