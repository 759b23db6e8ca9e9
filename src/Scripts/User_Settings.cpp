/*
 * Decides at start whether the stored settings can be used, replaces them with first-use defaults
 * when they cannot, and maps the language field to a table. A read goes through Load_File and the
 * validity check, and saves only when that check fails. The check does not look at the language,
 * so Choose_Language_Table copes with a bad value itself. No state is kept here; the caller holds
 * the record.
 */
#include "Scripts/User_Settings.hpp"

#include <cmath>
#include <limits>

namespace {

bool Has_Field(const nlohmann::json& record, const std::string& field) {
  auto found = record.find(field);
  return found != record.end() && !found->is_null();
}

// The record's `Language` as a language number, when it is a whole number in int range.
std::optional<int> Language_Number(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  auto found = record.find(User_Settings::Language);
  if (found == record.end()) return std::nullopt;
  constexpr double Lowest = std::numeric_limits<int>::min();
  constexpr double Highest = std::numeric_limits<int>::max();
  if (found->is_number_integer()) {
    if (found->is_number_unsigned()) {
      auto value = found->get<std::uint64_t>();
      // The range is tested before the cast: 4294967298 would otherwise be cut down to 2 and
      // select a real language.
      if (value > static_cast<std::uint64_t>(Highest)) return std::nullopt;
      return static_cast<int>(value);
    }
    auto value = found->get<std::int64_t>();
    if (value < Lowest || value > Highest) return std::nullopt;
    return static_cast<int>(value);
  }
  if (found->is_number_float()) {
    double value = found->get<double>();
    // Written as a negated range test so that NaN is refused too, and placed before the cast,
    // which is undefined outside int. 2.0 gives 2, while 2.5 differs from its truncation and gives
    // nothing.
    if (!(value >= Lowest && value <= Highest) || std::trunc(value) != value) return std::nullopt;
    return static_cast<int>(value);
  }
  return std::nullopt;
}

}  // namespace

bool Is_Valid_Settings(const std::optional<nlohmann::json>& loaded) {
  if (!loaded || !loaded->is_object()) return false;
  const nlohmann::json& record = *loaded;
  if (!Has_Field(record, User_Settings::TC_Accepted)) return false;
  if (!Has_Field(record, User_Settings::Toggle_Settings)) return false;
  const nlohmann::json& marker = record.at(User_Settings::Toggle_Settings);
  // Only the boolean false refuses the record; a 0 or the text "false" passes.
  return !(marker.is_boolean() && !marker.get<bool>());
}

// The match is exact, so "ES" or "es_ES" gives 1.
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

nlohmann::json Read_User_Settings_At_Start(Save_Me& store, const std::string& device_ui_language, bool* on_file) {
  std::optional<nlohmann::json> loaded = store.Load_File(User_Settings::File_Name);
  if (Is_Valid_Settings(loaded)) {
    if (on_file != nullptr) *on_file = true;
    return std::move(*loaded);
  }
  nlohmann::json defaults = First_Use_Defaults(device_ui_language);
  const bool saved = store.Save_File(User_Settings::File_Name, defaults);
  if (on_file != nullptr) *on_file = saved;
  return defaults;
}

const Language_Table& Choose_Language_Table(const nlohmann::json& record) {
  const std::vector<Language_Table>& tables = Language_Translations();
  if (std::optional<int> number = Language_Number(record)) {
    if (const Language_Table* found = Find_Language_By_Number(*number)) return *found;
  }
  return tables.front();
}
