/*
 * Builds the app's widget theme as one plain record and hands it to the toolkit. The record holds
 * no images itself, only bare file names, sheet measures and frame numbers, so the numbers further
 * down have meaning only together with the sheet sizes set before them. Registration puts the
 * record under its name, and a later load_theme call with that name and the image folder brings it
 * into use.
 */
#include "Torvane_Theme.hpp"

#include "widgets/toolkit.hpp"

// Returns a fresh record by value on each call, so changing one copy affects no other. A field not
// assigned here keeps whatever widgets::Theme gives it.
widgets::Theme Torvane_Theme() {
  widgets::Theme t;
  // Must stay the same text as the first argument of load_theme in Build_App, since the theme is
  // asked for by this name.
  t.name = std::string("Torvane_Theme");

  // Fonts
  t.WindowCaptionFont = std::string("DINAlternate-Bold");
  t.WindowFontSize = 18;
  t.WidgetFont = std::string("DINAlternate-Bold");
  t.WidgetFontSize = 16;

  // Windows
  t.WindowCaptionOffsetY = -2;
  t.WindowIconOffsetX = 0;
  t.WindowIconSize = 32;
  t.WindowFrameAlpha = 1;
  t.WindowShadowAlpha = 0.32f;
  t.WindowShadowOffset = 10;
  t.WindowShadowCornerSize = 8;
  t.WindowGradientMargin = 4;

  // Other widgets
  t.WidgetDisabledAlpha = 0.5f;
  t.ButtonIconSize = 26;
  t.ListIconSize = 28;
  t.MarginX = 4;
  t.InputMarginX = 12;
  t.WidgetTextYOffset = -2;
  t.TooltipTextYOffset = -2;
  t.SliderTicksCenterOffset = 10;
  t.TextFieldCursor = std::string("_");
  // Left without a value, which is not the same as a range of zero.
  t.SwitchRange.reset();

  // Colours
  t.WindowCaptionColor1 = {1, 1, 1, 1};
  t.WindowCaptionColor2 = {0.1f, 0.1f, 0.1f, 1};
  t.WidgetTextColor = {0.19f, 0.19f, 0.19f, 1};
  t.ButtonTextColor = {0.19f, 0.19f, 0.19f, 1};
  t.ListItemTextColor = {0, 0, 0, 1};
  t.InputTextColor = {0, 0, 0, 1};
  t.BubbleTextColor = {0, 0, 0, 1};
  t.EmbossColorHigh = {1, 1, 1, 1};
  t.EmbossColorLow = {0, 0, 0, 1};
  t.SliderTickStrokeColor = {0.39f, 0.39f, 0.39f, 1};
  t.SliderTickFillColor = {0.58f, 0.58f, 0.58f, 1};
  t.SwitchOnColor = {1, 1, 1, 1};
  t.ListItemSelectedColor = {0.1f, 0.1f, 0.1f, 0};

  // Sounds: none; the widgets play no sounds.
  t.SoundFiles = {};

  // Images
  t.widgetGraphics = std::string("Torvane_Widgets.png");
  t.widgetSheetSize = 512;
  // 512 / 40 leaves 12 whole frames in a row, so the frame one row lower has a number 12 higher:
  // the window's left edge runs 1, 13, 25. Changing either size renumbers every Frame_ value
  // below.
  t.widgetFrameSize = 40;
  t.iconGraphics = std::string("Torvane_Icons.png");
  t.iconSheetSize = 256;
  // 256 / 32 gives 8 icons in a row and 64 in all, so the highest icon number used below, 62,
  // falls in the last row (57 to 64).
  t.iconFrameSize = 32;
  t.maskImage = std::string("GFX_Mask.png");
  t.maskImageSize = 256;

  // Window
  t.Frame_Win_TL = 1, t.Frame_Win_T = 2, t.Frame_Win_TR = 3;
  t.Frame_Win_L = 13, t.Frame_Win_BG = 14, t.Frame_Win_R = 15;
  t.Frame_Win_BL = 25, t.Frame_Win_B = 26, t.Frame_Win_BR = 27;
  t.Frame_Win_ResizeButton = 69;
  t.Frame_Win_CloseButton = 67, t.Frame_Win_CloseButtonDown = 68;

  // Container
  t.Frame_Container_TL = 4, t.Frame_Container_T = 5, t.Frame_Container_TR = 6;
  t.Frame_Container_L = 16, t.Frame_Container_M = 17, t.Frame_Container_R = 18;
  t.Frame_Container_BL = 28, t.Frame_Container_B = 29, t.Frame_Container_BR = 30;
  // Collapsed, a container has just this one row of three pieces, with no middle or bottom row.
  t.Frame_Container_Collapsed_TL = 7, t.Frame_Container_Collapsed_T = 8, t.Frame_Container_Collapsed_TR = 9;

  // Buttons
  t.Frame_Button_L = 10, t.Frame_Button_M = 11, t.Frame_Button_R = 12;
  // The three-piece button keeps its states one row apart (10, 22, 34 for the left end), whereas
  // the square button's states lie side by side.
  t.Frame_ButtonDown_L = 22, t.Frame_ButtonDown_M = 23, t.Frame_ButtonDown_R = 24;
  t.Frame_ButtonToggled_L = 34, t.Frame_ButtonToggled_M = 35, t.Frame_ButtonToggled_R = 36;
  t.Frame_SquareButton = 19, t.Frame_SquareButtonDown = 20, t.Frame_SquareButtonToggled = 21;
  t.Frame_DragButton = 53, t.Frame_DragButtonDown = 54;

  // Check box, radio button
  t.Frame_CheckBox = 31, t.Frame_CheckBoxChecked = 32;
  t.Frame_RadioButton = 43, t.Frame_RadioButtonChecked = 44;

  // Input field, slider, tooltip, switch
  t.Frame_Input_L = 40, t.Frame_Input_M = 41, t.Frame_Input_R = 42, t.Frame_Input_Button = 66;
  t.Frame_Slider_L = 46, t.Frame_Slider_M = 47, t.Frame_Slider_R = 48, t.Frame_Slider_Button = 45;
  t.Frame_Tooltip_L = 58, t.Frame_Tooltip_M = 59, t.Frame_Tooltip_R = 60;
  t.Frame_Switch_L = 55, t.Frame_Switch_R = 56, t.Frame_Switch_Button = 57;

  // List
  t.Frame_List_TL = 37, t.Frame_List_T = 38, t.Frame_List_TR = 39;
  t.Frame_List_L = 49, t.Frame_List_M = 50, t.Frame_List_R = 51;
  t.Frame_List_BL = 61, t.Frame_List_B = 62, t.Frame_List_BR = 63;
  // These two further bottom rows follow the first at steps of 12: 61, 73, 85 for the left corner.
  t.Frame_List_BL2 = 73, t.Frame_List_B2 = 74, t.Frame_List_BR2 = 75;
  t.Frame_List_BL3 = 85, t.Frame_List_B3 = 86, t.Frame_List_BR3 = 87;
  t.Frame_List_ItemBG = 89;
  t.Frame_List_BackButton = 64, t.Frame_List_BackButtonDown = 65;

  // Progress bar
  t.Frame_Progress_L = 70, t.Frame_Progress_M = 71, t.Frame_Progress_R = 72;
  // Each bar piece lies one row below its counterpart above, such as 82 under 70.
  t.Frame_ProgressBar_L = 82, t.Frame_ProgressBar_M = 83, t.Frame_ProgressBar_R = 84;

  // List edit icons
  t.Icon_List_Delete = 1, t.Icon_List_Move = 2, t.Icon_List_Close = 3;

  // The icons the screens show: sub-list 6, calculate 7, dialog window 9, back 10, settings
  // 11, results 14, confirm 15, cancel or warning 16, web site 18, plain or not chosen 20,
  // chosen 28, contact 37, help 43, and the flags of the language tables (61, 62).
  t.shown_icons = {6, 7, 9, 10, 11, 14, 15, 16, 18, 20, 28, 37, 43, 61, 62};
  return t;
}

// Has to run before load_theme asks for the name. The toolkit gets a newly built record, so
// nothing here needs to outlive the call.
void Register_Torvane_Theme(widgets::Toolkit& toolkit) { toolkit.add_theme_record(Torvane_Theme()); }
