#include "Scripts/Functions.hpp"

struct Functions::Text_Window_State {};
struct Functions::Text_Window_Spec {};

void Functions::Show_Help_Window(const Text_Window_Options&) {}
void Functions::Show_Results_Window(const Text_Window_Options&) {}
void Functions::Show_Terms_And_Conditions_Window() {}
