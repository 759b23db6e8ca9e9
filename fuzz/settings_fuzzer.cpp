// Any file content as User_Settings.json: Save_Me::Load_File and the settings reading at
// start must neither crash nor leave an unusable file. After the reading the file always
// loads as a valid record: the one read when it was valid (and then the file is untouched),
// else the first-use defaults. Whatever loads also survives the file layout unchanged.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/Save_Me.hpp"
#include "Scripts/User_Settings.hpp"

namespace {

struct Quiet_Console : Save_Me_Log {
  void line(const std::string&) override {}
};

// A folder for the whole run, removed at exit (kept on the heap so that it outlives the
// exit handlers).
const std::filesystem::path& Folder() {
  static const std::filesystem::path* folder = [] {
    // Saves flush to disk; in memory (/dev/shm) that costs nothing.
    std::error_code ec;
    const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "ampacity-fuzz-settings-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    auto* made = new std::filesystem::path(pattern);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(), ignored);
    });
    return made;
  }();
  return *folder;
}

std::string Read_All(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "settings fuzzer: %s\n", what);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Quiet_Console console;
  Save_Me store(Folder(), console);
  const auto path = store.File_Path("User_Settings");
  const std::string content(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }

  const std::optional<nlohmann::json> loaded = store.Load_File("User_Settings");
  if (loaded) {
    // Whatever decodes is written back by the layout as the same value.
    const auto again = nlohmann::json::parse(Record_File_Text(*loaded), nullptr, false);
    Check(!again.is_discarded() && again == *loaded, "the laid-out text of a loaded value decodes differently");
  }
  const bool valid = Is_Valid_Settings(loaded);

  const nlohmann::json record = Read_User_Settings_At_Start(store, "en");
  Check(Is_Valid_Settings(record), "the settings read at start are not a valid record");
  if (valid) {
    Check(record == *loaded, "a valid record was not taken as read");
    Check(Read_All(path) == content, "a valid settings file was rewritten");
  } else {
    Check(record == First_Use_Defaults("en"), "an invalid record was not replaced by the defaults");
    const auto reloaded = store.Load_File("User_Settings");
    Check(reloaded && *reloaded == record, "the defaults on file do not load back");
  }
  return 0;
}
