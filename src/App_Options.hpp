// The executable's command-line options and the mode they select.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class App_Mode { Window, Headless, Drive };

struct App_Options {
  App_Mode Mode = App_Mode::Window;
  int Screen_Width = 640;  // device pixels
  int Screen_Height = 960;
  std::optional<std::string> Documents_Dir;
  std::optional<std::string> Resources_Dir;
  std::optional<std::string> UI_Language;
  std::optional<std::string> Platform_Name;
  bool Simulator = true;
  std::optional<std::string> Screenshot;  // headless: the PNG written after the start-up
  double Advance_Ms = 1000;               // headless: time run before the screenshot
  bool Exit_After_First_Frame = false;    // headless: one frame step, that frame drawn, exit
  bool Help = false;
};

struct Parsed_App_Options {
  App_Options Options;
  std::string Error;  // empty when the command line was valid
};

// Reads the arguments after the program name. --screenshot implies --headless; --drive is
// headless too and cannot be combined with --screenshot.
Parsed_App_Options Parse_App_Options(const std::vector<std::string>& args);

std::string Usage_Text(const std::string& program);

