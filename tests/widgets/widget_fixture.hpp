// A stage with fake text metrics, a capturing console and a toolkit with the app's theme
// loaded, plus touches as a finger makes them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Torvane_Theme.hpp"
#include "platform/recording_services.hpp"
#include "platform/stage.hpp"
#include "platform/text_layout.hpp"
#include "platform/tree_dump.hpp"
#include "support/fake_text_metrics.hpp"
#include "support/touches.hpp"
#include "widgets/widgets.hpp"

namespace widgets_test {

// Gives each test a fresh stage, console and toolkit with the theme registered and loaded, and a
// finger that sends touches into the stage. The option builders fill in a name, the theme and a
// caption, which a test then adjusts before it calls create. Tests tap a widget by asking
// centre_of for its point on the stage and read refusals back through console_mentions.
class Widget_Test : public ::testing::Test {
 protected:
  explicit Widget_Test(int device_w = 320, int device_h = 480)
      : stage(platform::Content_Geometry::letterbox(device_w, device_h), metrics),
        toolkit(std::make_unique<widgets::Toolkit>(stage, console)) {
    // The record has to be registered before load_theme can find it by name.
    Register_Torvane_Theme(*toolkit);
    toolkit->load_theme("Torvane_Theme", "Torvane_Theme/");
    // Drops what the loading wrote, so a test sees only lines of its own making.
    console.clear();
  }
  // The toolkit goes while the stage and the console it was built on still exist.
  ~Widget_Test() override { toolkit.reset(); }

  bool touch(platform::Touch_Phase phase, platform::Point p) { return finger.touch(phase, p); }
  bool press(platform::Point p) { return finger.press(p); }
  bool move(platform::Point p) { return finger.move(p); }
  bool release(platform::Point p) { return finger.release(p); }
  void tap(platform::Point p) { finger.tap(p); }
  // The centre of a widget's root group, in content units.
  platform::Point centre_of(const std::string& name) {
    widgets::Widget* w = toolkit->find(name);
    EXPECT_NE(w, nullptr) << name;
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value,
    // so null is handled here.
    if (w == nullptr) return {};
    const platform::Box f = w->frame();
    // The frame is in the coordinates of the parent group, so the conversion starts from the
    // parent and not from the widget's own group.
    return w->group().parent()->local_to_content({f.x + f.w / 2, f.y + f.h / 2});
  }
  bool console_mentions(const std::string& text) const {
    const auto& lines = console.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  widgets::Button_Options button(const std::string& name, platform::Group* parent = nullptr) {
    widgets::Button_Options o;
    o.name = name;
    o.theme = "Torvane_Theme";
    if (parent != nullptr) o.parent = *parent;
    // The caption equals the name, so a button's text can be found in the scene by its name.
    o.caption = name;
    return o;
  }
  // Tests compute points from this place and size.
  widgets::Window_Options window(const std::string& name, bool modal = false) {
    widgets::Window_Options o;
    o.name = name;
    o.theme = "Torvane_Theme";
    o.x = 20;
    o.y = 40;
    o.width = 280;
    o.height = 300;
    o.caption = name;
    o.modal = modal;
    return o;
  }

  // Members are built in this order: the stage needs the metrics, the toolkit needs the stage and
  // the console, and the finger needs the stage.
  test_support::Fake_Text_Metrics metrics;
  platform::Capturing_Console console;
  platform::Stage stage;
  std::unique_ptr<widgets::Toolkit> toolkit;
  test_support::Finger finger{stage};
};

}  // namespace widgets_test
