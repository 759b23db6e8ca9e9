// Language_Translations: the app's language tables, read-only data built once on first use.
//
// Every text that the app's own screens show comes from a language table by entry number
// (1 to 85). Tables are listed in order; each table's Number equals its position (English 1,
// Spanish 2). Label entries (34, 35, 36, 61, 64, 67, 71, 77 to 85) carry their own trailing
// separator, because the app joins values to them directly.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Names of the maker's three calculator apps, this one first: entries 26 to 28 of every table
// and the items of the apps list. They are product names and stay the same in every language.
inline constexpr std::array<const char*, 3> App_Names = {
    "Conductor Ampacity Calculator",
    "Voltage Drop Calculator",
    "Conduit Fill Calculator",
};

inline constexpr int Highest_Language_Entry = 85;

struct Language_Table {
  std::string Name;
  std::string Contact_Form_Location;
  std::string Main_Logo_Location;
  int Regional_Flag_Icon = 0;
  int Number = 0;
  // Entries 1 to 85 at positions 0 to 84.
  std::array<std::string, Highest_Language_Entry> Entries;

  // Entry N of this table; an empty text for a number outside 1 to 85.
  const std::string& Entry(int N) const;
};

// All language tables in list order: English first, then Spanish.
const std::vector<Language_Table>& Language_Translations();

// The first table whose Number is the given one, or nullptr.
const Language_Table* Find_Language_By_Number(int Number);

// The first table whose Name is the given one, or nullptr.
const Language_Table* Find_Language_By_Name(std::string_view Name);
