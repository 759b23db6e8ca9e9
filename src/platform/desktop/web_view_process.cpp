#include "platform/desktop/web_view_process.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::desktop {
namespace {

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string describe_exit(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

std::string format_zoom(double zoom) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", zoom);
  return text;
}

// Starts `program` with `args` (argv[0] included) without a shell. Its stdin is `in_fd` and
// its stdout `out_fd` (left as the app's when -1); `own_session` starts it in a new session, so
// it is not ended with the app's terminal.
int spawn(pid_t* pid, const std::string& program, const std::vector<std::string>& args,
          int in_fd, int out_fd, bool own_session) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  // The child starts with default signal handling and an empty mask, whatever the app set.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
  if (own_session) flags |= POSIX_SPAWN_SETSID;
#else
  (void)own_session;
#endif
  posix_spawnattr_setflags(&attributes, flags);
  const int rc = ::posix_spawn(pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc;
}

}  // namespace

Web_View_Process::~Web_View_Process() { close(); }

bool Web_View_Process::start(const std::string& helper_path, const std::string& page_file,
                             Screen_Rect rect, std::int64_t now_ms, const Options& options) {
  close();
  options_ = options;
  failure_.clear();
  input_.clear();
  load_time_ms_.reset();
  back_presses_ = 0;
  started_ms_ = now_ms;
  state_ = Web_View_State::Starting;

  if (!is_executable_file(helper_path)) {
    fail("the web view helper " + helper_path + " is not there or cannot be run");
    return false;
  }
  if (rect.width <= 0 || rect.height <= 0) {
    fail("the web view area is empty");
    return false;
  }

  // One socket pair serves as the helper's stdin and stdout. A socket, unlike a pipe, can be
  // written with MSG_NOSIGNAL, so a helper that has died raises no SIGPIPE in the app.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    fail(std::string("no pipe for the web view helper: ") + std::strerror(errno));
    return false;
  }
  std::vector<std::string> args = {
      helper_path,           "--file", page_file,
      "--x",                 std::to_string(rect.x),
      "--y",                 std::to_string(rect.y),
      "--width",             std::to_string(rect.width),
      "--height",            std::to_string(rect.height),
  };
  if (options.above_window != 0) {
    args.push_back("--above-window");
    args.push_back(std::to_string(options.above_window));
  }
  if (options.zoom != 1.0) {
    args.push_back("--zoom");
    args.push_back(format_zoom(options.zoom));
  }
  pid_t pid = -1;
  const int rc = spawn(&pid, helper_path, args, ends[1], ends[1], false);
  ::close(ends[1]);
  if (rc != 0) {
    ::close(ends[0]);
    fail("the web view helper " + helper_path + " could not be started: " + std::strerror(rc));
    return false;
  }
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  fd_ = ends[0];
  return true;
}

Web_View_State Web_View_Process::poll(std::int64_t now_ms) {
  if (fd_ >= 0) {
    char buffer[4096];
    std::size_t read_now = 0;
    while (read_now < Poll_Read_Bytes) {
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got > 0) {
        read_now += static_cast<std::size_t>(got);
        const char* data = buffer;
        const char* const end = buffer + got;
        while (data < end) {
          const char* newline = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
          const char* stop = newline != nullptr ? newline : end;
          if (!skipping_) {
            const auto piece = static_cast<std::size_t>(stop - data);
            if (input_.size() + piece > Longest_Line_Bytes) {
              // Longer than any line of the protocol: dropped up to its newline.
              skipping_ = true;
              ++dropped_lines_;
              input_.clear();
              input_.shrink_to_fit();
            } else {
              input_.append(data, piece);
            }
          }
          if (newline == nullptr) break;
          data = newline + 1;
          if (skipping_) {
            skipping_ = false;
            continue;
          }
          std::string line = std::exchange(input_, {});
          if (!line.empty() && line.back() == '\r') line.pop_back();
          handle_line(line, now_ms);
          if (fd_ < 0) return state_;  // a failure has ended the helper
        }
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // End of the helper's output (or a read error): the helper has ended or is ending.
      std::string how = "it ended";
      ::close(fd_);
      fd_ = -1;
      int status = 0;
      if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        how += " with " + describe_exit(status);
      }
      close();
      if (state_ == Web_View_State::Starting) {
        fail("the web view helper stopped before the page had loaded: " + how);
      } else if (state_ == Web_View_State::Loaded) {
        state_ = Web_View_State::Ended;
      }
      return state_;
    }
  }
  if (state_ == Web_View_State::Starting && now_ms - started_ms_ >= options_.load_timeout_ms) {
    fail("the web view reported no finished load within " +
         std::to_string(options_.load_timeout_ms / 1000) + " s");
  }
  return state_;
}

void Web_View_Process::handle_line(const std::string& line, std::int64_t now_ms) {
  if (line == "loaded") {
    if (state_ == Web_View_State::Starting) {
      state_ = Web_View_State::Loaded;
      load_time_ms_ = now_ms - started_ms_;
    }
  } else if (line == "failed" || line.rfind("failed ", 0) == 0) {
    // Only the first page counts: a later load (a submitted form) shows its own outcome.
    if (state_ == Web_View_State::Starting) {
      const std::string reason = line.size() > 7 ? line.substr(7) : "no reason given";
      fail("the web view could not load the page: " + reason);
    }
  } else if (line == "back") {
    ++back_presses_;
  } else if (line.rfind("open ", 0) == 0 && line.size() > 5) {
    open_requests_.push_back(line.substr(5));
  }
  // "closed" and anything else: the end of the output tells what matters.
}

void Web_View_Process::move(Screen_Rect rect) {
  if (rect.width <= 0 || rect.height <= 0) return;
  send("move " + std::to_string(rect.x) + " " + std::to_string(rect.y) + " " +
       std::to_string(rect.width) + " " + std::to_string(rect.height));
}

void Web_View_Process::send(const std::string& line) {
  if (fd_ < 0) return;
  const std::string text = line + "\n";
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t put = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (put > 0) {
      sent += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the helper is gone or not reading; poll() sees its end
    }
  }
}

void Web_View_Process::close() {
  if (fd_ >= 0) {
    send("quit");
    ::shutdown(fd_, SHUT_WR);  // stdin's end for the helper, even if it missed "quit"
    ::close(fd_);
    fd_ = -1;
  }
  reap(true);
  input_.clear();
  skipping_ = false;
}

void Web_View_Process::reap(bool wait) {
  if (pid_ <= 0) return;
  int status = 0;
  if (wait) {
    // The helper quits within milliseconds of its input ending; give it a short while.
    const timespec step{0, 10 * 1000 * 1000};
    for (int waited = 0; waited < options_.close_grace_ms; waited += 10) {
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_ || (done < 0 && errno == ECHILD)) {
        pid_ = -1;
        return;
      }
      ::nanosleep(&step, nullptr);
    }
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return;
  }
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == pid_ || (done < 0 && errno == ECHILD)) pid_ = -1;
}

void Web_View_Process::fail(std::string why) {
  state_ = Web_View_State::Failed;
  failure_ = std::move(why);
  close();
}

std::optional<std::string> find_web_view_helper(const std::string& executable_dir, const std::string& helper_name) {
  // A file name, not a path: the helper is looked for in that one folder only.
  if (helper_name.empty() || helper_name.find('/') != std::string::npos || helper_name == "." || helper_name == "..") {
    return std::nullopt;
  }
  std::string folder = executable_dir.empty() ? std::string(".") : executable_dir;
  const std::string path = folder + (folder.back() == '/' ? "" : "/") + helper_name;
  if (!is_executable_file(path)) return std::nullopt;
  return path;
}

std::optional<std::string> find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const std::string folders = path;
  std::size_t begin = 0;
  while (begin <= folders.size()) {
    std::size_t end = folders.find(':', begin);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(begin, end - begin);
    begin = end + 1;
    // Only absolute folders: an empty or relative entry would name the working folder, from
    // which the app would then run whatever lies there under that name.
    if (folder.empty() || folder.front() != '/') continue;
    const std::string candidate = folder + "/" + name;
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<pid_t> open_with_xdg_open(const std::string& target, std::string* why) {
  const std::optional<std::string> program = find_in_path("xdg-open");
  if (!program) {
    if (why != nullptr) *why = "xdg-open is not installed";
    return std::nullopt;
  }
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0) {
    if (why != nullptr) *why = std::string("cannot open /dev/null: ") + std::strerror(errno);
    return std::nullopt;
  }
  pid_t pid = -1;
  const int rc = spawn(&pid, *program, {*program, target}, null_fd, -1, true);
  ::close(null_fd);
  if (rc != 0) {
    if (why != nullptr) *why = "xdg-open could not be started: " + std::string(std::strerror(rc));
    return std::nullopt;
  }
  return pid;
}

}  // namespace platform::desktop
