// The main menu scene, "Scripts.Main_Menu": the logo of the current language at the top of
// the visible area and the list widget Main_Menu_List_Widget at its bottom, showing the main
// list (Name "Main": the calculator, the maker's other apps, contact, regional settings) or
// the apps list (Name "More_Applications").
//
// Each creation builds the main list anew from the current language table, points the apps
// list's parentList at it, stores it in Saved_Lists[1], installs the scene's language rebuild
// as Update_Language and asks for the terms window. Once the scene is fully on screen every
// hidden scene is removed (after a return from the calculator: the calculator).
#pragma once

class App;

// The list widget's name, which the back-key handler looks for.
inline constexpr const char* Main_Menu_List_Widget_Name = "Main_Menu_List_Widget";

// Registers the main menu's scene with the app's scene manager under "Scripts.Main_Menu".
void Register_Main_Menu(App& app);
