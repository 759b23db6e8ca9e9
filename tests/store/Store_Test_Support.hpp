// Shared pieces of the store tests: a console that keeps its lines, a fresh documents folder
// per test, and small file helpers.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Scripts/Save_Me.hpp"

namespace store_test {

// Keeps lines in the order they arrive. take() moves them out and leaves the list empty, so a test
// that takes after each start compares only what that start printed.
class Captured_Console : public Save_Me_Log {
 public:
  void line(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> take() { return std::exchange(lines, {}); }
  std::vector<std::string> lines;
};

// Binary mode keeps the bytes as they are, so tests can compare whole files exactly. A file that
// cannot be opened reads as an empty string, just like an empty file.
inline std::string Read_Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Write_Text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::vector<std::string> Folder_Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives entries in no fixed order; sorting lets a test compare them with a
  // written list.
  std::sort(names.begin(), names.end());
  return names;
}

// A new, empty folder for each test, removed afterwards.
class Temporary_Folder_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
    // mkdtemp writes the unique letters over the six X's in place, so it needs this modifiable
    // string, and the name is usable only once the call has succeeded.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // If a test took away the owner's rights on the folder, remove_all could not list or delete
    // its entries, so they are added back first. The error code keeps cleanup from throwing.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path settings_path() const { return folder / "User_Settings.json"; }

  std::filesystem::path folder;
  Captured_Console console;
};

// The console lines of Save_Me, for the file User_Settings.json.
namespace lines {
inline const std::string Loaded = "*** SAVE ME: File User_Settings.json has successfully loaded.";
inline const std::string Absent =
    "*** SAVE ME: File User_Settings.json does not exist. Attempting to create file...";
inline const std::string Created =
    "*** SAVE ME: File Creation Successful! Filename: User_Settings.json!";
inline const std::string Saved_Existing =
    "*** SAVE ME: File User_Settings.json has been successfully saved!";
// Differs from Saved_Existing only by the missing word "been", so the two are told apart only by
// comparing the full text.
inline const std::string Saved_Created =
    "*** SAVE ME: File User_Settings.json has successfully saved!";
inline const std::string Failed = "*** SAVE ME: File Creation Failed! Please Try Again.";
inline const std::string Unreadable =
    "*** SAVE ME: File User_Settings.json cannot be read (Permission denied); it is kept as it is.";
inline const std::string Not_Replaced =
    "*** SAVE ME: File User_Settings.json cannot be read (Permission denied); it is kept as it is and not saved.";
inline const std::string Not_Regular =
    "*** SAVE ME: File User_Settings.json is not a regular file; it reads as a damaged file.";
}  // namespace lines

}  // namespace store_test
