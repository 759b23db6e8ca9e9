// The back-key handler: acts on whatever is in front, as the flags and the scenes tell, and the
// exit confirmation dialog it opens over the main list.
#include <string>

#include "App.hpp"
#include "Scripts/Functions.hpp"
#include "Scripts/Keyboard.hpp"
#include "Scripts/Main_Menu.hpp"
#include "widgets/confirm_dialog.hpp"
#include "widgets/list.hpp"
#include "widgets/toolkit.hpp"

namespace {

constexpr const char* Main_Menu_Scene = "Scripts.Main_Menu";
constexpr const char* Exit_Dialog_Name = "Exit_Confirmation_Dialog";

// The modal "Exit The Application?" dialog: Yes asks the system to end the app, No clears
// Exit_Window_Active. The dialog closes itself after either button's handler. False when the
// toolkit refused it.
bool Show_Exit_Confirmation(App& app, Functions& functions) {
  const Language_Table& table = *functions.Language;
  widgets::Confirm_Dialog_Options options;
  options.name = Exit_Dialog_Name;
  options.theme = "Torvane_Theme";
  options.width = app.Stage().visible().w * 0.75f;
  options.caption = table.Entry(Language_Entry::Exit_Title);
  options.text = table.Entry(Language_Entry::Exit_Text);
  options.icon = 16;
  options.buttons = {{table.Entry(Language_Entry::Exit_Yes), 15}, {table.Entry(Language_Entry::Exit_No), 16}};
  options.on_release = [&app, &functions](int position, widgets::Confirm_Dialog&) {
    if (position == 1) {
      app.Native().request_exit();
    } else if (position == 2) {
      functions.Exit_Window_Active = false;
    }
  };
  return app.Toolkit().create<widgets::Confirm_Dialog>(std::move(options)) != nullptr;
}

}  // namespace

// Counts the back key's key-down, and in the desktop simulator also the "b" key's; a counted
// key is handled whatever the decision does, every other key event (key-ups included) is left
// to the system.
bool Functions::Handle_Back_Key(const platform::Key_Event& event) {
  if (event.phase != platform::Key_Phase::down) return false;
  const bool counted = event.name == "back" || (event.name == "b" && App_.Native().is_simulator());
  if (!counted) return false;

  // An alert of the calculator stays until its own button is released.
  if (Alert_Window_Active) return true;

  if (App_.Scenes().exists(Main_Menu_Scene)) {
    // The main menu, also while it slides in or out.
    if (!Common_Window_Active && !Exit_Window_Active) {
      auto* menu_list = App_.Toolkit().find_as<widgets::List>(Main_Menu_List_Widget_Name);
      const std::string shown = menu_list && menu_list->list() ? menu_list->list()->Name : std::string();
      if (shown == "Main") {
        Exit_Window_Active = true;
        // Without its dialog the flag would block the back key for the rest of the run.
        if (!Show_Exit_Confirmation(App_, *this)) Exit_Window_Active = false;
      } else if (shown == "More_Applications") {
        auto saved = Saved_Lists.find(1);
        if (saved != Saved_Lists.end() && saved->second) menu_list->set_list(saved->second, "right");
      }
    } else if (Common_Window_Active && !Exit_Window_Active) {
      Call_Close_Current_Window_Hook();
    }
    return true;
  }

  // The calculator screen.
  if (!Common_Window_Active && !Keyboard_Window_Active) {
    App_.Scenes().go_to(Main_Menu_Scene, platform::Scene_Effect::slide_right, 500);
  } else if (Common_Window_Active && !Keyboard_Window_Active) {
    Call_Close_Current_Window_Hook();
  } else if (Keyboard_Window_Active) {
    // The keypad commits what was typed into the input field; the input window stays open.
    // The keypad clears the flag again once its fade has ended.
    if (App_.Has_Keyboard()) App_.Keyboard().Clear_Keyboard();
    Keyboard_Window_Active = false;
  }
  return true;
}
