/*
 * Carries a command line through to a finished run: it parses the options, settles the two
 * folders, fills the session's options, creates the session and runs the selected mode. Each stage
 * leaves early when it fails, so a session is created only with a usable documents folder. A
 * missing resource folder stops the run only if the user named it. Failures are reported on
 * stderr, which leaves stdout to the help text, the console lines or the driver's answers.
 */
#include "App_Run.hpp"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "App_Options.hpp"

namespace {

// Returns the exit code itself, so a caller can report and leave in one statement.
int Bad_Options(const std::string& program, const std::string& reason) {
  std::cerr << program << ": " << reason << "\n" << Usage_Text(program);
  return 2;
}

}  // namespace

int Run_Mode(int argc, char** argv, const platform::App_Identity& identity, const platform::App_Builder& build) {
  // argc can be 0 and argv[0] null, hence the fixed name. Otherwise the folder part is dropped:
  // "/usr/bin/tool" becomes "tool".
  const std::string program = argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "ampacity";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const Parsed_App_Options parsed = Parse_App_Options(args);
  // Comes before the test for Help, so --help together with a bad option ends with code 2.
  if (!parsed.Error.empty()) return Bad_Options(program, parsed.Error);
  const App_Options& options = parsed.Options;
  if (options.Help) {
    std::cout << Usage_Text(program);
    return 0;
  }

  namespace fs = std::filesystem;
  std::error_code ec;
  // value_or evaluates its argument first, so the search runs even when --resources was given.
  std::string resources = options.Resources_Dir.value_or(
      platform::sdl::find_resources_dir(argc > 0 ? argv[0] : "", identity.share_folder));
  if (options.Resources_Dir && !fs::is_directory(resources, ec)) {
    return Bad_Options(program, "--resources: no folder " + resources);
  }
  if (resources.empty()) std::cerr << program << ": no resource folder found; images and fonts will be missing\n";

  std::string documents = options.Documents_Dir.value_or("");
  if (documents.empty() && !options.Documents_Dir) {
    documents = platform::sdl::default_documents_dir(identity.maker, identity.name);
  }
  if (documents.empty()) return Bad_Options(program, "no documents folder; give --documents DIR");
  fs::create_directories(documents, ec);
  // This test decides, not the error code of the creation: it catches a folder that could not be
  // made as well as a path that is an ordinary file.
  if (!fs::is_directory(documents, ec)) return Bad_Options(program, "--documents: cannot use folder " + documents);

  platform::Session_Options session_options;
  session_options.identity = identity;
  session_options.screen_width = options.Screen_Width;
  session_options.screen_height = options.Screen_Height;
  session_options.headless = options.Mode != App_Mode::Window;
  // The driver keeps every request and performs none; its stdout carries only answers.
  session_options.recording = options.Mode == App_Mode::Drive;
  session_options.resources_dir = resources;
  session_options.documents_dir = documents;
  // The link leads to the running binary even when argv[0] is a bare name found through PATH. If
  // it cannot be read, the folder part of argv[0] is used, which is empty for a bare name.
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  session_options.executable_dir = ec ? fs::path(argc > 0 ? argv[0] : "").parent_path().string()
                                      : executable.parent_path().string();
  session_options.ui_language = options.UI_Language;
  session_options.platform_name = options.Platform_Name;
  session_options.simulator = options.Simulator;
  session_options.console_stream = options.Mode == App_Mode::Drive ? &std::cerr : &std::cout;

  std::string error;
  auto session = platform::App_Session::create(session_options, build, &error);
  if (!session) {
    std::cerr << program << ": cannot start: " << error << "\n";
    return 1;
  }

  switch (options.Mode) {
    case App_Mode::Window:
      session->run_window();
      return 0;
    case App_Mode::Headless:
      // Looked at only here, since the parser makes this option headless and refuses it with
      // --drive.
      if (options.Exit_After_First_Frame) {
        // The first frame step of the fade into the menu, drawn as the window would show it.
        session->run_first_frame();
        return 0;
      }
      if (!session->run_headless(options.Advance_Ms, options.Screenshot, error)) {
        std::cerr << program << ": " << error << "\n";
        return 1;
      }
      return 0;
    case App_Mode::Drive:
      session->run_driver(std::cin, std::cout);
      return 0;
  }
  return 0;
}
