/*
 * Turns the argument list into an options record and an error text, in one pass from left to right
 * followed by checks on combinations. Parsing stops at the first error and leaves the record
 * partly filled, so the caller has to look at Error before using Options. The arguments that
 * select a mode are only noted during the pass, and Mode is derived at the end, which makes their
 * order on the command line irrelevant. The help text takes its device names from the presets
 * module that the parser also searches.
 */
#include "App_Options.hpp"

#include <charconv>
#include <cmath>

#include "platform/device_presets.hpp"

namespace {

// Upper limit for each side in parse_screen. The --screen error message and its range are written
// out by hand, so change both together.
constexpr int max_screen_side = 16384;

// Succeeds only if the whole text is one number that fits an int: "12px", an empty text and "+5"
// all fail, while a leading minus is accepted, so callers check the range themselves. On failure
// out may already have changed, as with "12px", which stores 12.
bool parse_int(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Splits at the first x: "640x960" gives 640 and 960, while "640x960x2" leaves "960x2" for the
// height and is refused. A zero or negative side is refused too. w and h may be overwritten even
// when the result is false.
bool parse_screen(const std::string& text, int& w, int& h) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  if (!parse_int(text.substr(0, x), w) || !parse_int(text.substr(x + 1), h)) return false;
  return w > 0 && h > 0 && w <= max_screen_side && h <= max_screen_side;
}

}  // namespace

Parsed_App_Options Parse_App_Options(const std::vector<std::string>& args) {
  Parsed_App_Options result;
  App_Options& o = result.Options;
  bool headless = false, drive = false, screen_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the value and moves i onto it, so the loop does not read it again
    // as an option. A missing or empty value sets Error. The text is not examined further, so
    // whatever follows the option is its value, even if it starts with dashes.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        result.Error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      // Does not end the pass, so a bad argument after --help still produces an error.
      o.Help = true;
    } else if (arg == "--headless") {
      headless = true;
    } else if (arg == "--drive") {
      drive = true;
    } else if (arg == "--exit-after-first-frame") {
      o.Exit_After_First_Frame = true;
      headless = true;
    } else if (arg == "--simulator") {
      o.Simulator = true;
    } else if (arg == "--no-simulator") {
      o.Simulator = false;
    } else if (arg == "--screen" || arg == "--device") {
      if (!value(v)) return result;
      // One flag serves both options because they fill the same two fields; a repeated --screen is
      // refused as well.
      if (screen_given) {
        result.Error = "give one --screen or --device";
        return result;
      }
      screen_given = true;
      if (arg == "--screen") {
        if (!parse_screen(v, o.Screen_Width, o.Screen_Height)) {
          result.Error = "--screen wants WIDTHxHEIGHT in device pixels (1 to 16384), got '" + v + "'";
          return result;
        }
      } else {
        const platform::Device_Preset* preset = platform::find_device_preset(v);
        if (preset == nullptr) {
          result.Error = "--device wants " + platform::device_preset_names() + ", got '" + v + "'";
          return result;
        }
        o.Screen_Width = preset->width;
        o.Screen_Height = preset->height;
      }
    } else if (arg == "--documents") {
      if (!value(v)) return result;
      o.Documents_Dir = v;
    } else if (arg == "--resources") {
      if (!value(v)) return result;
      o.Resources_Dir = v;
    } else if (arg == "--ui-language") {
      if (!value(v)) return result;
      o.UI_Language = v;
    } else if (arg == "--platform") {
      if (!value(v)) return result;
      o.Platform_Name = v;
    } else if (arg == "--screenshot") {
      if (!value(v)) return result;
      o.Screenshot = v;
    } else if (arg == "--advance") {
      if (!value(v)) return result;
      int ms = 0;
      // The limit is one hour. The test for a negative number is needed because parse_int accepts
      // a minus sign.
      if (!parse_int(v, ms) || ms < 0 || ms > 3'600'000) {
        result.Error = "--advance wants milliseconds from 0 to 3600000, got '" + v + "'";
        return result;
      }
      o.Advance_Ms = ms;
    } else {
      result.Error = "unknown option '" + arg + "'";
      return result;
    }
  }
  // Tested after the loop so that the pair is caught whichever of the two came first.
  if (drive && o.Screenshot) {
    result.Error = "--drive and --screenshot do not go together";
    return result;
  }
  if (o.Exit_After_First_Frame && (drive || o.Screenshot)) {
    result.Error = "--exit-after-first-frame goes with neither --drive nor --screenshot";
    return result;
  }
  // Drive comes first, so "--headless --drive" gives Drive. "--screenshot a.png" alone gives
  // Headless, and with none of these Mode keeps its default, Window.
  if (drive) {
    o.Mode = App_Mode::Drive;
  } else if (headless || o.Screenshot) {
    o.Mode = App_Mode::Headless;
  }
  return result;
}

// The defaults shown here, such as 640x960 and 1000, repeat the initial values in App_Options and
// have to follow them.
std::string Usage_Text(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "Runs Conductor Ampacity in a window, headless, or under the automation driver.\n"
         "\n"
         "Modes:\n"
         "  (none)              a desktop window\n"
         "  --headless          offscreen: run the start-up, advance the clock, exit\n"
         "  --screenshot FILE   headless, then write the frame to FILE as PNG\n"
         "  --advance MS        headless: milliseconds to run before the screenshot (1000)\n"
         "  --drive             headless, one JSON command per line on stdin (docs/driver.md)\n"
         "  --exit-after-first-frame  headless: start, draw the first frame of the menu, exit\n"
         "\n"
         "Options of every mode:\n"
         "  --screen WxH        screen size in device pixels (640x960)\n"
         "  --device NAME       screen preset: " +
         platform::device_preset_list() +
         "\n"
         "  --documents DIR     the documents folder (holds User_Settings.json)\n"
         "  --resources DIR     the resource folder\n"
         "  --ui-language TEXT  the device's UI language, e.g. es\n"
         "  --platform NAME     the operating system's name, e.g. Android\n"
         "  --simulator         report running in the desktop simulator (the default)\n"
         "  --no-simulator      report running on a device\n"
         "  --help              this text\n"
         "\n"
         "Instead of the app (with any mode and option above):\n"
         "  --gallery           the widget toolkit's gallery: every widget kind and every icon\n"
         "  --gallery-dialogs   the gallery's page of lists and dialogs\n"
         "  --demo              a small stand-in app of two scenes, which the driver's own tests run\n";
}

