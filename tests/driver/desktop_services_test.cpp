/*
 * Checks the desktop native services without opening a window, a browser or a store page. The
 * functions that judge web addresses, package names and locales are tested with inputs and their
 * expected answers. Desktop_Native_Services is then built on a capturing console and a fake window
 * system, first with options that override the device answers, then with none. Refusals show up as
 * console lines, and the fake's count of wake starts shows that no watching began.
 */
#include "platform/desktop/desktop_services.hpp"

#include <gtest/gtest.h>

#include "platform/recording_services.hpp"

namespace {

using platform::desktop::is_android_package;
using platform::desktop::is_web_address;
using platform::desktop::language_of_locale;

// A window system with no window: a locale and a name to answer, and a count of what was asked.
class Fake_Window_System : public platform::desktop::Window_System {
 public:
  // Empty until a test sets it, which stands for a system without a preferred locale.
  std::string locale;
  std::string name = "Linux";
  int back_keys = 0;
  int wake_starts = 0;
  Window find_window(std::uint32_t) override { return {}; }
  void post_back_key(std::uint32_t) override { ++back_keys; }
  // Answers true, so a caller would go on as if waking had begun; the count is what gives it away.
  bool start_waking(int) override {
    ++wake_starts;
    return true;
  }
  void stop_waking() override {}
  std::int64_t now_ms() override { return 0; }
  std::string preferred_locale() override { return locale; }
  std::string platform_name() override { return name; }
};

TEST(Desktop_Services, OnlyWebAddressesGoToTheBrowser) {
  const struct {
    const char* url;
    bool web;
  } cases[] = {
      {"https://www.torvane.example", true},
      {"http://example.org/a?b=c&d=e", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-https://x.example", false},  // would read as an option of xdg-open
      {"https://x.example/a b", false},
      {"https://x.example/\n--help", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_web_address(c.url), c.web) << c.url;
}

TEST(Desktop_Services, AndroidPackageNames) {
  EXPECT_TRUE(is_android_package("com.torvane.conductorampacity"));
  EXPECT_TRUE(is_android_package("a.b_2"));
  // A name needs at least two parts joined by dots, none of them empty or starting with a digit.
  // Characters such as & and / are refused, since they would have a meaning of their own inside a
  // store address.
  for (const char* bad : {"", "com", ".com.x", "com..x", "com.x.", "com.1x", "com.x&id=y", "com.x/y"}) {
    EXPECT_FALSE(is_android_package(bad)) << bad;
  }
}

TEST(Desktop_Services, LanguageOfLocale) {
  EXPECT_EQ(language_of_locale("es"), "es");
  EXPECT_EQ(language_of_locale("es_MX"), "es");
  // The part before '_' or '-' is kept and put in lower case, so "EN-us" gives "en". An empty
  // locale stays empty here; falling back to English is left to the service.
  EXPECT_EQ(language_of_locale("EN-us"), "en");
  EXPECT_EQ(language_of_locale(""), "");
}

TEST(Desktop_Services, RefusedRequestsSayWhyAndStartNothing) {
  platform::Capturing_Console console;
  Fake_Window_System windows;
  platform::desktop::Desktop_Services_Options options;
  options.ui_language = "es";
  options.platform_name = "Android";
  options.simulator = false;
  // This folder doesn't exist, so even the well-formed page name below finds no file.
  options.resources_dir = "/nonexistent-resources";
  platform::desktop::Desktop_Native_Services native(console, windows, options);
  native.open_url("file:///etc/passwd");
  native.store_popup("1", "not a package", {"google"});
  native.show_web_view("../../etc/passwd", {0, 0, 10, 10});
  native.show_web_view("Contact_Forms/Missing.html", {0, 0, 10, 10});
  // One line for each of the four refused requests. A different count stops the test before the
  // lines are indexed.
  ASSERT_EQ(console.lines().size(), 4u);
  EXPECT_EQ(console.lines()[0], "Not opened, not a web address: file:///etc/passwd");
  EXPECT_EQ(console.lines()[1], "Store page not opened, not a package name: not a package");
  EXPECT_EQ(console.lines()[2], "Web view: no resource file ../../etc/passwd");
  EXPECT_EQ(native.ui_language(), "es");
  EXPECT_EQ(native.platform_name(), "Android");
  EXPECT_FALSE(native.is_simulator());
  // The request returns normally and is only remembered; ending the program is up to whoever asks
  // exit_requested.
  native.request_exit();
  EXPECT_TRUE(native.exit_requested());
  // Nothing was started, so nothing is watched.
  EXPECT_EQ(windows.wake_starts, 0);
  EXPECT_FALSE(native.waking());
}

// Without options the device answers come from the window system: the language part of the
// first preferred locale, English when it has none, and the system's own name.
TEST(Desktop_Services, DeviceAnswersComeFromTheWindowSystem) {
  // "_x" has nothing before its underscore, so it falls back to "en" just as the empty locale
  // does.
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {{"es_MX", "es"}, {"ES", "es"}, {"de-AT", "de"}, {"", "en"}, {"_x", "en"}};
  for (const auto& c : cases) {
    platform::Capturing_Console console;
    Fake_Window_System windows;
    windows.locale = c.locale;
    windows.name = "FreeBSD";
    platform::desktop::Desktop_Native_Services native(console, windows, {});
    EXPECT_EQ(native.ui_language(), c.language) << c.locale;
    EXPECT_EQ(native.platform_name(), "FreeBSD");
  }
}

}  // namespace
