// The calculator scene, "Scripts.Conductor_Ampacity": the calculator's logo, four selector
// buttons that collect the inputs of the sizing rule (conductor material, temperature rating,
// required current, ambient temperature), and a bottom row of Back, Submit and Help.
//
// Every creation reads the temperature scale afresh from the "User_Settings" file (falling
// back on the in-memory record of Functions when the file gives nothing) and starts with empty
// selections. The scene owns its material and rating list records, which the list dialog marks
// in place, so a mark is seen again whenever that dialog reopens while the scene lives.
//
// Submit checks that material, rating and current are chosen (else the missing-input alert),
// writes the scale's default ambient temperature into an empty ambient selection, runs the
// sizing rule and opens either the no-factor or no-conductor alert or the Results window.
// While an alert is open Alert_Window_Active of Functions is true; its single button clears
// the flag and closes it.
//
// Once shown, the scene removes "Scripts.Main_Menu"; Back goes there (slide right, 450 ms)
// only after that removal. Destroying the scene commits an open keypad and destroys the seven
// buttons, freeing their names for the next creation.
#pragma once

class App;

// The widget name of the calculator's alerts; its button is "<name>_Button_1".
inline constexpr const char* Calculator_Alert_Name = "Calculator_Alert";

// Registers the calculator scene with the app's scene manager under
// "Scripts.Conductor_Ampacity".
void Register_Conductor_Ampacity(App& app);
