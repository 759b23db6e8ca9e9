// The monkey: seeded random touches, drags, keys and time steps on a running app, with the
// app's invariants checked after every event.
//
// Each event is one of: a tap on a visible widget picked from the display tree, a tap on a
// visible text, a tap at a random point, a drag, a key (mostly "back" and "b"), or a long
// wait; every event is followed by a random time step. After the event and after the time
// step the checker asserts:
//   - widget names are unique in the tree;
//   - each modal-state flag is true exactly while its window, alert, exit dialog or keypad
//     exists (the keypad flag may be false while the keypad still fades out after the back
//     key committed it);
//   - at most one dialog is open (the contact form over the contact window counts as one);
//   - User_Settings.json loads as a valid settings record.
// When the app asks to end (the exit dialog's Yes, the terms' Decline) a fresh app starts on
// the same documents folder and the run goes on.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct Monkey_Options {
  std::uint64_t Seed = 1;
  int Width = 640;  // device pixels
  int Height = 960;
  long Events = 1000;
  std::string Documents;  // an existing, writable folder
  std::string Label;      // the screen's name in the test ("2x3"), for the replay line
  bool Draw_Frames = false;  // draw every frame as the window's loop would (see Monkey::advance)
};

struct Monkey_Result {
  bool Ok = true;
  long Events_Run = 0;       // events completed (the failing one not included)
  std::string Failure;       // what broke, with the seed and event number to replay it
  std::vector<std::string> Recent;  // the last events before the end, oldest first
  std::set<std::string> Reached;    // screens, windows and overlays seen
  int Restarts = 0;
};

Monkey_Result Run_Monkey(const Monkey_Options& options);

// Everything a run should reach: both scenes, every dialog window, the contact form, the
// keypad, an alert, the exit dialog and the apps list.
const std::vector<std::string>& Monkey_Targets();
