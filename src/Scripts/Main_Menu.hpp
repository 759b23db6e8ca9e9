// The main menu scene, "Scripts.Main_Menu".
#pragma once

class App;

// Registers the main menu's scene with the app's scene manager under "Scripts.Main_Menu".
void Register_Main_Menu(App& app);
