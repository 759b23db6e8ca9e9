// The settings file as the running app meets it when it is not what the app wrote: nested
// deeper than any record, a FIFO in its place, left stale by a save that did not happen, a
// language number past every integer. Each run goes through the app headless, by touches.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Menu_Fixture.hpp"
#include "Scripts/User_Settings.hpp"
#include "widgets/list.hpp"

namespace {

constexpr int Regional_Row = 4;
constexpr const char* Settings_List = "Regional_Settings_List_Widget";

class Settings_File_Faults_Test : public Menu_Fixture {
 protected:
  bool Console_Has(const std::string& text) {
    for (const std::string& line : UI().console().lines()) {
      if (line == text) return true;
    }
    return false;
  }

  // Chooses a temperature scale (row 1 Fahrenheit, 2 Celsius) in the regional settings, OK.
  void Choose_Scale(int row) {
    Tap_Menu_Row(Regional_Row);
    ASSERT_TRUE(Exists("Regional_Settings_Window"));
    Tap_Row(Settings_List, 3);
    Advance(2 * widgets::List::slide_ms + 20);
    Tap_Row(Settings_List, row);
    ASSERT_TRUE(Tap("Button_OK"));
    Advance(20);
  }

  // The captions of the calculator's rating list, opened and closed again.
  std::vector<std::string> Rating_Captions() {
    EXPECT_TRUE(Tap("Button_Selection_Temperature"));
    Advance(20);  // the list draws its rows on the next frame
    std::vector<std::string> out;
    const nlohmann::json list = Widget("List_Widget");
    for (const auto& row : list["rows"]) out.push_back(row["caption"].get<std::string>());
    EXPECT_TRUE(Tap("Button_Cancel"));
    Advance(20);
    return out;
  }
};

// The encoder recursed once per level, so a record that loaded with a member 60,000 arrays
// deep overflowed the stack at the first save and at the driver's state.
TEST_F(Settings_File_Faults_Test, DeeplyNestedRecordReadsAsDamagedAndSavesWork) {
  const int depth = 60000;
  std::string deep = std::string(depth, '[') + std::string(depth, ']');
  nlohmann::json record = Accepted_Settings();
  std::string text = record.dump();
  text.insert(1, "\"Extra\":" + deep + ",");
  Start_And_Settle({.Settings_Text = text});

  EXPECT_TRUE(Console_Has("*** SAVE ME: File User_Settings.json nests deeper than 64 levels; it reads as a damaged "
                          "file."));
  // Damaged: the first-use defaults are on file and the terms are shown again.
  EXPECT_TRUE(Settings_File() == First_Use_Defaults("en")) << "(the file is not printed: it may be huge)";
  EXPECT_TRUE(Exists("Button_Accept"));
  if (Exists("Button_Accept")) {
    ASSERT_TRUE(Tap("Button_Accept"));
    Advance(100);
  }
  // The driver's state and a save: both encode the record in memory.
  EXPECT_EQ(UI().command({{"cmd", "state"}})["settings"]["TC_Accepted"], true);
  Choose_Scale(2);
  EXPECT_EQ(Settings_File()["Temperature"], "Celsius");
  EXPECT_EQ(Settings_File()["TC_Accepted"], true);
}

// A FIFO of the file's name blocked the open at start and again in the calculator. A watchdog
// opens its other end after a while, which frees a reader stuck in open(), and notes it.
TEST_F(Settings_File_Faults_Test, FifoInPlaceOfTheFileBlocksNeitherStartNorCalculator) {
  const std::filesystem::path fifo = Documents / "User_Settings.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> done{false}, freed{false};
  std::thread watchdog([&] {
    const auto start = std::chrono::steady_clock::now();
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) continue;
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {  // a reader is waiting in open()
        freed = true;
        ::close(fd);
      }
    }
  });

  Start_And_Settle({});
  EXPECT_TRUE(Console_Has("*** SAVE ME: File User_Settings.json is not a regular file; it reads as a damaged file."));
  ASSERT_TRUE(Tap("Button_Accept"));
  Advance(100);
  // The calculator reads the file again: a FIFO put back in its place must not block either.
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Go_To_Calculator();
  EXPECT_EQ(Rating_Captions(), (std::vector<std::string>{"140° F", "167° F", "194° F"}));
  done = true;
  watchdog.join();
  EXPECT_FALSE(freed) << "the app waited in open() on the FIFO";
}

// A save that failed on a full or read-only folder left the old record on file, and the
// calculator, which reads the file again, showed another scale than the settings window. The
// failure is made here by a file size limit (RLIMIT_FSIZE), which binds root as well.
TEST_F(Settings_File_Faults_Test, CalculatorFollowsTheRecordInMemoryAfterAFailedSave) {
  struct Case {
    const char* Name;
    int Row;  // in the scale list: 1 Fahrenheit, 2 Celsius
    std::string On_File;
    std::vector<std::string> Ratings;
  };
  const Case cases[] = {
      {"Celsius chosen, Fahrenheit kept on file", 2, "Fahrenheit", {"60° C", "75° C", "90° C"}},
      {"Fahrenheit chosen, Celsius kept on file", 1, "Celsius", {"140° F", "167° F", "194° F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Start_And_Settle({.Settings = Accepted_Settings(1, c.On_File)});
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit tiny = before;
    tiny.rlim_cur = 16;  // far less than a record: every save fails
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    Choose_Scale(c.Row);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(Console_Has("*** SAVE ME: File Creation Failed! Please Try Again."));
    EXPECT_EQ(Settings_File()["Temperature"], c.On_File) << "the failed save left the file as it was";
    Go_To_Calculator();
    EXPECT_EQ(Rating_Captions(), c.Ratings);
  }
}

// A language number past every integer was converted before its range was checked (undefined
// behaviour, which the clang sanitizer build aborts on); it names no table, so English shows.
TEST_F(Settings_File_Faults_Test, LanguageNumbersPastEveryIntegerShowEnglish) {
  for (const char* language : {"1e300", "1e19", "-1e19", "18446744073709551615", "2.5", "-0.0"}) {
    SCOPED_TRACE(language);
    std::string text = Accepted_Settings().dump();
    const std::string plain = "\"Language\":1";
    text.replace(text.find(plain), plain.size(), std::string("\"Language\":") + language);
    Start_And_Settle({.Settings_Text = text});
    Tap_Menu_Row(Regional_Row);
    const nlohmann::json rows = Widget(Settings_List)["rows"];
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]["caption"], Table(1).Entry(Language_Entry::Language_Label) + "English");
  }
}

}  // namespace
