// Functions: the state that the app's screens share and the dialog windows that they open.
//
// Loading (the constructor, run once by the start-up sequence) sets the four modal-state flags
// false, makes the first language table current, installs a do-nothing Update_Language,
// starts with no Saved_Lists, reads the user settings record (writing the first-use defaults
// when there is no valid one) and chooses the current language table from it, builds the apps
// list in that language and registers the back-key handler on the stage's key listeners.
//
// Every dialog sets Common_Window_Active when it opens, builds its window in a new display
// group on top of the stage, and on closing destroys the window with all its widgets, removes
// the group and clears the flag; a close function that finds nothing left only clears the flag
// again. Dialogs that the back key may close point the close-current-window hook at their own
// close function when they open. Every dialog takes its texts from Language when it opens, and
// every widget it creates names the theme "Torvane_Theme".
//
// Implementation files, one per group of operations:
//   Functions.cpp                    loading, hook, settings record, apps list
//   Functions_Text_Windows.cpp       help, Results, terms and conditions windows
//   Functions_List_Window.cpp        the selection list dialog
//   Functions_Input_Window.cpp       the numeric input dialog
//   Functions_Contact_Window.cpp     the contact window and the contact form window
//   Functions_Regional_Settings.cpp  the regional settings window
//   Functions_Back_Key.cpp           the back-key handler
//   Functions_Dialog_Parts.hpp       the window and button options all the dialogs share
// Each keeps the parts of its open window in its own state record, declared below and defined
// in its own file.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Build_Settings.hpp"
#include "Scripts/Language_Translations.hpp"
#include "platform/stage.hpp"
#include "widgets/button.hpp"
#include "widgets/list_record.hpp"
#include "widgets/widget.hpp"

class App;

// The argument of Show_Help_Window and Show_Results_Window: the text to show, in the line
// markup of widget texts ("|" starts a line, "||" leaves an empty one).
struct Text_Window_Options {
  std::string Text;
};

// A selector button as the dialogs that write into it take it: its property record, shared,
// so that the record stays valid while a dialog is open even if the button goes first. Made
// from the release event of the button (what the calculator passes), from the widget itself,
// or from its shared property record.
struct Selector_Button {
  std::shared_ptr<widgets::Props> Props;

  Selector_Button() = default;
  Selector_Button(widgets::Button_Event& event) : Props(event.button.shared_props()) {}  // NOLINT
  Selector_Button(widgets::Widget& widget) : Props(widget.shared_props()) {}              // NOLINT
  Selector_Button(std::shared_ptr<widgets::Props> props) : Props(std::move(props)) {}     // NOLINT
};

// The argument of Show_List_Window.
struct List_Window_Options {
  widgets::List_Ptr List;         // the caller's list, marked in place
  Selector_Button Button;         // the button that OK writes into
  std::string Button_Short_Text;  // written before the value in the button's caption
  std::string Window_Caption;     // title of the window and of the list
  std::string Help_Text;          // shown above the list
};

// The argument of Show_Input_Window.
struct Input_Window_Options {
  Selector_Button Button;
  std::string Button_Short_Text;
  std::string Window_Caption;
  std::string Help_Text;  // shown above the input field
};

class Functions {
 public:
  // Loads Functions for `app`, whose Save_Me, toolkit, stage and services exist; see the
  // file comment for what loading does, in that order.
  explicit Functions(App& app);
  ~Functions();
  Functions(const Functions&) = delete;
  Functions& operator=(const Functions&) = delete;

  // ---- Modal-state flags ----
  bool Common_Window_Active = false;    // a dialog window of Functions is open
  bool Exit_Window_Active = false;      // the exit confirmation dialog is open
  bool Keyboard_Window_Active = false;  // the keypad is open
  bool Alert_Window_Active = false;     // one of the calculator's alerts is open

  // The current language table (never null).
  const Language_Table* Language = nullptr;
  // Called after the current language table has been replaced; the main menu installs its
  // rebuild here. Does nothing until then.
  std::function<void()> Update_Language;
  // Lists by slot; slot 1 holds the main menu's main list (Name "Main").
  std::map<int, widgets::List_Ptr> Saved_Lists;
  // The maker's apps (Name "More_Applications"), in the current language.
  widgets::List_Ptr More_Electrical_Applications;
  // The app's version text.
  const std::string Version = Build_Settings::Version_Text;

  // ---- Dialog windows (each returns at once; the outcome comes through flags and buttons) ----
  void Show_Help_Window(const Text_Window_Options& options);
  void Show_Results_Window(const Text_Window_Options& options);
  // Opens only while the terms are not accepted (TC_Accepted false or absent).
  void Show_Terms_And_Conditions_Window();
  void Show_List_Window(const List_Window_Options& options);
  void Show_Input_Window(const Input_Window_Options& options);
  void Show_Contact_Window();
  void Show_Regional_Settings_Window();

  // Builds the apps list anew from the app-name entries of Language and the build's store
  // identifiers, and puts it in More_Electrical_Applications (no parentList).
  void Build_More_Electrical_Applications();

  // The in-memory user settings record, read-only (for the driver's state and for tests).
  const nlohmann::json& User_Settings_Record() const { return Settings_; }
  // Whether the settings file holds the in-memory record as the app last read or saved it:
  // false after a save that failed, when the record in memory is ahead of the file.
  bool User_Settings_On_File() const { return Settings_On_File_; }

 private:
  // ---- The close-current-window hook: set by the dialogs, called by the back-key handler ----
  void Set_Close_Current_Window_Hook(std::function<void()> close);
  void Call_Close_Current_Window_Hook();

  // ---- The in-memory user settings record, for the windows of Functions ----
  nlohmann::json& Settings() { return Settings_; }
  // Saves the whole record as "User_Settings" (a failure is reported on the console only).
  void Save_Settings();

  // The back-key handler (Functions_Back_Key.cpp): true when it handled the key.
  bool Handle_Back_Key(const platform::Key_Event& event);

  // The display group of one open dialog, and the token that expires when the group goes.
  struct Dialog_Group {
    platform::Group* Group = nullptr;
    std::weak_ptr<void> Life;
  };
  // Opens a dialog: a new display group on top of the stage's root (named `name` unless empty),
  // Common_Window_Active set and, given a `close` function, the close-current-window hook
  // pointed at it.
  Dialog_Group Open_Dialog(const std::string& name, std::function<void()> close);
  // Removes a dialog's group if it is still there.
  static void Remove_Dialog_Group(Dialog_Group& group);

  App& App_;
  std::function<void()> Close_Current_Window_;
  nlohmann::json Settings_ = nlohmann::json::object();
  bool Settings_On_File_ = false;
  platform::Listener_Id Back_Key_Listener_ = 0;

  // ---- State of the open windows, one record per implementation file ----
  struct Text_Window_State;      // Functions_Text_Windows.cpp
  struct List_Window_State;      // Functions_List_Window.cpp
  struct Input_Window_State;     // Functions_Input_Window.cpp
  struct Contact_Window_State;   // Functions_Contact_Window.cpp
  struct Regional_Settings_State;  // Functions_Regional_Settings.cpp
  // shared_ptr, so that each record's type need only be complete in its own file.
  std::shared_ptr<Text_Window_State> Help_Window_;
  std::shared_ptr<Text_Window_State> Results_Window_;
  std::shared_ptr<Text_Window_State> Terms_Window_;
  std::shared_ptr<List_Window_State> List_Window_;
  std::shared_ptr<Input_Window_State> Input_Window_;
  std::shared_ptr<Contact_Window_State> Contact_Window_;
  std::shared_ptr<Regional_Settings_State> Regional_Settings_;

  // Shared helpers of the text windows (Functions_Text_Windows.cpp).
  struct Text_Window_Kind;
  void Open_Text_Window(std::shared_ptr<Text_Window_State>& slot, const Text_Window_Kind& kind);
  void Close_Text_Window(std::shared_ptr<Text_Window_State>& slot);
  void Accept_Terms();
  void Decline_Terms();

  // Helpers of the list dialog (Functions_List_Window.cpp).
  void Close_List_Window();
};
