// Keyboard: the app's own numeric keypad, laid over the whole screen.
//
// Show_User_Input opens it for one target field: a dim layer over the visible area with the
// preview field Input_Box and the prompt Input_Text (the overlay, fading in over 700 ms), and
// the key panel growing and rising from below over 400 ms. The keys act when the finger goes
// down and edit the preview text. Done, any touch on the dim layer or the prompt, and
// Clear_Keyboard commit: the panel shrinks away over 400 ms, the preview text becomes the
// target's caption, and the overlay fades out over 400 ms, after which the keypad is gone
// and Keyboard_Window_Active of Functions is cleared. Every way out copies the text.
//
// One keypad at a time. The keypad opened last stays reachable until it has fully closed;
// a commit while it fades out writes the same text into the target once more.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class App;

class Keyboard {
 public:
  // Durations of the keypad's animations, all with in-out exponential easing.
  static constexpr double Fade_In_Ms = 700;
  static constexpr double Panel_Move_Ms = 400;
  static constexpr double Fade_Out_Ms = 400;
  // The overlay's alpha when faded out, and the dim layer's own alpha.
  static constexpr float Faded_Alpha = 0.01f;
  static constexpr float Dim_Alpha = 0.65f;
  // Where the panel comes from and goes back to: its scale and how far below the content
  // area's top its origin lies.
  static constexpr float Panel_Hidden_Scale = 0.1f;
  static constexpr float Panel_Hidden_Y = 600;

  // Loads the module; opens nothing.
  explicit Keyboard(App& app);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Opens the keypad for the input field named `Target`, starting with `Initial_Text` (a
  // text, a number shown in its text form, or null for ""). `Negative` selects the layout
  // with a minus key. Sets Keyboard_Window_Active and returns at once. While a keypad is
  // open this does nothing; a keypad still fading out is ended at once first.
  void Show_User_Input(const std::string& Target, const nlohmann::json& Initial_Text = nullptr,
                       bool Negative = false);

  // Commits the keypad exactly as its Done key does, when one is there; otherwise nothing.
  void Clear_Keyboard();

 private:
  class Keypad;
  App& App_;
  // The keypad opened last, until it has fully closed.
  std::shared_ptr<Keypad> Current_;
};
