// The monkey on each screen shape, under the seeds CI runs. AMPACITY_MONKEY_EVENTS sets the
// events per screen (6,667 by default: 20,000 over the three) and AMPACITY_MONKEY_SEED the
// seed, to replay a failure or for the long run (scripts/monkey-long.sh).
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "Monkey.hpp"
#include "platform/device_presets.hpp"

namespace {

struct Screen {
  const char* Label;
  int Width;
  int Height;
  std::uint64_t Seed;
};

// The device preset of that name (the executable's --device) under a seed.
Screen On_Device(const char* name, std::uint64_t seed) {
  const platform::Device_Preset* preset = platform::find_device_preset(name);
  if (preset == nullptr) return {name, 0, 0, seed};
  return {preset->name, preset->width, preset->height, seed};
}

long Env_Number(const char* name, long fallback) {
  const char* v = getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end != nullptr && *end == '\0' && n > 0 ? n : fallback;
}

constexpr long CI_Events_Per_Screen = 6667;

class Monkey_Run : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    ASSERT_GT(GetParam().Width, 0) << "no device preset " << GetParam().Label;
    std::string pattern = (std::filesystem::temp_directory_path() / "ampacity-monkey-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Documents = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Documents, ec);
  }
  // The run's options for this screen: its seed and `events` unless the environment sets them.
  Monkey_Options Options(const char* events_variable, long events) const {
    const Screen& screen = GetParam();
    Monkey_Options options;
    options.Seed = static_cast<std::uint64_t>(Env_Number("AMPACITY_MONKEY_SEED", static_cast<long>(screen.Seed)));
    options.Events = Env_Number(events_variable, events);
    options.Width = screen.Width;
    options.Height = screen.Height;
    options.Documents = Documents;
    options.Label = screen.Label;
    return options;
  }
  std::string Documents;
};

TEST_P(Monkey_Run, InvariantsHoldAfterEveryEvent) {
  const Screen& screen = GetParam();
  const Monkey_Options options = Options("AMPACITY_MONKEY_EVENTS", CI_Events_Per_Screen);
  const Monkey_Result result = Run_Monkey(options);

  std::string reached;
  for (const auto& r : result.Reached) reached += r + " ";
  std::cout << "monkey seed " << options.Seed << " on " << screen.Label << ": " << result.Events_Run << " events, "
            << result.Restarts << " fresh starts; reached " << reached << "\n";
  if (!result.Ok) {
    std::string recent;
    for (const auto& r : result.Recent) recent += "    " + r + "\n";
    FAIL() << result.Failure << "\n  the last events:\n" << recent;
  }
  // The bias towards widgets and texts brings a run of this length everywhere.
  if (options.Events >= CI_Events_Per_Screen) {
    for (const auto& target : Monkey_Targets()) {
      EXPECT_TRUE(result.Reached.count(target)) << target << " was never reached";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, Monkey_Run,
                         ::testing::Values(On_Device("2x3", 20261), On_Device("9x16", 20262),
                                           On_Device("3x4", 20263)),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.Label); });

// The same monkey drawing every frame, with each partly redrawn frame compared against the
// frame drawn whole (the painter aborts with the first differing pixel and the items over it).
// AMPACITY_DRAWN_MONKEY_EVENTS sets the events per screen.
class Drawn_Monkey_Run : public Monkey_Run {};

// Every frame is drawn twice (partly, then whole to compare): sanitizer builds run fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr long Drawn_Events_Per_Screen = 100;
#else
constexpr long Drawn_Events_Per_Screen = 400;
#endif

// Then the same events again with the frames left to layers, as for the web page, which
// composes a still screen, its translucent shadings and what lies above each itself: each
// level's image is also compared with its items drawn whole.
TEST_P(Drawn_Monkey_Run, RedrawnFramesEqualWholeFrames) {
  const Screen& screen = GetParam();
  Monkey_Options options = Options("AMPACITY_DRAWN_MONKEY_EVENTS", Drawn_Events_Per_Screen);
  options.Draw_Frames = true;
  long events = 0;
  std::string failure;
  for (const char* check : {"1", "layers"}) {
    setenv("AMPACITY_CHECK_REDRAWS", check, 1);
    const Monkey_Result result = Run_Monkey(options);
    unsetenv("AMPACITY_CHECK_REDRAWS");
    events += result.Events_Run;
    if (!result.Ok) {
      failure = result.Failure + " (AMPACITY_CHECK_REDRAWS=" + check + ")";
      break;
    }
  }
  std::cout << "drawn monkey seed " << options.Seed << " on " << screen.Label << ": " << events << " events\n";
  if (!failure.empty()) FAIL() << failure;
}

INSTANTIATE_TEST_SUITE_P(Screens, Drawn_Monkey_Run,
                         ::testing::Values(On_Device("2x3", 30261), On_Device("9x16", 30262)),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.Label); });

}  // namespace
