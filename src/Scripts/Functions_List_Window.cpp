#include "Scripts/Functions.hpp"

struct Functions::List_Window_State {};

void Functions::Show_List_Window(const List_Window_Options&) {}
void Functions::Close_List_Window() {}
