// Faults of the surroundings: a missing image, font file or contact page, a documents folder
// that can be neither read nor written, a read-only one and a full disk. Each leaves the app
// running with a clear console line, and a settings file saved before stays as it was.
//
// The folder faults need a file system of their own (a small tmpfs, mounted read-only or
// filled up); they are skipped when this process may not mount one. The mounts are made in a
// mount namespace of this process's own, so that they end with it, even when a test crashes
// before unmounting, and the machine's own mounts never see them.
#include <stdlib.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Start_Up.hpp"
#include "platform/driver.hpp"
#include "platform/host/app_session.hpp"
#include "platform/testing/ui_harness.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Read_All(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Has_Line(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += "  " + l + "\n";
  return all;
}

// Set before main, while the process has one thread (unshare of the mount namespace needs
// that): whether this process has a private mount namespace to mount in.
bool Private_Mounts = [] {
  if (geteuid() != 0) return false;
  if (unshare(CLONE_NEWNS) != 0) return false;
  // Nothing mounted here propagates back to the machine's namespace.
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

// Whether the parent process (ctest, a shell) sees a mount at `path`.
bool Parent_Sees_Mount(const fs::path& path) {
  std::ifstream mounts("/proc/" + std::to_string(getppid()) + "/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    fields >> id >> parent >> device >> root >> point;
    if (point == path.string()) return true;
  }
  return false;
}

class Faults_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ampacity-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Work = pattern;
    Documents = Work / "documents";
    fs::create_directories(Documents);
  }
  void TearDown() override {
    if (Mounted) umount2(Documents.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(Work, ec);
  }

  // A copy of the build tree's resources without the given files (relative paths).
  std::string Resources_Without(const std::vector<std::string>& missing) {
    const fs::path copy = Work / "resources";
    fs::copy(AMPACITY_BUILD_RESOURCE_DIR, copy, fs::copy_options::recursive);
    for (const auto& m : missing) EXPECT_TRUE(fs::remove(copy / m)) << m;
    return copy.string();
  }

  std::unique_ptr<platform::Ui_Harness> Start(const std::string& resources = "") {
    platform::Harness_Options o;
    o.documents_dir = Documents.string();
    o.resources_dir = resources;
    auto ui = std::make_unique<platform::Ui_Harness>(Build_App, o);
    EXPECT_TRUE(ui->ok()) << ui->error();
    return ui;
  }

  // A small file system of its own on the documents folder; false (and the test skipped by
  // the caller) when mounting is not allowed.
  bool Mount_Tmpfs(const std::string& options) {
    if (!Private_Mounts) return false;
    if (mount("tmpfs", Documents.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    Mounted = true;
    EXPECT_FALSE(Parent_Sees_Mount(Documents)) << "the mount is in the machine's own namespace";
    return true;
  }

  // The first start on the documents folder, quit at once: it writes the first-use settings
  // (terms not accepted).
  std::string First_Start() {
    Start()->advance(300);
    return Read_All(Documents / "User_Settings.json");
  }

  // Accepts the terms (which saves) and walks into the calculator and back: the app goes on.
  static void Accept_And_Use(platform::Ui_Harness& ui) {
    ASSERT_TRUE(ui.settle());
    ASSERT_TRUE(ui.tap_widget("Button_Accept"));
    ASSERT_TRUE(ui.settle());
    ASSERT_TRUE(ui.tap_text("Conductor Ampacity"));
    ASSERT_TRUE(ui.settle());
    EXPECT_EQ(ui.state()["current_scene"], "Scripts.Conductor_Ampacity");
    EXPECT_TRUE(ui.key("back"));
    ASSERT_TRUE(ui.settle());
    EXPECT_EQ(ui.state()["current_scene"], "Scripts.Main_Menu");
  }

  fs::path Work, Documents;
  bool Mounted = false;
};

TEST_F(Faults_Test, MissingLogoImageIsReportedAndTheAppGoesOn) {
  const auto resources = Resources_Without(
      {"Images/Main_Logo_English.png", "Images/Main_Logo_English@2x.png", "Images/Main_Logo_English@4x.png"});
  auto ui = Start(resources);
  ui->advance(300);
  ASSERT_TRUE(ui->screenshot((Work / "menu.png").string()));  // drawing loads the images
  const auto& lines = ui->console().lines();
  EXPECT_TRUE(Has_Line(lines, "Image not found: " + resources + "/Images/Main_Logo_English.png")) << Joined(lines);
  Accept_And_Use(*ui);
}

TEST_F(Faults_Test, MissingFontFileIsReportedAndTextIsStillDrawn) {
  const auto resources = Resources_Without({"Fonts/DINAlternate-Bold.ttf"});
  auto ui = Start(resources);
  ui->advance(300);
  ASSERT_TRUE(ui->screenshot((Work / "menu.png").string()));
  const auto& lines = ui->console().lines();
  EXPECT_TRUE(Has_Line(lines, "Font file missing: " + resources + "/Fonts/DINAlternate-Bold.ttf")) << Joined(lines);
  // The theme font's Debian original draws the texts instead.
  EXPECT_TRUE(ui->widget("Button_Accept")["props"].value("caption", "") == "Accept");
  Accept_And_Use(*ui);
}

TEST_F(Faults_Test, MissingContactPageIsReportedAndTheWindowsStillClose) {
  const auto resources = Resources_Without({"Contact_Forms/Contact_Form_English.html"});
  // The desktop's services (not the recording ones): they look for the page before showing it.
  std::ostringstream console;
  platform::Session_Options o;
  o.headless = true;
  o.recording = false;
  o.resources_dir = resources;
  o.documents_dir = Documents.string();
  o.ui_language = "en";
  o.platform_name = "Linux";
  o.console_stream = &console;
  std::string error;
  auto session = platform::App_Session::create(o, Build_App, &error);
  ASSERT_TRUE(session) << error;
  platform::Driver driver(*session);
  auto cmd = [&](const json& c) { return driver.handle(c); };
  cmd({{"cmd", "advance"}, {"ms", 300}});
  ASSERT_TRUE(cmd({{"cmd", "tap"}, {"name", "Button_Accept"}})["ok"]);
  cmd({{"cmd", "advance"}, {"ms", 1000}});
  ASSERT_TRUE(cmd({{"cmd", "tap"}, {"text", "Contact Us"}})["ok"]);
  cmd({{"cmd", "advance"}, {"ms", 1000}});
  ASSERT_TRUE(cmd({{"cmd", "tap"}, {"name", "Button_Contact_Form"}})["ok"]);
  cmd({{"cmd", "advance"}, {"ms", 1000}});
  EXPECT_NE(console.str().find("Web view: no resource file Contact_Forms/Contact_Form_English.html"), std::string::npos)
      << console.str();
  // The back key closes the form, then the contact window; the menu works on.
  EXPECT_TRUE(cmd({{"cmd", "key"}, {"name", "back"}})["handled"]);
  EXPECT_TRUE(cmd({{"cmd", "key"}, {"name", "back"}})["handled"]);
  cmd({{"cmd", "advance"}, {"ms", 500}});
  EXPECT_FALSE(cmd({{"cmd", "widget"}, {"name", "Contact_Window"}})["ok"]);
  EXPECT_EQ(cmd({{"cmd", "state"}})["flags"]["Common_Window_Active"], false);
  EXPECT_FALSE(session->exit_requested());
}

TEST_F(Faults_Test, FolderThatCanBeNeitherReadNorWrittenRunsOnDefaults) {
  if (!Mount_Tmpfs("size=64k,mode=0555") || mount(nullptr, Documents.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here (needs root and a private mount namespace)";
  }
  auto ui = Start();
  const auto& lines = ui->console().lines();
  EXPECT_TRUE(Has_Line(lines, "*** SAVE ME: File Creation Failed! Please Try Again.")) << Joined(lines);
  EXPECT_EQ(ui->state()["settings"]["TC_Accepted"], false);
  Accept_And_Use(*ui);  // the terms window is there, and the app runs on in memory
  EXPECT_EQ(ui->state()["settings"]["TC_Accepted"], true);
}

TEST_F(Faults_Test, ReadOnlyFolderKeepsTheSettingsSavedBefore) {
  if (!Mount_Tmpfs("size=64k")) GTEST_SKIP() << "no tmpfs can be mounted here (needs root and a private mount namespace)";
  const std::string before = First_Start();
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(mount(nullptr, Documents.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  auto ui = Start();
  Accept_And_Use(*ui);  // accepting saves, which fails
  const auto& lines = ui->console().lines();
  EXPECT_TRUE(Has_Line(lines, "*** SAVE ME: File Creation Failed! Please Try Again.")) << Joined(lines);
  EXPECT_EQ(Read_All(Documents / "User_Settings.json"), before);
}

TEST_F(Faults_Test, FullDiskKeepsTheSettingsSavedBefore) {
  if (!Mount_Tmpfs("size=64k")) GTEST_SKIP() << "no tmpfs can be mounted here (needs root and a private mount namespace)";
  const std::string before = First_Start();
  ASSERT_FALSE(before.empty());
  {
    // Fill the file system to the last byte.
    std::ofstream filler(Documents / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
  }
  {
    std::ofstream filler(Documents / "filler2", std::ios::binary);
    while (filler.put('x')) filler.flush();
  }
  auto ui = Start();
  Accept_And_Use(*ui);  // accepting saves, which finds no room
  const auto& lines = ui->console().lines();
  EXPECT_TRUE(Has_Line(lines, "*** SAVE ME: File Creation Failed! Please Try Again.")) << Joined(lines);
  EXPECT_EQ(Read_All(Documents / "User_Settings.json"), before);
  EXPECT_FALSE(fs::exists(Documents / ".User_Settings.json.tmp"));
}

}  // namespace
