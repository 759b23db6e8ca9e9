#include "Scripts/User_Settings.hpp"

namespace {

bool Has_Field(const nlohmann::json& record, const std::string& field) {
  auto found = record.find(field);
  return found != record.end() && !found->is_null();
}

}  // namespace

bool Is_Valid_Settings(const std::optional<nlohmann::json>& loaded) {
  if (!loaded || !loaded->is_object()) return false;
  const nlohmann::json& record = *loaded;
  if (!Has_Field(record, User_Settings::TC_Accepted)) return false;
  if (!Has_Field(record, User_Settings::Toggle_Settings)) return false;
  const nlohmann::json& marker = record.at(User_Settings::Toggle_Settings);
  return !(marker.is_boolean() && !marker.get<bool>());
}

int Default_Language_Number(const std::string& device_ui_language) {
  return device_ui_language == "spanish" || device_ui_language == "es" ||
                 device_ui_language == "Spanish"
             ? 2
             : 1;
}

nlohmann::json First_Use_Defaults(const std::string& device_ui_language) {
  return nlohmann::json{
      {User_Settings::TC_Accepted, false},
      {User_Settings::Toggle_Settings, true},
      {User_Settings::Measurement, "Standard"},
      {User_Settings::Language, Default_Language_Number(device_ui_language)},
      {User_Settings::Temperature, "Fahrenheit"},
  };
}

nlohmann::json Read_User_Settings_At_Start(Save_Me& store, const std::string& device_ui_language) {
  std::optional<nlohmann::json> loaded = store.Load_File(User_Settings::File_Name);
  if (Is_Valid_Settings(loaded)) return std::move(*loaded);
  nlohmann::json defaults = First_Use_Defaults(device_ui_language);
  store.Save_File(User_Settings::File_Name, defaults);
  return defaults;
}
