// Language_Translations: the app's language tables, read-only data built once on first use.
//
// Every text that the app's own screens show comes from a language table by entry, numbered
// 1 to 85 and used by its Language_Entry name. Tables are listed in order; each table's
// Number equals its position (English 1, Spanish 2). Label entries (the ..._Label ones) carry
// their own trailing separator, because the app joins values to them directly.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Names of the maker's three calculator apps, this one first: the app-name entries of every table
// and the items of the apps list. They are product names and stay the same in every language.
inline constexpr std::array<const char*, 3> App_Names = {
    "Conductor Ampacity Calculator",
    "Voltage Drop Calculator",
    "Conduit Fill Calculator",
};

// The entries of a language table by role, valued by their entry numbers. Entries 9 to 25 are
// empty texts in every table and no screen reads them, so they have no name.
enum class Language_Entry : int {
  // The main menu: its list's caption and its four items (the regional settings item's text
  // is also that window's caption).
  Main_List_Caption = 1,
  Menu_Conductor_Ampacity = 2,
  Menu_More_Apps = 3,
  Menu_Contact_Us = 4,
  Menu_Regional_Settings = 5,
  // The keypad: its prompt (also the input field's hint), its enter and delete keys.
  Keypad_Prompt = 6,
  Keypad_Done = 7,
  Keypad_Delete = 8,
  // The apps list: this app, then two other calculators of the maker.
  First_App_Name = 26,
  Second_App_Name = 27,
  Third_App_Name = 28,
  // The contact window; the version text follows Contact_Text.
  Contact_Caption = 29,
  Contact_Text = 30,
  Contact_Form_Button = 31,
  Website_Button = 32,
  Contact_Form_Caption = 33,
  // The regional settings window's item labels.
  Language_Label = 34,
  Units_Label = 35,
  Temperature_Label = 36,
  // The exit confirmation of the back key.
  Exit_Title = 37,
  Exit_Text = 38,
  Exit_Yes = 39,
  Exit_No = 40,
  // The terms and conditions window.
  Terms_Caption = 41,
  Terms_Text = 42,
  Terms_Accept = 43,
  Terms_Decline = 44,
  // Buttons and captions shared by the dialog windows.
  OK = 45,
  Cancel = 46,
  Help_Caption = 47,
  Results_Caption = 48,
  Calculator_Help_Text = 49,
  // The calculator screen: its bottom row and its four selectors before a choice.
  Back_Button = 50,
  Help_Button = 51,
  Submit_Button = 52,
  Material_Prompt = 53,
  Rating_Prompt = 54,
  Current_Prompt = 55,
  Ambient_Prompt = 56,
  // The material choice: window caption and help, the two materials, the selector's label.
  Material_Window_Caption = 57,
  Material_Window_Help = 58,
  Copper = 59,
  Aluminum = 60,
  Material_Label = 61,
  // The rating choice.
  Rating_Window_Caption = 62,
  Rating_Window_Help = 63,
  Rating_Label = 64,
  // The required current's input window and label.
  Current_Window_Caption = 65,
  Current_Window_Help = 66,
  Current_Label = 67,
  // The ambient temperature's input window (one help text per scale) and label.
  Ambient_Window_Caption = 68,
  Ambient_Help_Celsius = 69,
  Ambient_Help_Fahrenheit = 70,
  Ambient_Label = 71,
  // The calculator's three alerts: one title, three texts.
  Alert_Title = 72,
  Alert_Missing_Input = 73,
  Alert_No_Factor = 74,
  Alert_No_Conductor = 75,
  // The result text: its two headings and the labels before each value.
  Results_Heading = 76,
  Results_Size_Label = 77,
  Results_Table_Ampacity_Label = 78,
  Results_Corrected_Ampacity_Label = 79,
  Results_Inputs_Heading = 80,
  Results_Material_Label = 81,
  Results_Rating_Label = 82,
  Results_Current_Label = 83,
  Results_Ambient_Label = 84,
  Results_Factor_Label = 85,
};

inline constexpr int Highest_Language_Entry = 85;

// The entries of the apps list, in list order (they hold App_Names).
inline constexpr std::array<Language_Entry, 3> App_Name_Entries = {
    Language_Entry::First_App_Name, Language_Entry::Second_App_Name, Language_Entry::Third_App_Name};

struct Language_Table {
  std::string Name;
  std::string Contact_Form_Location;
  std::string Main_Logo_Location;
  int Regional_Flag_Icon = 0;
  int Number = 0;
  // Entries 1 to 85 at positions 0 to 84.
  std::array<std::string, Highest_Language_Entry> Entries;

  // The text of an entry of this table; an empty text for a value outside 1 to 85.
  const std::string& Entry(Language_Entry Which) const;
};

// All language tables in list order: English first, then Spanish.
const std::vector<Language_Table>& Language_Translations();

// The first table whose Number is the given one, or nullptr.
const Language_Table* Find_Language_By_Number(int Number);

// The first table whose Name is the given one, or nullptr.
const Language_Table* Find_Language_By_Name(std::string_view Name);
