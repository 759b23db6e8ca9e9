// The widget gallery as a hosted app: the toolkit with the app's theme and one gallery page.
#pragma once

#include <memory>

#include "platform/host/app_session.hpp"
#include "widgets/gallery.hpp"

std::unique_ptr<platform::Hosted_App> Build_Gallery_App(platform::App_Context& context, widgets::Gallery_Page page);
