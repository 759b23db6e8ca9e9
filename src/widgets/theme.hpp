// The theme record that every widget takes its look from, and the cutting of its sprite sheets.
//
// Field names follow the theme files' own names (WindowCaptionFont, Frame_Win_TL, ...), so a
// theme record reads like its source. Frame numbers count pieces of the widget sheet from 1,
// left to right and row by row; icon numbers count the icons of the icon sheet the same way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.hpp"

namespace widgets {

using platform::Color;

struct Theme {
  std::string name;  // the name the theme is registered and loaded under

  // Fonts
  std::string WindowCaptionFont;
  float WindowFontSize = 18;
  std::string WidgetFont;
  float WidgetFontSize = 16;

  // Windows
  float WindowCaptionOffsetY = -2;
  float WindowIconOffsetX = 0;
  float WindowIconSize = 32;
  float WindowFrameAlpha = 1;
  float WindowShadowAlpha = 0.32f;
  float WindowShadowOffset = 10;
  float WindowShadowCornerSize = 8;
  float WindowGradientMargin = 4;

  // Other widgets
  float WidgetDisabledAlpha = 0.5f;
  float ButtonIconSize = 26;
  float ListIconSize = 28;
  float MarginX = 4;
  float InputMarginX = 12;
  float WidgetTextYOffset = -2;
  float TooltipTextYOffset = -2;
  float SliderTicksCenterOffset = 10;
  std::string TextFieldCursor = "_";
  std::optional<float> SwitchRange;  // absent: half a frame each way

  // Colours
  Color WindowCaptionColor1{1, 1, 1, 1};
  Color WindowCaptionColor2{0.1f, 0.1f, 0.1f, 1};
  Color WidgetTextColor{0.19f, 0.19f, 0.19f, 1};
  Color ButtonTextColor{0.19f, 0.19f, 0.19f, 1};
  Color ListItemTextColor{0, 0, 0, 1};
  Color InputTextColor{0, 0, 0, 1};
  Color BubbleTextColor{0, 0, 0, 1};
  Color EmbossColorHigh{1, 1, 1, 1};
  Color EmbossColorLow{0, 0, 0, 1};
  Color SliderTickStrokeColor{0.39f, 0.39f, 0.39f, 1};
  Color SliderTickFillColor{0.58f, 0.58f, 0.58f, 1};
  Color SwitchOnColor{1, 1, 1, 1};
  Color ListItemSelectedColor{0.1f, 0.1f, 0.1f, 0};

  // Sounds (file names in the theme's folder)
  std::vector<std::string> SoundFiles;

  // Images (file names in the theme's folder) and their cutting
  std::string widgetGraphics;
  int widgetSheetSize = 512;
  int widgetFrameSize = 40;
  std::string iconGraphics;
  int iconSheetSize = 256;
  int iconFrameSize = 32;
  std::string maskImage;
  int maskImageSize = 256;

  // Frame numbers in the widget sheet
  int Frame_Win_TL = 0, Frame_Win_T = 0, Frame_Win_TR = 0;
  int Frame_Win_L = 0, Frame_Win_BG = 0, Frame_Win_R = 0;
  int Frame_Win_BL = 0, Frame_Win_B = 0, Frame_Win_BR = 0;
  int Frame_Win_ResizeButton = 0, Frame_Win_CloseButton = 0, Frame_Win_CloseButtonDown = 0;

  int Frame_Container_TL = 0, Frame_Container_T = 0, Frame_Container_TR = 0;
  int Frame_Container_L = 0, Frame_Container_M = 0, Frame_Container_R = 0;
  int Frame_Container_BL = 0, Frame_Container_B = 0, Frame_Container_BR = 0;
  int Frame_Container_Collapsed_TL = 0, Frame_Container_Collapsed_T = 0, Frame_Container_Collapsed_TR = 0;

  int Frame_Button_L = 0, Frame_Button_M = 0, Frame_Button_R = 0;
  int Frame_ButtonDown_L = 0, Frame_ButtonDown_M = 0, Frame_ButtonDown_R = 0;
  int Frame_ButtonToggled_L = 0, Frame_ButtonToggled_M = 0, Frame_ButtonToggled_R = 0;

  int Frame_SquareButton = 0, Frame_SquareButtonDown = 0, Frame_SquareButtonToggled = 0;
  int Frame_DragButton = 0, Frame_DragButtonDown = 0;
  int Frame_CheckBox = 0, Frame_CheckBoxChecked = 0;
  int Frame_RadioButton = 0, Frame_RadioButtonChecked = 0;

  int Frame_Input_L = 0, Frame_Input_M = 0, Frame_Input_R = 0, Frame_Input_Button = 0;
  int Frame_Slider_L = 0, Frame_Slider_M = 0, Frame_Slider_R = 0, Frame_Slider_Button = 0;
  int Frame_Tooltip_L = 0, Frame_Tooltip_M = 0, Frame_Tooltip_R = 0;
  int Frame_Switch_L = 0, Frame_Switch_R = 0, Frame_Switch_Button = 0;

  int Frame_List_TL = 0, Frame_List_T = 0, Frame_List_TR = 0;
  int Frame_List_L = 0, Frame_List_M = 0, Frame_List_R = 0;
  int Frame_List_BL = 0, Frame_List_B = 0, Frame_List_BR = 0;
  int Frame_List_BL2 = 0, Frame_List_B2 = 0, Frame_List_BR2 = 0;
  int Frame_List_BL3 = 0, Frame_List_B3 = 0, Frame_List_BR3 = 0;
  int Frame_List_ItemBG = 0, Frame_List_BackButton = 0, Frame_List_BackButtonDown = 0;

  int Frame_Progress_L = 0, Frame_Progress_M = 0, Frame_Progress_R = 0;
  int Frame_ProgressBar_L = 0, Frame_ProgressBar_M = 0, Frame_ProgressBar_R = 0;

  // Icon numbers in the icon sheet
  int Icon_List_Delete = 0, Icon_List_Move = 0, Icon_List_Close = 0;

  // The icons the app's screens show (its icon vocabulary). They are read with the icon
  // sheet's first reading, so that no screen waits for the sheet to be read again; any other
  // icon is read from the sheet when a frame first shows it.
  std::vector<int> shown_icons;

  // ---- Filled in by Toolkit::load_theme ----
  std::string folder;             // "Torvane_Theme/"
  std::string widget_sheet_file;  // folder + widgetGraphics, relative to the resource folder
  std::string icon_sheet_file;    // folder + iconGraphics
  std::string mask_file;          // folder + maskImage
  std::vector<platform::Box> pieces;  // pieces[n - 1]: frame n in pixels of the plain sheet
  std::vector<platform::Box> icons;   // icons[n - 1]: icon n

  // The pixel rectangle of frame `n` / icon `n`; nothing for 0 or a number beyond the sheet.
  std::optional<platform::Box> piece(int n) const;
  std::optional<platform::Box> icon(int n) const;
};

// The rectangle of sprite number `number` (from 1, row by row) on a sheet of `per_row` frames
// per row, each `frame_size` pixels square.
platform::Box sprite_rect(int number, int frame_size, int per_row);
// Frame `n` of a 512 px widget sheet of 40 px pieces (12 per row).
inline platform::Box piece_rect(int n) { return sprite_rect(n, 40, 12); }
// Icon `n` of a 256 px icon sheet of 32 px icons (8 per row).
inline platform::Box icon_rect(int n) { return sprite_rect(n, 32, 8); }

// Every rectangle of a sheet, numbered from 1: `sheet_size / frame_size` per row and column.
std::vector<platform::Box> cut_sheet(int sheet_size, int frame_size);

}  // namespace widgets
