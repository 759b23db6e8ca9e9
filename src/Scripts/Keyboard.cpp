// The keypad overlay: its building, keys, commit and closing.
#include "Scripts/Keyboard.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "App.hpp"
#include "Scripts/Functions.hpp"
#include "Scripts/Number_Text.hpp"
#include "platform/easing.hpp"
#include "widgets/input_field.hpp"
#include "widgets/text_box.hpp"
#include "widgets/toolkit.hpp"

namespace {

using platform::Box;
using platform::Color;
using platform::Fill;

const Color White{1, 1, 1, 1};
const Color Light_Grey{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
const Color Mid_Grey{120 / 255.0f, 120 / 255.0f, 120 / 255.0f, 1};
const Color Black{0, 0, 0, 1};

constexpr float Outline_Width = 2;
constexpr float Key_Bar_Height = 40;
constexpr float Done_Width = 80;
constexpr float Done_Height = 30;
constexpr float Done_Centre_From_Right = 55;
// A pressed key looks released again once the finger comes this close to its edge.
constexpr float Release_Margin = 10;
constexpr float Preview_Width = 225;
constexpr float Preview_Top = 20;
constexpr float Prompt_Top = 70;
constexpr float Overlay_Text_Size = 20;
constexpr float Digit_Size = 26;
constexpr float Sign_Size = 36;  // point and minus
// A caption is centred by its line box, which centres a digit's ink; the point's ink sits on
// the baseline, the minus's a little below the middle. These raise them, as a share of their
// size, until their ink is centred as a digit's is.
constexpr float Point_Raise = 0.25f;
constexpr float Minus_Raise = 0.05f;
constexpr float Delete_Size = 20;
constexpr float Done_Size = 16;


const char* const Theme_Name = "Torvane_Theme";
const char* const Preview_Name = "Input_Box";
const char* const Prompt_Name = "Input_Text";

enum class Key_Action { append_digit, append_point, append_minus, remove_last, done };

// Whether a double holds the number that `text` spells, minus signs aside. The keypad takes
// no digit that would make it spell more than that: OK then never meets a number too large to
// read and drop. Length alone is no limit (leading zeros and decimals may run on).
bool Holds_A_Number(std::string text) {
  // `text` is a copy, so the caller's text keeps its minus signs: "-12" is tested as "12".
  std::erase(text, '-');
  return Read_Number(text).has_value();
}

// The text without its last character (a whole UTF-8 sequence); "" stays "".
std::string Without_Last_Character(std::string text) {
  if (text.empty()) return text;
  // Steps back over UTF-8 continuation bytes (binary 10xxxxxx) to the byte that starts the
  // character. In "5°", bytes 35 C2 B0, it goes from index 2 to 1, and the erase leaves "5".
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.erase(end);
  return text;
}

// A string is taken as it is, with no check that it spells a number. Null, true, false, arrays and
// objects give "".
std::string Initial_Text_Of(const nlohmann::json& initial) {
  if (initial.is_string()) return initial.get<std::string>();
  if (initial.is_number()) return Number_To_Text(initial.get<double>());
  return "";
}

platform::Tween Eased(double time_ms) {
  platform::Tween tween;
  tween.time_ms = time_ms;
  tween.easing = platform::easing::in_out_expo;
  return tween;
}

// The keypad holds plain pointers to nodes it does not own. The token from a node's life() tells
// whether that node still exists, so test it before following the pointer.
bool Alive(const std::weak_ptr<void>& life) { return !life.expired(); }

}  // namespace

// One keypad, from its opening until its closing fade has ended.
class Keyboard::Keypad : public std::enable_shared_from_this<Keypad> {
 public:
  Keypad(App& app, std::string target) : App_(app), Target_(std::move(target)) {}

  // Call it once a shared_ptr owns the object: the handlers built here take weak_from_this(),
  // which is empty before that, and an empty one would make every touch do nothing.
  void Open(const std::string& initial_text, bool negative);
  // Done, the dim layer, the prompt and Clear_Keyboard end here.
  void Commit();
  // Shrinks the panel away and then removes it; nothing once it is closing or gone.
  void Close_Panel();
  // Removes whatever is left of the keypad at once and clears Keyboard_Window_Active.
  void Finish();

  bool Fading_Out() const { return Fading_Out_; }
  bool Finished() const { return Finished_; }

 private:
  // The pointers lead into the panel's nodes and hold only while the panel is alive. `character`
  // is empty for Delete and Done.
  struct Key {
    platform::Rect* body = nullptr;
    platform::Text* caption = nullptr;
    Key_Action action = Key_Action::append_digit;
    std::string character;
  };

  void Build_Overlay(const std::string& initial_text);
  void Build_Panel(bool negative);
  void Add_Key(const Box& box, const std::string& caption, float size, Key_Action action,
               const std::string& character);
  void Show_Look(std::size_t key, bool pressed);
  // A touch on a key (every phase is the key's).
  void On_Key_Touch(std::size_t key, const platform::Touch_Event& event);
  // Any other touch the keypad sees: a key pressed by that finger looks released again
  // unless the finger is still well inside it.
  void Follow_Finger(const platform::Touch_Event& event);
  void Release_Pressed_Key();
  void Run(const Key& key);

  widgets::Input_Field* Preview() const {
    return Alive(Preview_Life_) ? Preview_ : nullptr;
  }
  platform::Stage& Stage() const { return App_.Stage(); }
  // A touch handler that forwards to this keypad while it exists and always takes the touch.
  template <class F>
  platform::Touch_Handler Handler(F f) {
    // Held weakly, so a handler left in a node does not prolong the keypad's life. lock() then
    // keeps the keypad in place until f returns, even if f leads to its end.
    std::weak_ptr<Keypad> weak = weak_from_this();
    return [weak, f](platform::Node&, const platform::Touch_Event& event) {
      if (auto pad = weak.lock()) f(*pad, event);
      return true;
    };
  }

  App& App_;
  // The field is looked up by this name at each commit instead of being held by pointer, as it may
  // vanish while the keypad is open.
  std::string Target_;
  platform::Group* Overlay_ = nullptr;
  std::weak_ptr<void> Overlay_Life_;
  platform::Rect* Dim_Layer_ = nullptr;
  std::weak_ptr<void> Dim_Layer_Life_;
  widgets::Input_Field* Preview_ = nullptr;
  std::weak_ptr<void> Preview_Life_;
  widgets::Text_Box* Prompt_ = nullptr;
  std::weak_ptr<void> Prompt_Life_;
  platform::Group* Panel_ = nullptr;
  std::weak_ptr<void> Panel_Life_;
  // Handlers and Pressed_ refer to keys by index, so entries are added but not removed or
  // reordered.
  std::vector<Key> Keys_;
  // The key whose pressed look shows, and the finger that pressed it.
  std::optional<std::size_t> Pressed_;
  // Means something only while Pressed_ holds a key.
  int Pressed_Finger_ = 0;
  platform::Transition_Id Fade_In_ = 0;
  platform::Transition_Id Rise_ = 0;
  // These three flags only go from false to true: a keypad serves one opening, and the next
  // opening needs a new object.
  bool Panel_Closing_ = false;
  bool Fading_Out_ = false;
  bool Finished_ = false;
};

void Keyboard::Keypad::Open(const std::string& initial_text, bool negative) {
  App_.Functions().Keyboard_Window_Active = true;
  Build_Overlay(initial_text);
  platform::Tween fade = Eased(Fade_In_Ms);
  fade.alpha = 1;
  Fade_In_ = Stage().transitions().to(*Overlay_, std::move(fade));
  Build_Panel(negative);
}

void Keyboard::Keypad::Build_Overlay(const std::string& initial_text) {
  const Box visible = Stage().visible();
  Overlay_ = &Stage().root().add<platform::Group>();
  Overlay_->name = "Keypad_Overlay";
  Overlay_->alpha = Faded_Alpha;
  Overlay_Life_ = Overlay_->life();

  Dim_Layer_ = &Overlay_->add<platform::Rect>(visible.w, visible.h);
  Dim_Layer_->name = "Keypad_Dim_Layer";
  Dim_Layer_->position = {visible.x, visible.y};
  Dim_Layer_->fill = Fill::solid(Black);
  Dim_Layer_->alpha = Dim_Alpha;
  Dim_Layer_Life_ = Dim_Layer_->life();
  // Runs for every phase of a touch, so one tap can call Commit several times; Commit starts its
  // animations only once. Follow_Finger comes first, to release a key whose finger has slid out
  // here.
  Dim_Layer_->on_touch = Handler([](Keypad& pad, const platform::Touch_Event& event) {
    pad.Follow_Finger(event);
    pad.Commit();
  });

  widgets::Toolkit& toolkit = App_.Toolkit();
  const Language_Table& language = *App_.Functions().Language;

  widgets::Input_Field_Options preview;
  preview.name = Preview_Name;
  preview.theme = Theme_Name;
  preview.parent = *Overlay_;
  preview.x = "center";
  preview.y = Preview_Top;
  preview.width = Preview_Width;
  preview.font_size = Overlay_Text_Size;
  preview.display_only = true;
  Preview_ = toolkit.create<widgets::Input_Field>(std::move(preview));
  if (Preview_ != nullptr) {
    Preview_Life_ = Preview_->life();
    Preview_->set_caption(initial_text);
    // The preview only shows the text: a touch on it does nothing and stays there.
    const Box frame = Preview_->frame();
    auto& guard = Overlay_->add<platform::Rect>(frame.w, frame.h);
    guard.name = "Keypad_Preview_Guard";
    guard.position = {frame.x, frame.y};
    guard.fill = Fill{};
    guard.on_touch = Handler([](Keypad& pad, const platform::Touch_Event& event) { pad.Follow_Finger(event); });
  }

  widgets::Text_Box_Options prompt;
  prompt.name = Prompt_Name;
  prompt.theme = Theme_Name;
  prompt.parent = *Overlay_;
  prompt.x = 0;
  prompt.y = Prompt_Top;
  prompt.width = Stage().geometry().content_width;
  prompt.caption = language.Entry(Language_Entry::Keypad_Prompt);
  prompt.color = White;
  prompt.font_size = Overlay_Text_Size;
  prompt.align = platform::Align::center;
  // Lets touches on the prompt pass to the dim layer, whose handler commits.
  prompt.takes_touches = false;
  Prompt_ = toolkit.create<widgets::Text_Box>(std::move(prompt));
  if (Prompt_ != nullptr) Prompt_Life_ = Prompt_->life();
}

void Keyboard::Keypad::Build_Panel(bool negative) {
  const platform::Content_Geometry& geometry = Stage().geometry();
  const Box visible = geometry.visible;
  // The strip of the visible area above the content area.
  const float strip = -visible.y;
  // The key area takes two fifths of the height from the visible top to the content area's bottom.
  // With a content height of 480 and a visible.y of -44, strip is 44 and the area is 524 / 2.5 =
  // 209.6 high; if visible.h is 568, area_top is 358.4 and bar_top 318.4.
  const float area_height = (geometry.content_height + strip) / 2.5f;
  // The panel's local units: its origin at rest lies at the content area's left edge and the
  // visible area's top.
  const float area_top = visible.h - area_height;
  const float bar_top = area_top - Key_Bar_Height;

  Panel_ = &Stage().root().add<platform::Group>();
  Panel_->name = "Keypad_Panel";
  Panel_Life_ = Panel_->life();
  Panel_->position = {0, Panel_Hidden_Y};
  Panel_->x_scale = Panel_->y_scale = Panel_Hidden_Scale;

  // The surfaces take the touches that fall between keys, which would otherwise reach the dim
  // layer and commit.
  auto add_surface = [&](const char* name, const Box& box) {
    auto& rect = Panel_->add<platform::Rect>(box.w, box.h);
    rect.name = name;
    rect.position = {box.x, box.y};
    rect.fill = Fill::gradient(White, Light_Grey);
    rect.stroke = Black;
    rect.stroke_width = Outline_Width;
    rect.on_touch = Handler([](Keypad& pad, const platform::Touch_Event& event) { pad.Follow_Finger(event); });
  };
  add_surface("Keypad_Key_Area", {visible.x, area_top, visible.w, area_height});
  add_surface("Keypad_Key_Bar", {visible.x, bar_top, visible.w, Key_Bar_Height});

  const float cell_w = visible.w / 3;
  const float cell_h = area_height / 4;
  auto cell = [&](int row, int column) {
    return Box{visible.x + static_cast<float>(column) * cell_w, area_top + static_cast<float>(row) * cell_h, cell_w,
               cell_h};
  };
  // Digits run left to right and downward from 1: 6 gives row 5 / 3 = 1 and column 5 % 3 = 2, the
  // right end of the second row.
  for (int digit = 1; digit <= 9; ++digit) {
    const std::string text(1, static_cast<char>('0' + digit));
    Add_Key(cell((digit - 1) / 3, (digit - 1) % 3), text, Digit_Size, Key_Action::append_digit, text);
  }
  const Language_Table& language = *App_.Functions().Language;
  const Box sign_cell = cell(3, 0);
  // Both layouts use the same bottom left cell. With `negative` it is split into halves, minus on
  // the left and point on the right; the other keys stay where they are.
  if (negative) {
    Add_Key({sign_cell.x, sign_cell.y, sign_cell.w / 2, sign_cell.h}, "-", Sign_Size, Key_Action::append_minus, "-");
    Add_Key({sign_cell.x + sign_cell.w / 2, sign_cell.y, sign_cell.w / 2, sign_cell.h}, ".", Sign_Size,
            Key_Action::append_point, ".");
  } else {
    Add_Key(sign_cell, ".", Sign_Size, Key_Action::append_point, ".");
  }
  Add_Key(cell(3, 1), "0", Digit_Size, Key_Action::append_digit, "0");
  Add_Key(cell(3, 2), language.Entry(Language_Entry::Keypad_Delete), Delete_Size, Key_Action::remove_last, "");
  // Done's centre lies 55 units in from the visible right edge, so with a width of 80 the key ends
  // 55 - 40 = 15 units short of it.
  const float done_centre_x = visible.x + visible.w - Done_Centre_From_Right;
  const float done_centre_y = bar_top + Key_Bar_Height / 2;
  Add_Key({done_centre_x - Done_Width / 2, done_centre_y - Done_Height / 2, Done_Width, Done_Height},
          language.Entry(Language_Entry::Keypad_Done), Done_Size, Key_Action::done, "");

  platform::Tween rise = Eased(Panel_Move_Ms);
  // Local y 0 comes to rest at visible.y, so the key area's lower edge, at local visible.h, lands
  // on the bottom of the visible area.
  rise.y = visible.y;
  rise.x_scale = 1;
  rise.y_scale = 1;
  Rise_ = Stage().transitions().to(*Panel_, std::move(rise));
}

void Keyboard::Keypad::Add_Key(const Box& box, const std::string& caption, float size, Key_Action action,
                               const std::string& character) {
  std::string name = "Keypad_Key_";
  switch (action) {
    case Key_Action::append_digit: name += character; break;
    case Key_Action::append_point: name += "Point"; break;
    case Key_Action::append_minus: name += "Minus"; break;
    case Key_Action::remove_last: name += "Delete"; break;
    case Key_Action::done: name += "Done"; break;
  }
  auto& group = Panel_->add<platform::Group>();
  group.name = name;
  group.position = {box.x, box.y};
  auto& body = group.add<platform::Rect>(box.w, box.h);
  body.name = name + "_Body";
  body.stroke = Black;
  body.stroke_width = Outline_Width;
  platform::Text_Style style;
  style.font = "";  // the device's bold system font
  style.size = size;
  style.align = platform::Align::center;
  auto& text = group.add<platform::Text>(caption, style);
  text.name = name + "_Caption";
  text.width = box.w;
  text.ellipsis = false;
  const float line_height = Stage().metrics().line_height(style.font, size);
  // y grows downward, so the raise is subtracted below. At size 36 the point goes up 9 units and
  // the minus 1.8; digits and words stay centred by their line box.
  const float raise = action == Key_Action::append_point   ? Point_Raise * size
                      : action == Key_Action::append_minus ? Minus_Raise * size
                                                           : 0;
  text.position = {0, (box.h - line_height) / 2 - raise};

  // The handler captures this index and not a pointer to the entry, since a later push_back may
  // move the entries in memory.
  const std::size_t index = Keys_.size();
  Keys_.push_back({&body, &text, action, character});
  Show_Look(index, false);
  body.on_touch =
      Handler([index](Keypad& pad, const platform::Touch_Event& event) { pad.On_Key_Touch(index, event); });
}

void Keyboard::Keypad::Show_Look(std::size_t key, bool pressed) {
  // The keypad can outlive its panel, and the pointers in Keys_ are then invalid.
  if (!Alive(Panel_Life_) || key >= Keys_.size()) return;
  Key& k = Keys_[key];
  k.body->fill = pressed ? Fill::gradient(Light_Grey, White) : Fill::gradient(White, Light_Grey);
  k.caption->style.color = pressed ? Fill::gradient(Black, Mid_Grey) : Fill::gradient(Mid_Grey, Black);
}

void Keyboard::Keypad::On_Key_Touch(std::size_t key, const platform::Touch_Event& event) {
  if (event.phase == platform::Touch_Phase::began) {
    // A second finger takes over from the first. The old key is released before Pressed_ is
    // overwritten, or it would keep its pressed look: later events of the first finger no longer
    // match Pressed_Finger_.
    Release_Pressed_Key();
    Show_Look(key, true);
    Pressed_ = key;
    Pressed_Finger_ = event.finger;
    Run(Keys_[key]);
    return;
  }
  Follow_Finger(event);
}

void Keyboard::Keypad::Follow_Finger(const platform::Touch_Event& event) {
  if (!Pressed_ || event.finger != Pressed_Finger_) return;
  if (event.phase != platform::Touch_Phase::moved || !Alive(Panel_Life_)) {
    Release_Pressed_Key();
    return;
  }
  const platform::Rect& body = *Keys_[*Pressed_].body;
  // Converting to the body's own coordinates allows for the panel's position and scale, so the
  // test also holds while the panel is still growing.
  const platform::Point p = body.content_to_local(event.position);
  // The bounds are strict. On Done, 80 by 30, the finger must stay within 10 < x < 70 and 10 < y <
  // 20.
  const bool well_inside = p.x > Release_Margin && p.y > Release_Margin && p.x < body.width - Release_Margin &&
                           p.y < body.height - Release_Margin;
  // Pressed_ is emptied too, so sliding back onto the key does not light it again.
  if (!well_inside) Release_Pressed_Key();
}

void Keyboard::Keypad::Release_Pressed_Key() {
  if (!Pressed_) return;
  // Must come before the reset, which discards the index.
  Show_Look(*Pressed_, false);
  Pressed_.reset();
}

void Keyboard::Keypad::Run(const Key& key) {
  if (key.action == Key_Action::done) {
    Commit();
    return;
  }
  widgets::Input_Field* preview = Preview();
  if (preview == nullptr) return;
  const std::string text = preview->caption();
  std::string edited = text;
  switch (key.action) {
    case Key_Action::append_digit:
      if (Holds_A_Number(text + key.character)) edited += key.character;
      break;
    case Key_Action::append_point:
    case Key_Action::append_minus:
      // One point and one minus at most: with "1.5" a further point leaves the text as it is.
      if (text.find(key.character) == std::string::npos) edited += key.character;
      break;
    case Key_Action::remove_last: edited = Without_Last_Character(text); break;
    case Key_Action::done: break;
  }
  preview->set_caption(edited);
}

// May be called repeatedly: each call copies the text while the preview exists, but the panel's
// closing and the fade start only once.
void Keyboard::Keypad::Commit() {
  Close_Panel();
  if (widgets::Input_Field* preview = Preview()) {
    const std::string text = preview->caption();
    // A target that is gone drops the text.
    if (widgets::Widget* target = App_.Toolkit().find(Target_)) target->set_caption(text);
  }
  if (Fading_Out_ || !Alive(Overlay_Life_)) return;
  Fading_Out_ = true;
  platform::Transitions& transitions = Stage().transitions();
  // A fade in that is still running would otherwise go on driving the same alpha against the fade
  // out.
  transitions.cancel(Fade_In_);
  platform::Tween fade = Eased(Fade_Out_Ms);
  fade.alpha = Faded_Alpha;
  // The keypad may be finished and replaced before the fade ends; through the weak pointer a late
  // callback then finds nothing and does nothing.
  std::weak_ptr<Keypad> weak = weak_from_this();
  fade.on_complete = [weak] {
    if (auto pad = weak.lock()) pad->Finish();
  };
  transitions.to(*Overlay_, std::move(fade));
}

void Keyboard::Keypad::Close_Panel() {
  if (Panel_Closing_ || !Alive(Panel_Life_)) return;
  Panel_Closing_ = true;
  platform::Transitions& transitions = Stage().transitions();
  transitions.cancel(Rise_);
  platform::Tween shrink = Eased(Panel_Move_Ms);
  shrink.y = Panel_Hidden_Y;
  shrink.x_scale = Panel_Hidden_Scale;
  shrink.y_scale = Panel_Hidden_Scale;
  std::weak_ptr<Keypad> weak = weak_from_this();
  shrink.on_complete = [weak] {
    if (auto pad = weak.lock()) {
      // The index leads to nodes that are about to be removed, so it is dropped first.
      pad->Pressed_.reset();
      // Finish may already have removed the panel, because the shrink and the fade out both last
      // 400 ms and either may end first.
      if (Alive(pad->Panel_Life_)) pad->Panel_->remove_self();
    }
  };
  transitions.to(*Panel_, std::move(shrink));
}

void Keyboard::Keypad::Finish() {
  if (Finished_) return;
  Finished_ = true;
  // Makes a later Commit stop before it starts a fade.
  Fading_Out_ = true;
  App_.Functions().Keyboard_Window_Active = false;
  Pressed_.reset();
  // The contents go before the overlay that holds them, and each is tested since it may have gone
  // already.
  if (widgets::Input_Field* preview = Preview()) preview->destroy();
  if (Alive(Prompt_Life_)) Prompt_->destroy();
  if (Alive(Dim_Layer_Life_)) Dim_Layer_->remove_self();
  if (Alive(Overlay_Life_)) Overlay_->remove_self();
  if (Alive(Panel_Life_)) Panel_->remove_self();
}

Keyboard::Keyboard(App& app) : App_(app) {}

Keyboard::~Keyboard() {
  // The nodes go at once, with no fade and without the copy that Commit makes. Finish uses App_,
  // so the app must still be alive here.
  if (Current_) Current_->Finish();
}

void Keyboard::Show_User_Input(const std::string& Target, const nlohmann::json& Initial_Text, bool Negative) {
  if (Current_ && !Current_->Finished()) {
    if (!Current_->Fading_Out()) return;  // one keypad at a time
    // Has to come before Open: it clears Keyboard_Window_Active, which Open then sets again.
    Current_->Finish();
  }
  Current_ = std::make_shared<Keypad>(App_, Target);
  Current_->Open(Initial_Text_Of(Initial_Text), Negative);
}

void Keyboard::Clear_Keyboard() {
  if (Current_ && !Current_->Finished()) Current_->Commit();
}
