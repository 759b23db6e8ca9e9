// ampacity-webview: the desktop web view of the app, a separate program so that the app itself
// links no GTK. It shows one local HTML file in an undecorated, keep-above window at a given
// screen rectangle and talks to the app over its standard streams:
//   stdout: "loaded" when a load has finished, "failed <reason>" when one fails,
//           "closed" when the window was closed by the window manager,
//           "open <address>" for a web link that leads away from the contact pages, which the
//           app gives to the system's browser,
//           "back" when Escape was pressed in the window (the app's back key; the user is
//           typing in the form, so the app's own window does not see the key);
//   stdin:  "move X Y W H" places the window anew, "quit" ends the program.
// It ends when stdin reaches its end, so it never outlives the app that started it, and on
// Linux it also asks the kernel for SIGTERM when its parent dies.
//
// The view is confined to the contact pages: only files of the page's own folder load in it,
// and the https address a page's form posts to (with the redirects of that post on the same
// host). Any other web link goes to the app as "open"; downloads and new windows are refused.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

// GTK, WebKit and the libraries below them keep their one-time allocations until the process
// ends; in a sanitizer build LeakSanitizer is told so, and still reports this program's own.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libjavascriptcoregtk-4.1.so\n"
         "leak:libwebkit2gtk-4.1.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libdbus-1.so\n"
         "leak:libpango\n"
         "leak:libharfbuzz.so\n"
         "leak:libcairo.so\n";
}

namespace {

struct Options {
  std::string file;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  unsigned long above_window = 0;  // X11 window id of the app's window, 0 when not given
  double zoom = 1.0;               // page zoom: the app's content scale, so text matches it
};

struct Helper {
  GtkWidget* window = nullptr;
  GtkWidget* web_view = nullptr;
  bool load_failed = false;  // the current load reported a failure: its "finished" is no success
  unsigned long above_window = 0;
  std::string pages_folder;  // the folder of the page given, with a trailing slash
  std::string posted_host;   // the host a form of the pages has posted to, during that load
};

void usage(const char* why) {
  std::fprintf(stderr,
               "ampacity-webview: %s\n"
               "usage: ampacity-webview --file PATH --x X --y Y --width W --height H "
               "[--above-window XID] [--zoom Z]\n"
               "  Shows the HTML file in a window at the screen rectangle (device pixels),\n"
               "  its page zoomed by Z (default 1).\n",
               why);
}

// One protocol line on stdout, sent at once.
void say(const std::string& line) {
  std::string text = line;
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  text += '\n';
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

bool parse_long(const char* text, long low, long high, long* out) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 0);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool parse_options(int argc, char** argv, Options* options) {
  bool have[5] = {false, false, false, false, false};
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
      usage(("missing value after " + name).c_str());
      return false;
    }
    const char* value = argv[++i];
    long number = 0;
    if (name == "--file") {
      if (*value == '\0') {
        usage("--file needs a path");
        return false;
      }
      options->file = value;
      have[0] = true;
    } else if (name == "--x" || name == "--y") {
      if (!parse_long(value, -100000, 100000, &number)) {
        usage((name + " needs a whole number, got '" + value + "'").c_str());
        return false;
      }
      (name == "--x" ? options->x : options->y) = static_cast<int>(number);
      have[name == "--x" ? 1 : 2] = true;
    } else if (name == "--width" || name == "--height") {
      if (!parse_long(value, 1, 100000, &number)) {
        usage((name + " needs a whole number of at least 1, got '" + value + "'").c_str());
        return false;
      }
      (name == "--width" ? options->width : options->height) = static_cast<int>(number);
      have[name == "--width" ? 3 : 4] = true;
    } else if (name == "--above-window") {
      if (!parse_long(value, 1, LONG_MAX, &number)) {
        usage((std::string("--above-window needs a window id, got '") + value + "'").c_str());
        return false;
      }
      options->above_window = static_cast<unsigned long>(number);
    } else if (name == "--zoom") {
      char* end = nullptr;
      errno = 0;
      const double zoom = std::strtod(value, &end);
      if (errno != 0 || end == value || *end != '\0' || !(zoom >= 0.25 && zoom <= 8.0)) {
        usage((std::string("--zoom needs a number from 0.25 to 8, got '") + value + "'").c_str());
        return false;
      }
      options->zoom = zoom;
    } else {
      usage(("unknown option " + name).c_str());
      return false;
    }
  }
  for (bool given : have) {
    if (!given) {
      usage("--file, --x, --y, --width and --height are all needed");
      return false;
    }
  }
  return true;
}

// Puts the window at a screen rectangle. The window's minimum and maximum sizes are both that
// size, so the user cannot resize it while the program still can.
void place(Helper* helper, int x, int y, int width, int height) {
  GtkWindow* window = GTK_WINDOW(helper->window);
  GdkGeometry hints{};
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  gtk_window_set_geometry_hints(window, nullptr, &hints,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  gtk_window_resize(window, width, height);
  gtk_window_move(window, x, y);
}

// Handles one command line from the app.
void run_command(Helper* helper, const std::string& line) {
  if (line == "quit") {
    gtk_main_quit();
    return;
  }
  int x = 0, y = 0, width = 0, height = 0;
  char rest = 0;
  if (std::sscanf(line.c_str(), "move %d %d %d %d %c", &x, &y, &width, &height, &rest) == 4 &&
      width > 0 && height > 0) {
    place(helper, x, y, width, height);
    return;
  }
  std::fprintf(stderr, "ampacity-webview: unknown command '%s'\n", line.c_str());
}

gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer data) {
  auto* helper = static_cast<Helper*>(data);
  if (condition & G_IO_IN) {
    for (;;) {
      gchar* text = nullptr;
      gsize length = 0;
      const GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
      if (status == G_IO_STATUS_NORMAL) {
        std::string line(text, length);
        g_free(text);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        run_command(helper, line);
        continue;
      }
      g_free(text);
      if (status == G_IO_STATUS_AGAIN) return TRUE;
      // End of input or a read error: the app has gone or closed its end.
      gtk_main_quit();
      return FALSE;
    }
  }
  gtk_main_quit();  // hang-up or error without data
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* helper = static_cast<Helper*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    helper->load_failed = false;
  } else if (event == WEBKIT_LOAD_FINISHED && !helper->load_failed) {
    say("loaded");
  }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                        gpointer data) {
  auto* helper = static_cast<Helper*>(data);
  helper->load_failed = true;
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return FALSE;  // a load this program refused (a download): the page shown stays, unreported
  }
  say(std::string("failed ") + (error != nullptr ? error->message : "unknown error") + " (" +
      (uri != nullptr ? uri : "") + ")");
  return FALSE;  // let the view show its own error page
}

// The scheme and host of a web address ("https://host"), or "" when it has none.
std::string origin_of(const std::string& uri) {
  const std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string::npos) return "";
  const std::size_t host_end = uri.find_first_of("/?#", scheme_end + 3);
  return uri.substr(0, host_end);
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Whether a file: address names a file directly in the pages' folder.
bool is_contact_page(const Helper& helper, const std::string& uri) {
  if (!starts_with(uri, "file:")) return false;
  std::string without_fragment = uri.substr(0, uri.find_first_of("?#"));
  gchar* path = g_filename_from_uri(without_fragment.c_str(), nullptr, nullptr);
  if (path == nullptr) return false;
  gchar* canonical = g_canonicalize_filename(path, nullptr);
  g_free(path);
  const std::string file = canonical;
  g_free(canonical);
  if (file.rfind(helper.pages_folder, 0) != 0) return false;
  // A missing page of the folder is let through: the view reports its failure.
  return file.find('/', helper.pages_folder.size()) == std::string::npos;
}

// What may load in the view: the contact pages, the https address a page's form posts to,
// and the redirects of that post on the same host. A web link elsewhere goes to the app for
// the system's browser; anything else is refused.
bool decide_navigation(Helper* helper, WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = request != nullptr && webkit_uri_request_get_uri(request) != nullptr
                              ? webkit_uri_request_get_uri(request)
                              : "";
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  if (is_contact_page(*helper, uri) || uri == "about:blank") {
    helper->posted_host.clear();
    return true;
  }
  const bool secure = starts_with(uri, "https://");
  if (secure && (type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED || type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED)) {
    helper->posted_host = origin_of(uri);
    return true;
  }
  if (secure && webkit_navigation_action_is_redirect(action) && !helper->posted_host.empty() &&
      origin_of(uri) == helper->posted_host) {
    return true;
  }
  if (starts_with(uri, "https://") || starts_with(uri, "http://")) {
    say("open " + uri);
  } else {
    std::fprintf(stderr, "ampacity-webview: not loaded: %s\n", uri.c_str());
  }
  return false;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* helper = static_cast<Helper*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      if (decide_navigation(helper, WEBKIT_NAVIGATION_POLICY_DECISION(decision))) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      std::fprintf(stderr, "ampacity-webview: no new windows\n");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // A response the view cannot show would become a download: refused.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        std::fprintf(stderr, "ampacity-webview: no downloads\n");
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
}

// Any download that still starts (a link with a download attribute) is cancelled before it
// has a file: no destination is ever decided.
gboolean on_decide_destination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  std::fprintf(stderr, "ampacity-webview: no downloads\n");
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  webkit_download_cancel(download);
}

// A page's request for a new view (window.open, target="_blank") gets none.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  std::fprintf(stderr, "ampacity-webview: no new windows\n");
  return nullptr;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) {
  say("failed the web content process ended");
}

// SIGTERM (the parent has died) and the like end the program as "quit" does, so WebKit's
// processes are ended with it.
gboolean on_signal(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) {
  say("closed");
  gtk_main_quit();
  return TRUE;
}

// Escape (or a Back key) pressed while the page has the keyboard goes to the app as its back
// key, which closes the form; the page never sees it.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape && event->keyval != GDK_KEY_Back) return FALSE;
  say("back");
  return TRUE;
}

// Keeps the window above the app's window: the window manager stacks a transient window
// over its parent.
void on_realize(GtkWidget* window, gpointer data) {
  auto* helper = static_cast<Helper*>(data);
  if (helper->above_window == 0) return;
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gtk_widget_get_display(window);
  if (GDK_IS_X11_DISPLAY(display)) {
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, helper->above_window);
    if (parent != nullptr) {
      gdk_window_set_transient_for(gtk_widget_get_window(window), parent);
      g_object_unref(parent);
      return;
    }
  }
#endif
  std::fprintf(stderr, "ampacity-webview: cannot stack above window %lu\n",
               helper->above_window);
}

// Ends the processes that WebKit started for this program (the page's web process and the
// network process), which otherwise linger for a second after it has gone, and reaps them.
void end_child_processes() {
  const pid_t self = getpid();
  std::vector<pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
      if (pid <= 0) continue;
      char path[64];
      std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
      FILE* file = std::fopen(path, "r");
      if (file == nullptr) continue;
      char line[512] = {};
      const bool read = std::fgets(line, sizeof line, file) != nullptr;
      std::fclose(file);
      const char* after_name = read ? std::strrchr(line, ')') : nullptr;
      int parent = 0;
      char state = 0;
      if (after_name != nullptr && std::sscanf(after_name + 1, " %c %d", &state, &parent) == 2 &&
          parent == self) {
        children.push_back(pid);
      }
    }
    closedir(proc);
  }
  for (pid_t child : children) kill(child, SIGTERM);
  for (pid_t child : children) {
    int status = 0;
    int waited_ms = 0;
    while (waitpid(child, &status, WNOHANG) == 0 && waited_ms < 1000) {
      g_usleep(5000);
      waited_ms += 5;
    }
    if (waited_ms >= 1000) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  Options options;
  if (!parse_options(argc, argv, &options)) return 2;

  if (!gtk_init_check(&argc, &argv)) {
    say("failed no display");
    return 1;
  }

  GError* error = nullptr;
  gchar* absolute = g_canonicalize_filename(options.file.c_str(), nullptr);
  gchar* folder = g_path_get_dirname(absolute);
  std::string pages_folder = folder;
  g_free(folder);
  if (pages_folder.empty() || pages_folder.back() != '/') pages_folder += '/';
  gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
  g_free(absolute);
  if (uri == nullptr) {
    say(std::string("failed ") + (error != nullptr ? error->message : "bad file name"));
    g_clear_error(&error);
    return 1;
  }

  Helper helper;
  helper.above_window = options.above_window;
  helper.pages_folder = pages_folder;
  helper.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(helper.window);
  gtk_window_set_title(window, "Contact form");
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_gravity(window, GDK_GRAVITY_NORTH_WEST);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // An ephemeral context keeps no cookies, cache or storage on disk: the form needs none.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &helper);
  helper.web_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "settings", settings, nullptr));
  g_object_unref(context);
  g_object_unref(settings);
  webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(helper.web_view), options.zoom);
  gtk_container_add(GTK_CONTAINER(helper.window), helper.web_view);

  g_signal_connect(helper.web_view, "decide-policy", G_CALLBACK(on_decide_policy), &helper);
  g_signal_connect(helper.web_view, "create", G_CALLBACK(on_create), &helper);
  g_signal_connect(helper.web_view, "load-changed", G_CALLBACK(on_load_changed), &helper);
  g_signal_connect(helper.web_view, "load-failed", G_CALLBACK(on_load_failed), &helper);
  g_signal_connect(helper.web_view, "web-process-terminated",
                   G_CALLBACK(on_web_process_terminated), &helper);
  g_signal_connect(helper.window, "delete-event", G_CALLBACK(on_delete), &helper);
  g_signal_connect(helper.window, "key-press-event", G_CALLBACK(on_key_press), &helper);
  g_signal_connect(helper.window, "realize", G_CALLBACK(on_realize), &helper);

  // stdin is read without blocking; its flags are put back on the way out, as the open file
  // may be shared with whoever started the program.
  const int stdin_flags = fcntl(STDIN_FILENO, F_GETFL);
  GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
  g_io_channel_set_encoding(input, nullptr, nullptr);
  g_io_channel_set_flags(input, static_cast<GIOFlags>(g_io_channel_get_flags(input) |
                                                      G_IO_FLAG_NONBLOCK),
                         nullptr);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin,
                 &helper);

  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal_number, on_signal, nullptr);
  }

  place(&helper, options.x, options.y, options.width, options.height);
  gtk_widget_show_all(helper.window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(helper.web_view), uri);
  g_free(uri);

  gtk_main();

  g_signal_handlers_disconnect_by_data(helper.web_view, &helper);
  gtk_widget_destroy(helper.window);
  end_child_processes();
  g_io_channel_unref(input);
  if (stdin_flags != -1) fcntl(STDIN_FILENO, F_SETFL, stdin_flags);
  return 0;
}
