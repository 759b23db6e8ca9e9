// The regional settings window: language, unit system and temperature scale.
//
// One list widget moves between the settings list (one item per setting, Type "Main") and
// three sub-lists (Type "Language", "Measurement", "Temperature"), each with the settings list
// as its parentList so that the list shows its back button over them. Taps in a sub-list mark
// the item and change only the pending choices of the open window; the back button rebuilds
// the settings list from them. OK applies a new language at once (table, apps list,
// Update_Language, in that order), copies the pending choices into the settings record and
// saves it, every time; Cancel, the close button and the close-current-window hook drop them.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "App.hpp"
#include "Scripts/Functions.hpp"
#include "Scripts/Functions_Dialog_Parts.hpp"
#include "Scripts/User_Settings.hpp"
#include "widgets/widgets.hpp"

namespace {

const std::string Window_Name = "Regional_Settings_Window";
const std::string List_Widget_Name = "Regional_Settings_List_Widget";

constexpr int Icon_Sub_List = 6;
constexpr int Icon_Not_Chosen = 20;
constexpr int Icon_Chosen = 28;

// The fixed option words, the same in every language.
const std::string Measurement_Choices[] = {"Standard", "Metric"};
const std::string Temperature_Choices[] = {"Fahrenheit", "Celsius"};

// A saved text field's value, or nothing when it is absent or not a text.
std::optional<std::string> Saved_Text(const nlohmann::json& record, const std::string& field) {
  if (!record.is_object()) return std::nullopt;
  const auto found = record.find(field);
  if (found == record.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The saved Language as a table number, when it is a whole number in int range.
std::optional<int> Saved_Language(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto found = record.find(User_Settings::Language);
  if (found == record.end() || !found->is_number()) return std::nullopt;
  // The range first: converting a number past it (1e19, 1e300) to an integer is undefined.
  const double value = found->get<double>();
  if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())) return std::nullopt;
  if (std::trunc(value) != value) return std::nullopt;
  return static_cast<int>(value);
}

widgets::List_Item Settings_Item(const std::string& caption, int number) {
  widgets::List_Item item;
  item.caption = caption;
  item.iconR = Icon_Sub_List;
  item.fields["Type"] = "Main";
  item.fields["Number"] = number;
  return item;
}

widgets::List_Item Choice_Item(const std::string& caption, const std::string& type) {
  widgets::List_Item item;
  item.caption = caption;
  item.iconR = Icon_Not_Chosen;
  item.fields["Type"] = type;
  return item;
}

std::string Field_Text(const nlohmann::json& fields, const std::string& key) {
  const auto found = fields.find(key);
  return found != fields.end() && found->is_string() ? found->get<std::string>() : std::string();
}

int Field_Number(const nlohmann::json& fields, const std::string& key) {
  const auto found = fields.find(key);
  return found != fields.end() && found->is_number_integer() ? found->get<int>() : 0;
}

}  // namespace

// What the open window holds: its display group, the pending choices and the four lists.
struct Functions::Regional_Settings_State {
  Dialog_Group Dialog;

  // Pending choices: empty until set, from the saved value at opening when it is a choice.
  std::optional<int> Pending_Language;
  std::optional<std::string> Pending_Measurement;
  std::optional<std::string> Pending_Temperature;

  widgets::List_Ptr Settings_List;
  widgets::List_Ptr Language_List;
  widgets::List_Ptr Units_List;
  widgets::List_Ptr Temperature_List;

  // A settings list with the given values after the current language's labels 34 to 36.
  static widgets::List_Ptr Build_Settings_List(const Language_Table& labels, const std::string& language,
                                               const std::string& measurement, const std::string& temperature);
  // A settings list from the pending choices; a setting with nothing pending shows what the
  // window showed at opening (the current table's Name, the saved texts).
  widgets::List_Ptr Settings_List_From_Pending(const Functions& fn) const;
  // Makes `list` the parentList of all three sub-lists.
  void Point_Sub_Lists_At(const widgets::List_Ptr& list) const;

  // The handler of a tap on a row or on its right icon.
  static void On_Tap(Functions& fn, widgets::List_Event& event);
  static void On_Back_Button(Functions& fn);
  static void On_OK(Functions& fn);
  // Destroys the window with its list and buttons, removes the group, clears the flag and
  // drops the pending choices and the sub-lists.
  static void Close(Functions& fn);
};

widgets::List_Ptr Functions::Regional_Settings_State::Build_Settings_List(const Language_Table& labels,
                                                                          const std::string& language,
                                                                          const std::string& measurement,
                                                                          const std::string& temperature) {
  auto list = std::make_shared<widgets::List_Record>();
  list->items.push_back(Settings_Item(labels.Entry(Language_Entry::Language_Label) + language, 1));
  list->items.push_back(Settings_Item(labels.Entry(Language_Entry::Units_Label) + measurement, 2));
  list->items.push_back(Settings_Item(labels.Entry(Language_Entry::Temperature_Label) + temperature, 3));
  return list;
}

widgets::List_Ptr Functions::Regional_Settings_State::Settings_List_From_Pending(const Functions& fn) const {
  std::string language = fn.Language->Name;
  if (Pending_Language) {
    if (const Language_Table* table = Find_Language_By_Number(*Pending_Language)) language = table->Name;
  }
  const std::string measurement =
      Pending_Measurement ? *Pending_Measurement : Saved_Text(fn.Settings_, User_Settings::Measurement).value_or("");
  const std::string temperature =
      Pending_Temperature ? *Pending_Temperature : Saved_Text(fn.Settings_, User_Settings::Temperature).value_or("");
  return Build_Settings_List(*fn.Language, language, measurement, temperature);
}

void Functions::Regional_Settings_State::Point_Sub_Lists_At(const widgets::List_Ptr& list) const {
  Language_List->parentList = list;
  Units_List->parentList = list;
  Temperature_List->parentList = list;
}

void Functions::Show_Regional_Settings_Window() {
  // One regional settings window at a time: a second opening while it is open does nothing.
  if (Regional_Settings_ && App_.Toolkit().find(Window_Name) != nullptr) return;

  const auto close = [this] { Regional_Settings_State::Close(*this); };
  auto state = std::make_shared<Regional_Settings_State>();
  const nlohmann::json& saved = Settings_;
  const std::optional<std::string> saved_measurement = Saved_Text(saved, User_Settings::Measurement);
  const std::optional<std::string> saved_temperature = Saved_Text(saved, User_Settings::Temperature);
  const std::optional<int> saved_language = Saved_Language(saved);

  state->Settings_List = Regional_Settings_State::Build_Settings_List(
      *Language, Language->Name, saved_measurement.value_or(""), saved_temperature.value_or(""));

  // The sub-lists, unmarked, then the saved values marked and taken as the pending choices.
  state->Language_List = std::make_shared<widgets::List_Record>();
  for (const Language_Table& table : Language_Translations()) {
    widgets::List_Item item = Choice_Item(table.Name, "Language");
    item.fields["Number"] = table.Number;
    state->Language_List->items.push_back(std::move(item));
  }
  state->Units_List = std::make_shared<widgets::List_Record>();
  for (const std::string& word : Measurement_Choices) state->Units_List->items.push_back(Choice_Item(word, "Measurement"));
  state->Temperature_List = std::make_shared<widgets::List_Record>();
  for (const std::string& word : Temperature_Choices) {
    state->Temperature_List->items.push_back(Choice_Item(word, "Temperature"));
  }
  state->Point_Sub_Lists_At(state->Settings_List);

  if (saved_language) {
    for (widgets::List_Item& item : state->Language_List->items) {
      if (Field_Number(item.fields, "Number") == *saved_language) {
        item.iconR = Icon_Chosen;
        state->Pending_Language = *saved_language;
        break;
      }
    }
  }
  const auto mark_saved = [](widgets::List_Record& list, const std::optional<std::string>& value,
                             std::optional<std::string>& pending) {
    if (!value) return;
    for (widgets::List_Item& item : list.items) {
      if (item.caption == *value) {
        item.iconR = Icon_Chosen;
        pending = *value;
        return;
      }
    }
  };
  mark_saved(*state->Units_List, saved_measurement, state->Pending_Measurement);
  mark_saved(*state->Temperature_List, saved_temperature, state->Pending_Temperature);

  state->Dialog = Open_Dialog("Regional_Settings_Group", close);
  Regional_Settings_ = state;

  widgets::Toolkit& toolkit = App_.Toolkit();
  const platform::Box visible = App_.Stage().visible();
  const float window_width = visible.w - 30;
  const float window_height = visible.h - 60;

  widgets::Window_Options window = Dialog_Window_Options(
      Window_Name, *state->Dialog.Group, Language->Entry(Language_Entry::Menu_Regional_Settings), 9, close);
  window.x = "center";
  window.y = "center";
  window.width = window_width;
  window.height = window_height;
  if (toolkit.create<widgets::Window>(std::move(window)) == nullptr) {
    Regional_Settings_State::Close(*this);
    return;
  }

  // The buttons' top, in the window's body.
  const float buttons_top = window_height - 87;
  constexpr float Side_Margin = 10;

  widgets::Button_Options ok = Dialog_Button_Options("Button_OK", Window_Name, Side_Margin, buttons_top,
                                                     Language->Entry(Language_Entry::OK), 15,
                                                     [this] { Regional_Settings_State::On_OK(*this); });
  ok.width = 100;
  toolkit.create<widgets::Button>(std::move(ok));

  widgets::Button_Options cancel =
      Dialog_Button_Options("Button_Cancel", Window_Name, window_width - Side_Margin - 105, buttons_top,
                            Language->Entry(Language_Entry::Cancel), 16, close);
  cancel.width = 105;
  toolkit.create<widgets::Button>(std::move(cancel));

  widgets::List_Options list;
  list.name = List_Widget_Name;
  list.theme = Dialog_Theme_Name;
  list.parent = Window_Name;
  list.x = "center";
  list.y = 5;
  list.width = window_width - 20;
  list.height = buttons_top - 5 - 5;
  // A blank title row, to hold the back button (assign: GCC 12 warns falsely on `= " "` here).
  list.caption.assign(1, ' ');
  list.list = state->Settings_List;
  list.item_height = 50;
  list.font_size = 16;
  list.on_select = [this](widgets::List_Event& event) { Regional_Settings_State::On_Tap(*this, event); };
  list.on_icon_press_r = list.on_select;
  list.on_back_button = [this](widgets::List_Back_Event&) { Regional_Settings_State::On_Back_Button(*this); };
  toolkit.create<widgets::List>(std::move(list));
}

void Functions::Regional_Settings_State::On_Tap(Functions& fn, widgets::List_Event& event) {
  const std::shared_ptr<Regional_Settings_State> state = fn.Regional_Settings_;
  if (!state) return;
  const std::string caption = event.Item.caption;
  const std::string type = Field_Text(event.Item.fields, "Type");
  const int number = Field_Number(event.Item.fields, "Number");

  if (type != "Main" && event.List) {
    for (widgets::List_Item& item : event.List->items) item.iconR = item.caption == caption ? Icon_Chosen : Icon_Not_Chosen;
  }
  if (type == "Language") {
    if (const Language_Table* table = Find_Language_By_Name(caption)) state->Pending_Language = table->Number;
    event.widget.update();
  } else if (type == "Measurement") {
    state->Pending_Measurement = caption;
    event.widget.update();
  } else if (type == "Temperature") {
    state->Pending_Temperature = caption;
    event.widget.update();
  } else if (type == "Main") {
    switch (number) {
      case 1: event.widget.set_list(state->Language_List, "left"); break;
      case 2: event.widget.set_list(state->Units_List, "left"); break;
      case 3: event.widget.set_list(state->Temperature_List, "left"); break;
      default: break;
    }
  }
}

void Functions::Regional_Settings_State::On_Back_Button(Functions& fn) {
  const std::shared_ptr<Regional_Settings_State> state = fn.Regional_Settings_;
  if (!state) return;
  // The list widget reads the shown list's parentList after this returns: it goes to the new list.
  state->Settings_List = state->Settings_List_From_Pending(fn);
  state->Point_Sub_Lists_At(state->Settings_List);
}

void Functions::Regional_Settings_State::On_OK(Functions& fn) {
  const std::shared_ptr<Regional_Settings_State> state = fn.Regional_Settings_;
  if (!state) return;

  if (state->Pending_Language && Saved_Language(fn.Settings_) != state->Pending_Language) {
    if (const Language_Table* table = Find_Language_By_Number(*state->Pending_Language)) {
      // The new table and the new apps list are in place before the menu's rebuild reads them.
      fn.Language = table;
      fn.Build_More_Electrical_Applications();
      if (fn.Update_Language) fn.Update_Language();
    }
  }

  nlohmann::json& record = fn.Settings();
  if (state->Pending_Language) record[User_Settings::Language] = *state->Pending_Language;
  if (state->Pending_Measurement) record[User_Settings::Measurement] = *state->Pending_Measurement;
  if (state->Pending_Temperature) record[User_Settings::Temperature] = *state->Pending_Temperature;
  fn.Save_Settings();

  Close(fn);
}

void Functions::Regional_Settings_State::Close(Functions& fn) {
  const std::shared_ptr<Regional_Settings_State> state = fn.Regional_Settings_;
  if (state) {
    fn.App_.Toolkit().destroy(Window_Name);
    Remove_Dialog_Group(state->Dialog);
    fn.Regional_Settings_.reset();
  }
  fn.Common_Window_Active = false;
}
