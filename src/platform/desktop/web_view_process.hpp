// The app's side of the desktop web view: the helper program runs as a child
// process and shows a page in its own window over the app's window. This side starts it, moves
// it, reads whether the page loaded, and ends it. Plain POSIX: no GTK, no SDL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace platform::desktop {

// A rectangle on the screen in device pixels.
struct Screen_Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

enum class Web_View_State {
  Not_Started,
  Starting,  // the helper runs and has not yet finished loading the page
  Loaded,    // the helper has said "loaded"
  Failed,    // it could not start, reported a failure, ended, or did not load in time
  Ended,     // it ended after the page had loaded (its window was closed, or it stopped)
};

class Web_View_Process {
 public:
  // The helper's lines are short; a longer one is dropped up to its newline. One poll reads at
  // most Poll_Read_Bytes, so that a helper writing without end cannot hold the main loop.
  static constexpr std::size_t Longest_Line_Bytes = 64 * 1024;
  static constexpr std::size_t Poll_Read_Bytes = 256 * 1024;

  struct Options {
    unsigned long above_window = 0;  // the app's X11 window, kept below the helper's
    double zoom = 1.0;               // page zoom, the app's content scale
    std::int64_t load_timeout_ms = 5000;
    int close_grace_ms = 500;  // how long close() waits for the helper before SIGKILL
  };

  Web_View_Process() = default;
  ~Web_View_Process();
  Web_View_Process(const Web_View_Process&) = delete;
  Web_View_Process& operator=(const Web_View_Process&) = delete;

  // Starts `helper_path` showing `page_file` at `rect`; `now_ms` starts the load timeout.
  // Ends a helper still running from an earlier start first. Returns false, with the state
  // Failed and failure() saying why, when the helper cannot be started.
  bool start(const std::string& helper_path, const std::string& page_file, Screen_Rect rect,
             std::int64_t now_ms, const Options& options);
  bool start(const std::string& helper_path, const std::string& page_file, Screen_Rect rect,
             std::int64_t now_ms) {
    return start(helper_path, page_file, rect, now_ms, Options{});
  }

  // Reads what the helper has said so far, without waiting; called on each wake of the main
  // loop with the loop's time. Turns Starting into Loaded on "loaded", and into Failed on
  // "failed <reason>", when the helper ends, or when `now_ms` reaches the load timeout; on a
  // failure the helper is ended. Returns the state after reading.
  Web_View_State poll(std::int64_t now_ms);

  // Places the helper's window at a new rectangle (the app's window moved or was resized).
  void move(Screen_Rect rect);

  // Asks the helper to quit, closes the pipe, and reaps it, killing it when it has not ended
  // within the grace time. Nothing happens when no helper runs. The state is kept.
  void close();

  Web_View_State state() const { return state_; }
  // Why the state is Failed, as a sentence for the console.
  const std::string& failure() const { return failure_; }
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The app's end of the helper's stdin and stdout, for a main loop that waits on it; -1 when
  // no helper runs.
  int fd() const { return fd_; }
  // How many times the helper has said "back" (Escape pressed in its window) since the last
  // call; the count starts again at 0.
  int take_back_presses() {
    const int presses = back_presses_;
    back_presses_ = 0;
    return presses;
  }
  // Web addresses the helper has asked to open in the system's browser ("open URL": a link
  // that leads away from the contact pages) since the last call.
  std::vector<std::string> take_open_requests() { return std::exchange(open_requests_, {}); }
  // How many lines of the helper have been dropped for being longer than Longest_Line_Bytes
  // since the last call.
  int take_dropped_lines() { return std::exchange(dropped_lines_, 0); }
  // Bytes read from the helper that do not yet end a line (at most Longest_Line_Bytes).
  std::size_t buffered_bytes() const { return input_.size(); }
  // Milliseconds from start to "loaded", by the times given to start() and poll().
  std::optional<std::int64_t> load_time_ms() const { return load_time_ms_; }

 private:
  void fail(std::string why);
  void handle_line(const std::string& line, std::int64_t now_ms);
  void send(const std::string& line);
  void reap(bool wait);

  pid_t pid_ = -1;
  int fd_ = -1;
  Web_View_State state_ = Web_View_State::Not_Started;
  std::string failure_;
  std::string input_;  // bytes read that do not yet end a line
  bool skipping_ = false;  // dropping the rest of an overlong line, up to its newline
  int dropped_lines_ = 0;
  std::vector<std::string> open_requests_;
  std::int64_t started_ms_ = 0;
  std::optional<std::int64_t> load_time_ms_;
  int back_presses_ = 0;  // "back" lines not yet taken
  Options options_;
};

// The helper program `helper_name` in `executable_dir` (the folder of the app's executable),
// or nothing when it is not there or cannot be run.
std::optional<std::string> find_web_view_helper(const std::string& executable_dir, const std::string& helper_name);

// The first executable `name` in the absolute folders of PATH, or nothing. Empty and relative
// entries are passed over.
std::optional<std::string> find_in_path(const std::string& name);

// Opens a file (or address) in the system's browser through xdg-open, when xdg-open is on
// PATH: started in a session of its own with stdin from /dev/null, without a shell, `target`
// being its one argument. Returns the child's process id, which the caller reaps with
// waitpid(WNOHANG); nothing when it cannot be started, with `why` saying so.
std::optional<pid_t> open_with_xdg_open(const std::string& target, std::string* why = nullptr);

}  // namespace platform::desktop
