// The app on its main menu, with helpers for the menu's list widget and the scenes.
#pragma once

#include <string>
#include <vector>

#include "App_Fixture.hpp"
#include "Scripts/Language_Translations.hpp"
#include "Scripts/Main_Menu.hpp"
#include "platform/tree_dump.hpp"
#include "widgets/list.hpp"

class Menu_Fixture : public App_Fixture {
 protected:
  static constexpr const char* Menu_Scene = "Scripts.Main_Menu";
  static constexpr const char* Calculator_Scene = "Scripts.Conductor_Ampacity";
  static constexpr const char* Exit_Dialog = "Exit_Confirmation_Dialog";

  static const Language_Table& Table(int number) {
    return Language_Translations()[static_cast<std::size_t>(number - 1)];
  }

  // The app on its main menu, terms accepted, the start-up fade over.
  void Open_Menu(int language = 1, int width = 640, int height = 960) {
    Start_And_Settle({.Width = width, .Height = height, .Settings = Accepted_Settings(language)});
  }

  widgets::List* Menu_List() { return Toolkit().find_as<widgets::List>(Main_Menu_List_Widget_Name); }
  widgets::List* List_Named(const std::string& name) { return Toolkit().find_as<widgets::List>(name); }

  // Taps row `index` (from 1) of the named list widget, or a part of that row, and lets the
  // list's delayed handler run (exactly: callers look at the slides it starts).
  void Tap_Row(const std::string& list_name, int index, widgets::List::Part part = widgets::List::Part::row) {
    widgets::List* list = List_Named(list_name);
    ASSERT_NE(list, nullptr) << list_name;
    const auto bounds = list->row_bounds(index, part);
    ASSERT_TRUE(bounds.has_value()) << list_name << " row " << index;
    ASSERT_TRUE(Tap_At(bounds->x + bounds->w / 2, bounds->y + bounds->h / 2));
    Advance(widgets::List::select_delay_ms + 10);
  }
  void Tap_Menu_Row(int index, widgets::List::Part part = widgets::List::Part::row) {
    Tap_Row(Main_Menu_List_Widget_Name, index, part);
  }

  // Taps the back button of the named list widget and lets the slide end.
  void Tap_Back_Button(const std::string& list_name) {
    widgets::List* list = List_Named(list_name);
    ASSERT_NE(list, nullptr) << list_name;
    const auto bounds = list->back_button_bounds();
    ASSERT_TRUE(bounds.has_value()) << list_name << " shows no back button";
    ASSERT_TRUE(Tap_At(bounds->x + bounds->w / 2, bounds->y + bounds->h / 2));
  }

  // The captions of the rows the menu draws now.
  std::vector<std::string> Menu_Captions() {
    std::vector<std::string> out;
    const nlohmann::json menu = Widget(Main_Menu_List_Widget_Name);
    for (const auto& row : menu["rows"]) out.push_back(row["caption"]);
    return out;
  }
  std::string Menu_Shows() {
    const nlohmann::json name = Widget(Main_Menu_List_Widget_Name)["list"];
    return name.is_string() ? name.get<std::string>() : std::string();
  }

  // The logo image of the menu, or nullptr.
  const platform::Image* Logo() {
    return dynamic_cast<const platform::Image*>(platform::find_named(Stage().root(), "Main_Menu_Logo_Image"));
  }

  // From the menu to the calculator, fully shown (the menu removed).
  void Go_To_Calculator() {
    Tap_Menu_Row(1);
    ASSERT_EQ(UI().scenes().current(), Calculator_Scene);
    Settle();
    ASSERT_FALSE(UI().scenes().exists(Menu_Scene));
  }

  int Events_Named(const std::string& name) {
    int n = 0;
    for (const std::string& event : UI().analytics().events()) n += event == name ? 1 : 0;
    return n;
  }
};
