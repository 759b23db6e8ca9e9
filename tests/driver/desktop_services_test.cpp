#include "platform/desktop/desktop_services.hpp"

#include <gtest/gtest.h>

#include "platform/recording_services.hpp"

namespace {

using platform::sdl::is_android_package;
using platform::sdl::is_web_address;
using platform::sdl::language_of_locale;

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
  for (const char* bad : {"", "com", ".com.x", "com..x", "com.x.", "com.1x", "com.x&id=y", "com.x/y"}) {
    EXPECT_FALSE(is_android_package(bad)) << bad;
  }
}

TEST(Desktop_Services, LanguageOfLocale) {
  EXPECT_EQ(language_of_locale("es"), "es");
  EXPECT_EQ(language_of_locale("es_MX"), "es");
  EXPECT_EQ(language_of_locale("EN-us"), "en");
  EXPECT_EQ(language_of_locale(""), "");
}

TEST(Desktop_Services, RefusedRequestsSayWhyAndStartNothing) {
  platform::Capturing_Console console;
  platform::sdl::Desktop_Services_Options options;
  options.ui_language = "es";
  options.platform_name = "Android";
  options.simulator = false;
  options.resources_dir = "/nonexistent-resources";
  platform::sdl::Desktop_Native_Services native(console, options);
  native.open_url("file:///etc/passwd");
  native.store_popup("1", "not a package", {"google"});
  native.show_web_view("../../etc/passwd", {0, 0, 10, 10});
  native.show_web_view("Contact_Forms/Missing.html", {0, 0, 10, 10});
  ASSERT_EQ(console.lines().size(), 4u);
  EXPECT_EQ(console.lines()[0], "Not opened, not a web address: file:///etc/passwd");
  EXPECT_EQ(console.lines()[1], "Store page not opened, not a package name: not a package");
  EXPECT_EQ(console.lines()[2], "Web view: no resource file ../../etc/passwd");
  EXPECT_EQ(native.ui_language(), "es");
  EXPECT_EQ(native.platform_name(), "Android");
  EXPECT_FALSE(native.is_simulator());
  native.request_exit();
  EXPECT_TRUE(native.exit_requested());
}

}  // namespace
