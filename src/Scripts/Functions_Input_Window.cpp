// The numeric input dialog: a help text, a display-only field that the keypad fills, OK and
// Cancel. OK reads the field as a number and writes it into the selector button.
#include <cmath>
#include <optional>

#include "App.hpp"
#include "Scripts/Functions.hpp"
#include "Scripts/Functions_Dialog_Parts.hpp"
#include "Scripts/Keyboard.hpp"
#include "Scripts/Number_Text.hpp"
#include "widgets/input_field.hpp"
#include "widgets/text_box.hpp"
#include "widgets/toolkit.hpp"
#include "widgets/window.hpp"

namespace {

const char* const Window_Name = "Input_Window";
const char* const Field_Name = "Input_Widget";
const char* const Help_Name = "Input_Help_Text";
const char* const OK_Name = "Button_OK";
const char* const Cancel_Name = "Button_Cancel";

constexpr int Window_Icon = 9;
constexpr int OK_Icon = 15;
constexpr int Cancel_Icon = 16;
constexpr float Window_Inset = 15;
// The field's top, and the buttons' top, this far above the window's height (body units).
constexpr float Field_Rise = 140;
constexpr float Buttons_Rise = 87;
constexpr float Help_Gap = 12;
constexpr float Field_Text_Size = 20;

// The value as the button's Selection keeps it: a whole number as an integer, else a double.
nlohmann::json Selection_Value(double value) {
  if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

// The text a prefilled field starts with: the Selection in its text form, "" when none.
std::string Selection_Text(const nlohmann::json& props) {
  const auto it = props.find("Selection");
  if (it == props.end()) return "";
  if (it->is_number()) return Number_To_Text(it->get<double>());
  if (it->is_string()) return it->get<std::string>();
  return "";
}

}  // namespace

struct Functions::Input_Window_State {
  Dialog_Group Dialog;
  widgets::Window* Window = nullptr;
  std::weak_ptr<void> Window_Life;
  widgets::Input_Field* Field = nullptr;
  std::weak_ptr<void> Field_Life;
};

void Functions::Show_Input_Window(const Input_Window_Options& options) {
  // The same dialog twice would clash over its widget names and orphan the open one.
  if (Input_Window_ && !Input_Window_->Window_Life.expired()) return;
  const std::shared_ptr<widgets::Props> button = options.Button.Props;
  const std::string short_text = options.Button_Short_Text;
  widgets::Toolkit& toolkit = App_.Toolkit();
  const Language_Table& language = *Language;

  auto state = std::make_shared<Input_Window_State>();
  Input_Window_ = state;
  std::weak_ptr<Input_Window_State> weak = state;

  // Destroys the window with everything in it, removes the group and clears the flag; a
  // second call finds nothing left.
  auto close = [this, weak] {
    if (auto s = weak.lock()) {
      if (!s->Window_Life.expired()) s->Window->destroy();
      s->Window_Life.reset();
      s->Field_Life.reset();
      Remove_Dialog_Group(s->Dialog);
    }
    Common_Window_Active = false;
  };

  state->Dialog = Open_Dialog("Input_Window_Group", close);

  const platform::Box visible = App_.Stage().visible();
  const float window_width = visible.w - 2 * Window_Inset;
  const float window_height = visible.h - 200;

  widgets::Window_Options window =
      Dialog_Window_Options(Window_Name, *state->Dialog.Group, options.Window_Caption, Window_Icon, close);
  window.x = visible.x + Window_Inset;
  window.y = visible.y + Window_Inset;
  window.width = window_width;
  window.height = window_height;
  state->Window = toolkit.create<widgets::Window>(std::move(window));
  if (state->Window == nullptr) {
    close();
    return;
  }
  state->Window_Life = state->Window->life();

  widgets::Input_Field_Options field;
  field.name = Field_Name;
  field.theme = Dialog_Theme_Name;
  field.parent = Window_Name;
  field.x = "center";
  field.y = window_height - Field_Rise;
  field.width = "80%";
  field.font_size = Field_Text_Size;
  field.hint = language.Entry(Language_Entry::Keypad_Prompt);
  field.allowed_characters = "1234567890.";
  field.display_only = true;
  // The field keeps the rest of the touch that opened the keypad, so lifting the finger
  // does not reach the keypad's dim layer.
  field.on_touch_began = [this](widgets::Input_Field& input, const platform::Touch_Event&) {
    if (App_.Has_Keyboard()) App_.Keyboard().Show_User_Input(Field_Name, input.text());
  };
  state->Field = toolkit.create<widgets::Input_Field>(std::move(field));
  if (state->Field != nullptr) {
    state->Field_Life = state->Field->life();
    if (button) {
      const std::string prefill = Selection_Text(*button);
      if (!prefill.empty()) state->Field->set_text(prefill);
    }
  }

  widgets::Text_Box_Options help;
  help.name = Help_Name;
  help.theme = Dialog_Theme_Name;
  help.parent = Window_Name;
  help.x = "center";
  help.y = 0;
  help.width = "90%";
  help.height = window_height - Field_Rise - Help_Gap;
  help.caption = options.Help_Text;
  help.align = platform::Align::left;
  help.border = widgets::Border_Options{};
  toolkit.create<widgets::Text_Box>(std::move(help));

  const auto accept = [this, weak, close, button, short_text] {
    auto s = weak.lock();
    if (!s) return;
    const std::string text = !s->Field_Life.expired() ? s->Field->text() : std::string();
    // The value: a number, or "" for nothing entered; nothing at all when the text does not
    // read as a number.
    std::optional<nlohmann::json> value;
    if (text.empty()) {
      const std::string caption =
          button && button->contains("caption") && (*button)["caption"].is_string()
              ? (*button)["caption"].get<std::string>()
              : std::string();
      const std::optional<double> number = Read_Number(caption);
      value = number ? Selection_Value(*number) : nlohmann::json("");
    } else if (const std::optional<double> number = Read_Number(text)) {
      value = Selection_Value(*number);
    }
    close();
    if (!value || !button) return;
    const std::string value_text = value->is_number() ? Number_To_Text(value->get<double>()) : std::string();
    const std::string name = button->contains("name") && (*button)["name"].is_string()
                                 ? (*button)["name"].get<std::string>()
                                 : std::string();
    if (widgets::Widget* target = App_.Toolkit().find(name)) {
      target->set_caption(short_text + value_text);
    } else {
      (*button)["caption"] = short_text + value_text;
    }
    (*button)["Selection"] = *value;
  };
  widgets::Button_Options ok = Dialog_Button_Options(OK_Name, Window_Name, 20, window_height - Buttons_Rise,
                                                     language.Entry(Language_Entry::OK), OK_Icon, accept);
  ok.width = 100;
  toolkit.create<widgets::Button>(std::move(ok));

  widgets::Button_Options cancel =
      Dialog_Button_Options(Cancel_Name, Window_Name, window_width - 120, window_height - Buttons_Rise,
                            language.Entry(Language_Entry::Cancel), Cancel_Icon, close);
  cancel.width = 105;
  toolkit.create<widgets::Button>(std::move(cancel));
}
