// Stand-ins for the operations of Functions whose own files do not exist yet. Each is removed
// from here when its file arrives: Show_Contact_Window (Functions_Contact_Window.cpp),
// Show_Regional_Settings_Window (Functions_Regional_Settings.cpp), Handle_Back_Key
// (Functions_Back_Key.cpp).
#include "Scripts/Functions.hpp"

void Functions::Show_Contact_Window() {}

void Functions::Show_Regional_Settings_Window() {}
