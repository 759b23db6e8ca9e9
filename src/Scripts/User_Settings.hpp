// The user settings record: acceptance of the terms and the three regional choices, kept in
// User_Settings.json through Save_Me.
//
// The record is a JSON object. The app writes the five fields below; a record read from the
// file keeps whatever else it holds, and its fields are taken as read once it passes
// Is_Valid_Settings.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/Language_Translations.hpp"
#include "Scripts/Save_Me.hpp"

namespace User_Settings {

inline const std::string File_Name = "User_Settings";

inline const std::string TC_Accepted = "TC_Accepted";
inline const std::string Toggle_Settings = "Toggle_Settings";
inline const std::string Measurement = "Measurement";
inline const std::string Language = "Language";
inline const std::string Temperature = "Temperature";

}  // namespace User_Settings

// Whether a loaded record may be used: it is an object holding `TC_Accepted` and
// `Toggle_Settings`, and `Toggle_Settings` is not false. A null value counts as absent.
bool Is_Valid_Settings(const std::optional<nlohmann::json>& loaded);

// The language number of the first-use defaults: 2 when the device's UI language text is
// exactly "spanish", "es" or "Spanish", else 1.
int Default_Language_Number(const std::string& device_ui_language);

// The record of a first start: terms not accepted, "Standard", "Fahrenheit", and the language
// from the device's UI language.
nlohmann::json First_Use_Defaults(const std::string& device_ui_language);

// Reads User_Settings through `store` once at start. A record that fails Is_Valid_Settings
// (an absent, empty or damaged file included) is replaced by the first-use defaults, which
// are saved at once; otherwise the record is returned as read. When the folder can be
// neither read nor written the defaults are returned all the same, for this run only.
// `on_file`, when given, tells whether the file holds the returned record (false when the
// defaults could not be saved).
nlohmann::json Read_User_Settings_At_Start(Save_Me& store, const std::string& device_ui_language,
                                           bool* on_file = nullptr);

// The current language table for a record: the first table whose Number equals the record's
// `Language`, else the first table (English). A `Language` that is not a whole number, or is
// missing, matches no table. The record is not changed.
const Language_Table& Choose_Language_Table(const nlohmann::json& record);
