// Kills a process that saves settings records in a loop at random moments and checks that
// the file left behind always loads as one whole record that was saved.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Save_Loop_Records.hpp"
#include "Scripts/Save_Me.hpp"
#include "Store_Test_Support.hpp"

extern char** environ;

namespace {

using namespace store_test;
using Lines = std::vector<std::string>;

class Interrupted_Save_Test : public Temporary_Folder_Test {};

// Starts the helper with its standard output on a pipe; returns its pid and the read end.
bool Start_Save_Loop(const std::filesystem::path& folder, pid_t* pid, int* progress) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::string program = SAVE_LOOP_HELPER;
  std::string argument = folder.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  const int spawned = posix_spawn(pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    return false;
  }
  *progress = ends[0];
  return true;
}

// Waits for `saves` completed saves of the helper; false when it ended before that.
bool Wait_For_Saves(int progress, int saves) {
  char buffer[16];
  while (saves > 0) {
    ssize_t got = ::read(progress, buffer, std::min<std::size_t>(sizeof buffer, saves));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    saves -= static_cast<int>(got);
  }
  return true;
}

TEST_F(Interrupted_Save_Test, EveryKillLeavesOneWholeSavedRecord) {
  constexpr int Kills = 250;
  const unsigned seed = 20240611;
  std::mt19937 random(seed);
  const nlohmann::json records[] = {save_loop::Record(0), save_loop::Record(1)};

  {
    Save_Me store(folder, console);
    store.Save_File("User_Settings", records[0]);
  }
  const std::filesystem::path leftover = Save_Me(folder, console).Temporary_Path("User_Settings");

  int cut_mid_save = 0;
  int found[2] = {0, 0};
  for (int kill_number = 0; kill_number < Kills; ++kill_number) {
    SCOPED_TRACE("kill " + std::to_string(kill_number) + ", seed " + std::to_string(seed));
    pid_t pid = 0;
    int progress = -1;
    ASSERT_TRUE(Start_Save_Loop(folder, &pid, &progress));
    // Kill after 0 to 3 completed saves, then a random spin of up to about a millisecond, so
    // that the kill falls at every stage of a save: encoding, writing, flushing, renaming.
    const int saves = static_cast<int>(random() % 4);
    const bool saved = Wait_For_Saves(progress, saves);
    const unsigned long spin = random() % (1ul << (random() % 21));
    volatile unsigned long spun = 0;
    while (spun < spin) spun = spun + 1;
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(progress);
    ASSERT_TRUE(saved) << "the helper ended by itself";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    if (std::filesystem::exists(leftover)) ++cut_mid_save;
    console.take();
    Save_Me store(folder, console);
    std::optional<nlohmann::json> loaded = store.Load_File("User_Settings");
    ASSERT_EQ(console.take(), (Lines{lines::Loaded}));
    ASSERT_TRUE(loaded) << "file: " << Read_Text(settings_path());
    for (const char* field :
         {"TC_Accepted", "Toggle_Settings", "Measurement", "Language", "Temperature"})
      ASSERT_TRUE(loaded->contains(field)) << field;
    const bool first = *loaded == records[0];
    ASSERT_TRUE(first || *loaded == records[1]) << loaded->dump();
    ++found[first ? 0 : 1];
    ASSERT_FALSE(std::filesystem::exists(leftover)) << "the load removes the temporary file";
    ASSERT_EQ(Read_Text(settings_path()), Record_File_Text(*loaded));
  }
  std::printf("[ figures  ] %d kills: %d cut a save in progress (temporary file left); "
              "file held record 0 %d times, record 1 %d times\n",
              Kills, cut_mid_save, found[0], found[1]);
}

}  // namespace
