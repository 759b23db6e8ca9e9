/*
 * Feeds argument lists straight to Parse_App_Options and checks what comes back: an Error string
 * that is empty on success, and Options holding the mode, screen size and paths. Accepted command
 * lines are checked field by field, refused ones for a reason on one line. The presets are also
 * looked up in Usage_Text, so the help can't drift away from the parser. The tests share no state
 * and can run in any order.
 */
#include "App_Options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(App_Options, ModesAndValues) {
  // An empty list is a valid command line, so these checks pin the defaults.
  auto none = Parse_App_Options({});
  EXPECT_TRUE(none.Error.empty());
  EXPECT_EQ(none.Options.Mode, App_Mode::Window);
  EXPECT_TRUE(none.Options.Simulator);

  auto shot = Parse_App_Options({"--screenshot", "out.png", "--advance", "250", "--device", "9x16"});
  // Stops the test on a refusal, because the checks below dereference Screenshot, which may then
  // be unset.
  ASSERT_TRUE(shot.Error.empty()) << shot.Error;
  EXPECT_EQ(shot.Options.Mode, App_Mode::Headless);
  EXPECT_EQ(*shot.Options.Screenshot, "out.png");
  EXPECT_EQ(shot.Options.Advance_Ms, 250);
  // Compares the ratio in whole numbers: 1080 * 16 and 1920 * 9 are both 17280.
  EXPECT_EQ(shot.Options.Screen_Width * 16, shot.Options.Screen_Height * 9);

  auto drive = Parse_App_Options({"--drive", "--screen", "768x1024", "--ui-language", "es", "--platform", "Android",
                                  "--no-simulator", "--documents", "/tmp/d", "--resources", "/tmp/r"});
  ASSERT_TRUE(drive.Error.empty()) << drive.Error;
  EXPECT_EQ(drive.Options.Mode, App_Mode::Drive);
  EXPECT_EQ(drive.Options.Screen_Width, 768);
  EXPECT_EQ(drive.Options.Screen_Height, 1024);
  EXPECT_EQ(*drive.Options.UI_Language, "es");
  EXPECT_EQ(*drive.Options.Platform_Name, "Android");
  EXPECT_FALSE(drive.Options.Simulator);
  EXPECT_EQ(*drive.Options.Documents_Dir, "/tmp/d");
  EXPECT_EQ(*drive.Options.Resources_Dir, "/tmp/r");
}

// --device gives the screens of docs/: 9x16 is the 1080 x 1920 of README's pictures. The help
// text names each preset with its size.
TEST(App_Options, DevicePresetsHaveTheirShapesAndThePicturesSizes) {
  const struct {
    const char* name;
    int w, h;  // shape
    int width, height;
  } presets[] = {{"2x3", 2, 3, 640, 960}, {"9x16", 9, 16, 1080, 1920}, {"3x4", 3, 4, 1536, 2048}};
  const std::string usage = Usage_Text("ampacity");
  for (const auto& p : presets) {
    auto r = Parse_App_Options({"--device", p.name});
    ASSERT_TRUE(r.Error.empty()) << p.name;
    EXPECT_EQ(r.Options.Screen_Width * p.h, r.Options.Screen_Height * p.w) << p.name;
    EXPECT_EQ(r.Options.Screen_Width, p.width) << p.name;
    EXPECT_EQ(r.Options.Screen_Height, p.height) << p.name;
    // The exact wording the help must hold, such as "2x3 (640x960)".
    const std::string listed =
        std::string(p.name) + " (" + std::to_string(p.width) + "x" + std::to_string(p.height) + ")";
    EXPECT_NE(usage.find(listed), std::string::npos) << listed;
  }
}

TEST(App_Options, BadCommandLinesAreRefusedWithAReason) {
  // Sizes must be two positive numbers within a limit with nothing after them. Options that take a
  // value need one, and an empty language or device name counts as wrong. The pairs --screen with
  // --device and --drive with --screenshot exclude each other, though each is valid alone.
  const Args bad[] = {
      {"--frobnicate"},
      {"--screen"},
      {"--screen", "640"},
      {"--screen", "0x480"},
      {"--screen", "640x-1"},
      {"--screen", "99999x480"},
      {"--screen", "640x480junk"},
      {"--screen", "640x"},
      {"--screen", "x960"},
      {"--screen", "640x960x"},
      {"--screen", "-5x100"},
      {"--screen", "ninexsixteen"},
      {"--device", "16x9"},
      {"--device", "9:16"},
      {"--device", ""},
      {"--screen", "640x960", "--device", "2x3"},
      {"--advance", "-5"},
      {"--advance", "ten"},
      {"--documents"},
      {"--ui-language", ""},
      {"--drive", "--screenshot", "x.png"},
  };
  for (const auto& args : bad) {
    auto r = Parse_App_Options(args);
    EXPECT_FALSE(r.Error.empty()) << args.front();
    EXPECT_EQ(r.Error.find('\n'), std::string::npos) << r.Error;
  }
}

}  // namespace
