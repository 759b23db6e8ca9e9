// The executable itself: usage and bad options, the headless screenshot, and --drive over pipes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

class Executable_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ampacity-exe-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Runs the app with `args` (already quoted for the shell), stdin from `input`, after the
  // shell words `env` (such as "env -u DISPLAY"); returns the exit code and fills out/err.
  int run(const std::string& args, const std::string& input = "", const std::string& env = "") {
    return run_command(env + " '" + AMPACITY_EXECUTABLE + "' --documents '" + (dir / "docs").string() + "' " + args,
                       input);
  }
  int run_command(const std::string& command_line, const std::string& input = "") {
    {
      std::ofstream(dir / "in.txt") << input;
    }
    const std::string command = command_line + " < '" + (dir / "in.txt").string() + "' > '" +
                                (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    out = slurp(dir / "out.txt");
    err = slurp(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
  std::string out, err;
};

TEST_F(Executable_Test, HelpAndBadOptions) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(out.find("Usage:"), std::string::npos);
  // Every option, those that replace the app included.
  for (const char* option : {"--drive", "--screenshot", "--headless", "--device", "--gallery", "--gallery-dialogs",
                             "--demo"}) {
    EXPECT_NE(out.find(std::string("  ") + option + " "), std::string::npos) << option;
  }

  EXPECT_EQ(run("--bogus"), 2);
  EXPECT_EQ(err.rfind("ampacity: unknown option '--bogus'\n", 0), 0u) << err;
  EXPECT_NE(err.find("Usage:"), std::string::npos);
  EXPECT_EQ(run("--screen 12"), 2);
  EXPECT_EQ(run("--resources /nonexistent-resources"), 2);
}

// With no display a window cannot be seen: the app and scripts/run.sh say how to run instead
// and stop with an error, rather than run invisibly until killed. run.sh stops before it
// builds anything; the app before it reads or writes settings.
TEST_F(Executable_Test, AWindowWithoutADisplaySaysHowToRunAndStops) {
  const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  EXPECT_EQ(run("", "", no_display), 1);
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  for (const char* hint : {"--screenshot", "--drive", "xvfb-run"}) EXPECT_NE(err.find(hint), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "docs" / "User_Settings.json"));

  EXPECT_EQ(run_command(no_display + " '" + AMPACITY_SOURCE_DIR + "/scripts/run.sh' --device 9x16"), 2);
  for (const char* hint : {"no display", "--screenshot", "--drive", "xvfb-run"}) {
    EXPECT_NE(err.find(hint), std::string::npos) << err;
  }
  EXPECT_EQ(out, "");

  // Asked for a headless mode, the app runs without a display.
  const fs::path png = dir / "shot.png";
  EXPECT_EQ(run("--screenshot '" + png.string() + "'", "", no_display), 0) << err;
  EXPECT_TRUE(fs::exists(png));
}

// An empty or relative XDG_DATA_HOME put the settings at the filesystem root or under the
// working folder; it is taken only when absolute, else ~/.local/share serves.
TEST_F(Executable_Test, SettingsGoUnderAnAbsoluteDataHomeOnly) {
  struct Case {
    const char* Name;
    std::string Data_Home;  // the variable's value; "unset" leaves it out
    fs::path Expected;      // the documents folder, below the test's folder
  };
  const Case cases[] = {
      // A relative value first: on a fault this stops the test before the empty value is tried.
      {"relative", "data", "home/.local/share/Torvane/Conductor Ampacity"},
      {"dot", ".", "home/.local/share/Torvane/Conductor Ampacity"},
      {"empty", "", "home/.local/share/Torvane/Conductor Ampacity"},
      {"unset", "unset", "home/.local/share/Torvane/Conductor Ampacity"},
      {"absolute", (dir / "xdg").string(), "xdg/Torvane/Conductor Ampacity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(dir / "work");
    fs::remove_all(dir / "home");
    fs::remove_all(dir / "xdg");
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "home");
    const std::string data_home = c.Data_Home == "unset" ? "-u XDG_DATA_HOME" : "XDG_DATA_HOME='" + c.Data_Home + "'";
    const std::string command = "cd '" + (dir / "work").string() + "' && env " + data_home + " HOME='" +
                                (dir / "home").string() + "' '" + AMPACITY_EXECUTABLE +
                                "' --advance 0 --screenshot shot.png > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    ASSERT_TRUE(fs::is_regular_file(dir / c.Expected / "User_Settings.json")) << command;
    std::vector<std::string> in_work;
    for (const auto& entry : fs::directory_iterator(dir / "work")) in_work.push_back(entry.path().filename().string());
    ASSERT_EQ(in_work, std::vector<std::string>{"shot.png"}) << "nothing else in the working folder";
  }
}

TEST_F(Executable_Test, HeadlessScreenshotWritesAPng) {
  const fs::path png = dir / "shot.png";
  ASSERT_EQ(run("--device 3x4 --advance 300 --screenshot '" + png.string() + "'"), 0) << err;
  std::ifstream in(png, std::ios::binary);
  char header[24] = {};
  in.read(header, 24);
  EXPECT_EQ(std::string(header + 1, 3), "PNG");
  // Width and height of the IHDR chunk, big-endian.
  auto be32 = [&](int at) {
    return (static_cast<unsigned char>(header[at]) << 24) | (static_cast<unsigned char>(header[at + 1]) << 16) |
           (static_cast<unsigned char>(header[at + 2]) << 8) | static_cast<unsigned char>(header[at + 3]);
  };
  EXPECT_EQ(be32(16) * 4, be32(20) * 3);
}

TEST_F(Executable_Test, DriveAnswersOneJsonLinePerCommand) {
  const std::string commands =
      "{\"cmd\":\"advance\",\"ms\":250}\n"
      "this is not json\n"
      "{\"cmd\":\"tap\",\"name\":\"Demo_Button\"}\n"
      "{\"cmd\":\"advance\",\"ms\":400}\n"  // the slide to the second scene
      "{\"cmd\":\"state\"}\n"
      "{\"cmd\":\"console\"}\n"
      "{\"cmd\":\"tap\",\"name\":\"Demo_Exit\"}\n"
      "{\"cmd\":\"state\"}\n";
  ASSERT_EQ(run("--demo --drive --platform Android --ui-language es", commands), 0) << err;
  std::istringstream lines(out);
  std::vector<nlohmann::json> answers;
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    answers.push_back(j);
  }
  ASSERT_EQ(answers.size(), 7u) << out;  // the last state comes after the exit
  EXPECT_EQ(answers[0]["ok"], true);
  EXPECT_EQ(answers[1]["ok"], false);
  EXPECT_EQ(answers[2]["ok"], true);
  EXPECT_EQ(answers[3]["ok"], true);
  EXPECT_EQ(answers[4]["current_scene"], "Demo.Second");
  EXPECT_EQ(answers[4]["scenes"], nlohmann::json::array({"Demo.Second"}));  // the first went once shown
  EXPECT_NE(answers[5]["lines"].dump().find("Demo button tapped"), std::string::npos);
  EXPECT_EQ(answers[6]["exited"], true);
  // Console lines went to stderr, not into the answers.
  EXPECT_NE(err.find("Demo button tapped"), std::string::npos);
}

}  // namespace
