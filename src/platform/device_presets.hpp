// The screens of the three shapes the layout is checked on, by name: the one table behind the
// executable's --device, the tests and tools that run on a named screen, and the pictures in
// docs/ (a 9x16 picture is 1080 x 1920).
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct Device_Preset {
  const char* name;
  int width;  // device pixels
  int height;
};

inline constexpr Device_Preset device_presets[] = {
    {"2x3", 640, 960},     // exactly the content area's shape: no strips; 2 pixels a unit
    {"9x16", 1080, 1920},  // taller: strips above and below; 3.375 pixels a unit
    {"3x4", 1536, 2048},   // wider: strips left and right; 4.27 pixels a unit
};

// The preset of that name, or nullptr.
inline const Device_Preset* find_device_preset(std::string_view name) {
  for (const Device_Preset& preset : device_presets) {
    if (name == preset.name) return &preset;
  }
  return nullptr;
}

// "2x3 (640x960), 9x16 (1080x1920), 3x4 (1536x2048)".
inline std::string device_preset_list() {
  std::string list;
  for (const Device_Preset& preset : device_presets) {
    if (!list.empty()) list += ", ";
    list += std::string(preset.name) + " (" + std::to_string(preset.width) + "x" + std::to_string(preset.height) + ")";
  }
  return list;
}

// "2x3, 9x16 or 3x4".
inline std::string device_preset_names() {
  std::string names;
  constexpr auto count = sizeof(device_presets) / sizeof(device_presets[0]);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += device_presets[i].name;
  }
  return names;
}

}  // namespace platform
