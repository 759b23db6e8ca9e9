// Loading of Functions, the close-current-window hook, the settings record and the apps list.
#include "Scripts/Functions.hpp"

#include "App.hpp"
#include "Scripts/Save_Me.hpp"
#include "Scripts/User_Settings.hpp"

Functions::Functions(App& app) : App_(app) {
  // The flags start false (their initialisers); then, in order: the first table, the
  // do-nothing language hook and the empty saved lists.
  Common_Window_Active = false;
  Exit_Window_Active = false;
  Keyboard_Window_Active = false;
  Alert_Window_Active = false;
  Language = &Language_Translations().front();
  Update_Language = [] {};
  Saved_Lists.clear();
  Close_Current_Window_ = [] {};

  // The user settings record, and the language it names.
  Settings_ = Read_User_Settings_At_Start(App_.Store(), App_.Native().ui_language(), &Settings_On_File_);
  Language = &Choose_Language_Table(Settings_);

  Build_More_Electrical_Applications();

  Back_Key_Listener_ =
      App_.Stage().add_key_listener([this](const platform::Key_Event& event) { return Handle_Back_Key(event); });
}

Functions::~Functions() {
  if (Back_Key_Listener_ != 0) App_.Stage().remove_key_listener(Back_Key_Listener_);
}

void Functions::Set_Close_Current_Window_Hook(std::function<void()> close) {
  Close_Current_Window_ = close ? std::move(close) : [] {};
}

void Functions::Call_Close_Current_Window_Hook() {
  // A copy: the hook may replace itself while it runs (the contact form window does).
  std::function<void()> hook = Close_Current_Window_;
  if (hook) hook();
}

void Functions::Save_Settings() { Settings_On_File_ = App_.Store().Save_File(User_Settings::File_Name, Settings_); }

void Functions::Build_More_Electrical_Applications() {
  auto list = std::make_shared<widgets::List_Record>();
  list->Name = "More_Applications";
  for (std::size_t i = 0; i < App_Name_Entries.size(); ++i) {
    widgets::List_Item item;
    item.caption = Language->Entry(App_Name_Entries[i]);
    item.iconL = 20;
    item.fields["Apple_ID"] = Build_Settings::App_Store_Ids[i].Apple_ID;
    item.fields["Android_ID"] = Build_Settings::App_Store_Ids[i].Android_ID;
    list->items.push_back(std::move(item));
  }
  More_Electrical_Applications = std::move(list);
}

Functions::Dialog_Group Functions::Open_Dialog(const std::string& name, std::function<void()> close) {
  platform::Group& group = App_.Stage().root().add<platform::Group>();
  if (!name.empty()) group.name = name;
  Common_Window_Active = true;
  if (close) Set_Close_Current_Window_Hook(std::move(close));
  return Dialog_Group{&group, group.life()};
}

void Functions::Remove_Dialog_Group(Dialog_Group& group) {
  if (group.Group && !group.Life.expired()) group.Group->remove_self();
  group.Group = nullptr;
  group.Life.reset();
}
