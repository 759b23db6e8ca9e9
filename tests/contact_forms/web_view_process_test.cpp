// The app's side of the web view helper, run against small stand-in helpers (shell scripts)
// that answer as the real one does, fail, stay silent or die. Times are given by hand; the
// tests wait only for the stand-in's output to arrive, never for a clock.

#include "platform/desktop/web_view_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::desktop::Screen_Rect;
using platform::desktop::Web_View_Process;
using platform::desktop::Web_View_State;

// Runs small shell scripts in place of the web view helper and checks what Web_View_Process makes
// of their output, their silence and their end. The fixture keeps a temporary folder for each
// test, and helper() writes the scripts there. poll_after_output() blocks on the view's descriptor
// until there is something to read, then passes on a time chosen by the test. Scripts that wait in
// read are moved along by view.move(), whose command reaches their standard input as a line. The
// last tests use the same folder and a replaced PATH to check how xdg-open is found and started.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A missing file gives an empty list, so a script that recorded nothing shows up as a failed
// comparison.
std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool process_gone(pid_t pid) {
  // Reaped children are neither waitable nor signalable any more.
  int status = 0;
  // The order matters: errno is read straight after the call that set it. A helper still running
  // makes waitpid return 0, and one that ended but was not reaped returns its pid, so both count
  // as not gone. Signal 0 delivers nothing and only asks whether the pid exists.
  return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD && ::kill(pid, 0) < 0 &&
         errno == ESRCH;
}

// Views are local to the test bodies, so they are destroyed, and their helpers ended, before
// TearDown removes the folder the scripts write to.
class Web_View_Process_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/web-view-process-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes a stand-in helper; $DIR in the script is the test's folder.
  std::string helper(const std::string& name, const std::string& body) {
    // The name may include a subfolder, as in "bin/xdg-open", but the test must have created that
    // folder first.
    const fs::path path = dir_ / name;
    // The stream is a temporary, so the file is closed at the end of this statement. Linux refuses
    // to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\nDIR='" << dir_.string() << "'\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }

  // Waits until the helper has written something (or ended), then reads it.
  Web_View_State poll_after_output(Web_View_Process& view, std::int64_t now_ms) {
    // A view that has failed to start or has ended its helper has descriptor -1. There is nothing
    // to wait for then, and poll() just gives the settled state.
    if (view.fd() >= 0) {
      // A closed pipe wakes this wait as well, since poll reports a hang-up without being asked.
      // The 20 seconds only keep a broken test from hanging.
      pollfd wait_for{view.fd(), POLLIN, 0};
      EXPECT_EQ(::poll(&wait_for, 1, 20000), 1) << "the stand-in helper said nothing";
    }
    return view.poll(now_ms);
  }

  fs::path dir_;
};

// Answers like the real helper: records its arguments and commands, says "loaded", quits on
// "quit" or at the end of its input.
constexpr const char* Good_Helper = R"(
for a in "$@"; do printf '%s\n' "$a"; done > "$DIR/args"
echo loaded
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$DIR/commands"
  [ "$line" = quit ] && exit 0
done
echo eof >> "$DIR/commands"
)";

TEST_F(Web_View_Process_Test, StartsTheHelperWithThePageAndRectangleAsPlainArguments) {
  // The name holds spaces, both kinds of quotes, a semicolon and a command substitution. Passed as
  // one plain argument it comes back as a single unchanged line in args, while a shell would split
  // or expand it.
  const std::string page = (dir_ / "a page's \"name\" $(touch pwned); x.html").string();
  Web_View_Process view;
  Web_View_Process::Options options;
  options.above_window = 4194307;
  options.zoom = 2;
  ASSERT_TRUE(view.start(helper("helper", Good_Helper), page, {-12, 34, 560, 780}, 1000, options));
  EXPECT_TRUE(view.running());
  EXPECT_EQ(view.state(), Web_View_State::Starting);

  EXPECT_EQ(poll_after_output(view, 1420), Web_View_State::Loaded);
  // Measured from the time given to start(): 1420 - 1000 = 420.
  EXPECT_EQ(view.load_time_ms(), 420);
  view.move({100, 200, 300, 400});
  // close() sends "quit" after the move already written, and the files are compared only once it
  // has returned. The state stays Loaded, because closing a loaded view is no failure.
  view.close();
  EXPECT_FALSE(view.running());
  EXPECT_EQ(view.state(), Web_View_State::Loaded);

  const std::vector<std::string> expected_args = {
      "--file", page, "--x", "-12", "--y", "34", "--width", "560", "--height", "780",
      "--above-window", "4194307", "--zoom", "2"};
  EXPECT_EQ(read_lines(dir_ / "args"), expected_args);
  EXPECT_EQ(read_lines(dir_ / "commands"),
            (std::vector<std::string>{"move 100 200 300 400", "quit"}));
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(Web_View_Process_Test, LeavesOutOptionalArgumentsWhenNotGiven) {
  Web_View_Process view;
  ASSERT_TRUE(view.start(helper("helper", Good_Helper), "/p.html", {0, 0, 10, 20}, 0));
  EXPECT_EQ(poll_after_output(view, 5), Web_View_State::Loaded);
  view.close();
  // A position of zero is still passed on; only --above-window and --zoom disappear when they are
  // not set.
  EXPECT_EQ(read_lines(dir_ / "args"),
            (std::vector<std::string>{"--file", "/p.html", "--x", "0", "--y", "0", "--width",
                                      "10", "--height", "20"}));
}

TEST_F(Web_View_Process_Test, TimesOutAtFiveSecondsWithoutALoadAndEndsTheHelper) {
  Web_View_Process view;
  // This script swallows its input and prints nothing, so the test calls poll() directly; waiting
  // for output first would only run into the 20 second limit.
  ASSERT_TRUE(view.start(helper("silent", "cat > /dev/null"), "/p.html", {0, 0, 10, 10}, 2000));
  const pid_t pid = view.pid();
  EXPECT_EQ(view.poll(2000), Web_View_State::Starting);
  // The start was at 2000, so 6999 is 4999 ms later and still within the limit, while 7000 is
  // exactly 5000 ms later and already too late.
  EXPECT_EQ(view.poll(6999), Web_View_State::Starting);
  EXPECT_TRUE(view.running());
  EXPECT_EQ(view.poll(7000), Web_View_State::Failed);
  EXPECT_NE(view.failure().find("no finished load within 5 s"), std::string::npos)
      << view.failure();
  EXPECT_FALSE(view.running());
  EXPECT_TRUE(process_gone(pid));
  EXPECT_EQ(view.poll(9000), Web_View_State::Failed);  // stays failed, nothing more to read
}

TEST_F(Web_View_Process_Test, AHelperThatIgnoresQuitIsKilledAfterTheGrace) {
  Web_View_Process view;
  Web_View_Process::Options options;
  // Keeps the test short: the helper is sure to use up the whole grace.
  options.close_grace_ms = 50;
  // Ignored signals stay ignored across exec, and sleep does not read its input, so neither "quit"
  // nor a polite signal ends it and only SIGKILL is left. The exec also makes sleep take over the
  // shell's pid, so the pid checked below is that of the stubborn process itself.
  ASSERT_TRUE(view.start(helper("stubborn", "trap '' TERM HUP INT PIPE; exec sleep 60"),
                         "/p.html", {0, 0, 10, 10}, 0, options));
  const pid_t pid = view.pid();
  EXPECT_EQ(view.poll(5000), Web_View_State::Failed);
  EXPECT_TRUE(process_gone(pid));
}

TEST_F(Web_View_Process_Test, FailuresBeforeTheLoadEndTheHelperWithAReason) {
  struct Case {
    const char* name;
    const char* script;
    const char* reason;  // part of failure()
  } cases[] = {
      {"reports_failure", "echo 'failed Not Found (file:///p.html)'; cat > /dev/null",
       "could not load the page: Not Found (file:///p.html)"},
      {"dies", "exit 3", "stopped before the page had loaded"},
      {"dies_after_noise", "echo 'some warning'; exit 4", "stopped before the page had loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Web_View_Process view;
    ASSERT_TRUE(view.start(helper(c.name, c.script), "/p.html", {0, 0, 10, 10}, 0));
    const pid_t pid = view.pid();
    Web_View_State state = Web_View_State::Starting;
    // The warning and the end of the output may arrive in separate reads, so one poll may not be
    // enough. The time stays at 10, far from the load limit, so a timeout cannot be what causes
    // the failure.
    for (int reads = 0; reads < 10 && state == Web_View_State::Starting; ++reads) {
      state = poll_after_output(view, 10);
    }
    EXPECT_EQ(state, Web_View_State::Failed);
    EXPECT_NE(view.failure().find(c.reason), std::string::npos) << view.failure();
    EXPECT_FALSE(view.running());
    EXPECT_TRUE(process_gone(pid));
  }
}

TEST_F(Web_View_Process_Test, ALineSplitAcrossReadsCountsOnceWhole) {
  Web_View_Process view;
  // The script prints "loa", waits for a line of input, then prints "ded" and the newline. The
  // first half must be kept between polls and not judged before its newline has come.
  ASSERT_TRUE(view.start(helper("split", "printf loa; read go; printf 'ded\\n'; cat >/dev/null"),
                         "/p.html", {0, 0, 10, 10}, 0));
  EXPECT_EQ(poll_after_output(view, 10), Web_View_State::Starting);
  view.move({1, 1, 5, 5});  // lets the stand-in finish its line
  EXPECT_EQ(poll_after_output(view, 20), Web_View_State::Loaded);
  // The load counts from the poll that completed the line, at 20, not from the one that saw its
  // first half at 10.
  EXPECT_EQ(view.load_time_ms(), 20);
}

// Output without a newline was kept without limit and scanned again on every read, in a loop
// that returned only when the helper paused: 200 MB froze the window for 8 s. Now each poll
// reads a bounded amount and returns, and an overlong line is dropped up to its newline.
TEST_F(Web_View_Process_Test, EndlessOutputWithoutNewlineIsBoundedAndReadInSteps) {
  Web_View_Process view;
  // Eight million characters without a newline, followed by two ordinary lines that must still be
  // understood once the long one has been dropped.
  ASSERT_TRUE(view.start(helper("flood", "head -c 8000000 /dev/zero | tr '\\0' x; printf '\\nopen https://a.example/\\nloaded\\n'; "
                                         "cat >/dev/null"),
                         "/p.html", {0, 0, 10, 10}, 0));
  int polls = 0;
  std::size_t most_buffered = 0;
  Web_View_State state = Web_View_State::Starting;
  while (state == Web_View_State::Starting && polls < 100000) {
    state = poll_after_output(view, 1);  // a constant clock: no load timeout
    // Taken after each poll, so the limit is checked against the largest amount held at any of
    // these points and not just the final one.
    most_buffered = std::max(most_buffered, view.buffered_bytes());
    ++polls;
  }
  EXPECT_EQ(state, Web_View_State::Loaded);
  EXPECT_LE(most_buffered, Web_View_Process::Longest_Line_Bytes);
  // If one poll reads at most Poll_Read_Bytes, getting through the flood takes at least this many
  // polls; fewer would mean that a poll kept looping.
  EXPECT_GE(polls, static_cast<int>(8000000 / Web_View_Process::Poll_Read_Bytes)) << "each poll reads a bounded amount";
  // The flood counts as one dropped line, however many reads it was spread over.
  EXPECT_EQ(view.take_dropped_lines(), 1);
  EXPECT_EQ(view.take_open_requests(), std::vector<std::string>{"https://a.example/"});
}

TEST_F(Web_View_Process_Test, AfterTheLoadLaterReportsAndTheTimeoutChangeNothing) {
  Web_View_Process view;
  ASSERT_TRUE(view.start(
      helper("later", "echo loaded; read a; echo 'failed form post offline'; read b; echo closed"),
      "/p.html", {0, 0, 10, 10}, 0));
  EXPECT_EQ(poll_after_output(view, 300), Web_View_State::Loaded);
  view.move({0, 0, 20, 20});
  // Two things must be ignored here: the failure report, and a time far beyond the five seconds
  // allowed for loading.
  EXPECT_EQ(poll_after_output(view, 60000), Web_View_State::Loaded);
  EXPECT_TRUE(view.failure().empty());
  view.move({0, 0, 30, 30});  // the stand-in says "closed" and ends, as when its window closes
  Web_View_State state = Web_View_State::Loaded;
  // The word "closed" and the end of the output may come in separate polls. The result is Ended
  // and not Failed, because the page had loaded before.
  for (int reads = 0; reads < 10 && state == Web_View_State::Loaded; ++reads) {
    state = poll_after_output(view, 61000);
  }
  EXPECT_EQ(state, Web_View_State::Ended);
  EXPECT_FALSE(view.running());
}

TEST_F(Web_View_Process_Test, EscapeInTheHelpersWindowIsCountedAndTakenOnce) {
  Web_View_Process view;
  ASSERT_TRUE(view.start(
      helper("escape", "printf 'back\\nloaded\\n'; read a; printf 'back\\nbacks\\nback\\n'; cat >/dev/null"),
      "/p.html", {0, 0, 10, 10}, 0));
  EXPECT_EQ(poll_after_output(view, 10), Web_View_State::Loaded);
  EXPECT_EQ(view.take_back_presses(), 1);  // a press before the load counts too
  EXPECT_EQ(view.take_back_presses(), 0);
  view.move({0, 0, 20, 20});  // lets the stand-in go on
  int presses = 0;
  // Taking the presses resets the count, so they are added up here in case the three lines arrive
  // over several polls.
  for (int reads = 0; reads < 10 && presses < 2; ++reads) {
    EXPECT_EQ(poll_after_output(view, 20), Web_View_State::Loaded);
    presses += view.take_back_presses();
  }
  EXPECT_EQ(presses, 2);  // "backs" is no press
  EXPECT_TRUE(view.running());
}

TEST_F(Web_View_Process_Test, AMissingOrUnrunnableHelperFailsToStart) {
  const std::string not_executable = (dir_ / "plain-file").string();
  std::ofstream(not_executable) << "#!/bin/sh\necho loaded\n";
  // A path that does not exist, a valid script without execute permission, and a folder, which has
  // execute permission but is no program. Each must be reported by start() itself, not by a later
  // poll.
  for (const std::string& path : {(dir_ / "no-such-helper").string(), not_executable,
                                  dir_.string()}) {
    SCOPED_TRACE(path);
    Web_View_Process view;
    EXPECT_FALSE(view.start(path, "/p.html", {0, 0, 10, 10}, 0));
    EXPECT_EQ(view.state(), Web_View_State::Failed);
    EXPECT_NE(view.failure().find(path), std::string::npos) << view.failure();
    EXPECT_FALSE(view.running());
    EXPECT_EQ(view.fd(), -1);
  }
}

TEST_F(Web_View_Process_Test, EndingTheViewOrStartingAgainEndsTheRunningHelper) {
  pid_t first = -1;
  pid_t second = -1;
  {
    Web_View_Process view;
    ASSERT_TRUE(view.start(helper("helper", Good_Helper), "/p.html", {0, 0, 10, 10}, 0));
    first = view.pid();
    ASSERT_TRUE(view.start(helper("helper", Good_Helper), "/q.html", {0, 0, 10, 10}, 0));
    second = view.pid();
    // The first helper is already gone when the second start() returns, so one view does not hold
    // two helpers at once. The load seen next therefore comes from the second.
    EXPECT_TRUE(process_gone(first));
    EXPECT_EQ(poll_after_output(view, 1), Web_View_State::Loaded);
  }
  EXPECT_TRUE(process_gone(second));
}

TEST_F(Web_View_Process_Test, WritingToAHelperThatDiedRaisesNoSignal) {
  Web_View_Process view;
  ASSERT_TRUE(view.start(helper("gone", "exec 0<&- 1>&-; sleep 0"), "/p.html", {0, 0, 5, 5}, 0));
  int status = 0;
  // Once this returns, the script can no longer hold the reading end of the pipe, so the moves
  // below really write to nobody. It also reaps the child behind the view's back, and close() must
  // cope with that.
  ASSERT_EQ(::waitpid(view.pid(), &status, 0), view.pid());  // the stand-in has ended
  for (int i = 0; i < 100; ++i) view.move({0, 0, 6, 6});    // a SIGPIPE would end this test
  view.close();
  EXPECT_FALSE(view.running());
}

// The helper of the name the app gives, in the executable's folder and nowhere else.
TEST_F(Web_View_Process_Test, FindsTheHelperOfTheGivenNameNextToTheExecutable) {
  using platform::desktop::find_web_view_helper;
  EXPECT_EQ(find_web_view_helper(dir_.string(), "app-webview"), std::nullopt);
  const std::string path = helper("app-webview", "echo loaded");
  EXPECT_EQ(find_web_view_helper(dir_.string(), "app-webview"), path);
  // A trailing slash on the folder must not end up doubled in the result.
  EXPECT_EQ(find_web_view_helper(dir_.string() + "/", "app-webview"), path);
  EXPECT_EQ(find_web_view_helper(dir_.string(), "other-webview"), std::nullopt);
  // A name only: no path leads out of the folder, and no name finds nothing.
  const std::string sub = dir_.filename().string();
  // The two longer names lead to the helper that was just written, so a plain check for existence
  // would accept them; they must be turned down for the slash in the name.
  for (const std::string& bad : {std::string(), std::string("."), std::string(".."), "../" + sub + "/app-webview",
                                std::string("./app-webview")}) {
    EXPECT_EQ(find_web_view_helper(dir_.string(), bad), std::nullopt) << bad;
  }
}

// Replaces PATH for the length of a scope and puts the old value back at its end, even when a
// failed ASSERT leaves the test early.
class Path_Override {
 public:
  explicit Path_Override(const std::string& path) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (had_) old_ = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~Path_Override() {
    if (had_) {
      ::setenv("PATH", old_.c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

 private:
  // Tells a PATH that was not set from one that was set but empty, so that each is restored as it
  // was.
  bool had_ = false;
  std::string old_;
};

TEST_F(Web_View_Process_Test, OpensThePageWithXdgOpenAsOneArgumentWithoutAShell) {
  const fs::path bin = dir_ / "bin";
  fs::create_directory(bin);
  // Records the number of arguments and the first one, so a target split at its spaces would show
  // a count above 1.
  helper("bin/xdg-open", "printf '%s\\n' \"$#\" \"$1\" > \"$DIR/opened\"");
  const std::string target = (dir_ / "Contact Forms/it's a \"page\" ; $(touch pwned).html").string();
  // The test's folder comes first, so its script is found ahead of an installed xdg-open.
  Path_Override path(bin.string() + ":/usr/bin:/bin");
  std::string why;
  const std::optional<pid_t> pid = platform::desktop::open_with_xdg_open(target, &why);
  ASSERT_TRUE(pid.has_value()) << why;
  int status = 0;
  // The caller reaps the process it was given. Waiting here also makes sure that "opened" is
  // complete before it is read.
  ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(dir_ / "opened"), "1\n" + target + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

// An empty PATH entry (or a relative one) made the app run ./xdg-open from the working folder.
TEST_F(Web_View_Process_Test, OnlyAbsolutePathEntriesAreSearched) {
  helper("xdg-open", "touch \"$DIR/ran\"");
  fs::create_directory(dir_ / "rel");
  helper("rel/xdg-open", "touch \"$DIR/ran\"");
  const fs::path empty = dir_ / "empty";
  fs::create_directory(empty);
  const fs::path before = fs::current_path();
  // The working folder now holds a runnable xdg-open, and so does "rel" below it, so a search that
  // followed an empty or relative entry would find one and leave "ran" behind.
  fs::current_path(dir_);
  // An empty entry at the start, at the end and doubled, then two relative ones, and last a PATH
  // that is empty altogether.
  for (const std::string& path : {std::string(":") + empty.string(), empty.string() + ":", empty.string() + "::",
                                 std::string("rel:") + empty.string(), std::string(".:") + empty.string(),
                                 std::string("")}) {
    SCOPED_TRACE(path);
    Path_Override override_path(path);
    std::string why;
    EXPECT_EQ(platform::desktop::find_in_path("xdg-open"), std::nullopt);
    EXPECT_EQ(platform::desktop::open_with_xdg_open("/p.html", &why), std::nullopt);
    EXPECT_EQ(why, "xdg-open is not installed");
  }
  // Must come before TearDown, which would otherwise delete the current working folder.
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
}

TEST_F(Web_View_Process_Test, SaysSoWhenXdgOpenIsNotInstalled) {
  const fs::path empty = dir_ / "empty";
  fs::create_directory(empty);
  // Here the only entry is absolute and is searched, but holds nothing; the message is the same as
  // when entries are skipped.
  Path_Override path(empty.string());
  std::string why;
  EXPECT_EQ(platform::desktop::open_with_xdg_open("/p.html", &why), std::nullopt);
  EXPECT_EQ(why, "xdg-open is not installed");
}

}  // namespace
