// Conductor Ampacity on the desktop: options, then the app in a window, headless or under the
// automation driver.
#include "App_Run.hpp"
#include "Start_Up.hpp"

int main(int argc, char** argv) { return Run_Mode(argc, argv, Build_App); }
