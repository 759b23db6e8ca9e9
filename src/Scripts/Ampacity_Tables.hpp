// Ampacity_Tables: the ampacity table 310.15(B)(16), the ambient correction factors, the
// sizing rule and the result text. Pure and constant: the tables are built once on first use.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Language_Translations.hpp"

// One row of an ampacity column: the size text ("14 AWG", "1/0", "250 KCMIL") and the table
// ampacity in amperes.
struct Ampacity_Row {
  std::string Conductor;
  int Amperage = 0;
};

// One column of a material: its rows from the smallest conductor to the largest.
struct Ampacity_Column {
  std::vector<Ampacity_Row> Conductor;
};

// Three columns by temperature rating: [0] 60 °C, [1] 75 °C, [2] 90 °C.
struct Ampacity_Material {
  std::array<Ampacity_Column, 3> Columns;
};

struct Ampacity_Table_Record {
  Ampacity_Material Copper;
  Ampacity_Material Aluminum;
};

const Ampacity_Table_Record& Ampacity_Table();

// One ambient band, both ends included; a factor is empty where that rating has none.
struct Correction_Band {
  int Lower_Value = 0;
  int Upper_Value = 0;
  std::optional<double> Sixty_Degree;
  std::optional<double> Seventy_Five_Degree;
  std::optional<double> Ninety_Degree;
};

struct Correction_Factor_Tables {
  std::array<Correction_Band, 16> Celsius;
  std::array<Correction_Band, 16> Fahrenheit;
};

const Correction_Factor_Tables& Correction_Factors();

// The two materials and the two temperature scales of the rule. Screens and tools turn what
// the user chose (a caption, a settings text, an option) into these at their edge.
enum class Conductor_Material { Copper, Aluminum };
enum class Temperature_Scale { Celsius, Fahrenheit };

// The scale that a settings Temperature value names: "Fahrenheit" is Fahrenheit, every
// other value Celsius.
Temperature_Scale Scale_Of_Setting(std::string_view Temperature);

// The material that a material choice's caption names: copper exactly when it is the
// table's copper entry (the first material choice); any other text is aluminum.
Conductor_Material Material_Of_Caption(std::string_view Caption, const Language_Table& Language);

// The three rating captions of a scale, first choice first: "60° C" "75° C" "90° C", or
// "140° F" "167° F" "194° F".
const std::array<std::string, 3>& Rating_Captions(Temperature_Scale Scale);

// The rating choice (1 to 3) whose caption on this scale is Caption; 0 when none is.
int Rating_Choice_Of(Temperature_Scale Scale, std::string_view Caption);

// The unit suffix of a scale: "° C" or "° F".
std::string_view Unit_Suffix(Temperature_Scale Scale);

// The ambient temperature used when none is entered: 30 (Celsius) or 86 (Fahrenheit).
double Default_Ambient(Temperature_Scale Scale);

struct Sizing_Input {
  Temperature_Scale Scale = Temperature_Scale::Celsius;
  Conductor_Material Material = Conductor_Material::Copper;
  int Rating_Choice = 0;           // 1, 2 or 3: 60, 75 or 90 °C
  double Current = 0.0;            // required current in amperes
  std::optional<double> Ambient;   // degrees on the chosen scale; none uses the default
};

enum class Sizing_Result { Found, No_Factor, No_Conductor };

struct Sizing_Outcome {
  Sizing_Result Result = Sizing_Result::No_Factor;
  // Filled in when Result is Found.
  std::string Conductor;
  int Table_Ampacity = 0;
  double Corrected_Ampacity = 0.0;  // table ampacity times factor, unrounded
  double Factor = 0.0;
  double Ambient = 0.0;             // the ambient temperature used
  std::string Unit_Suffix;
};

// The sizing rule: the first row of the chosen column whose ampacity times the ambient
// correction factor is at least the required current. No factor when no band holds the
// ambient temperature, the band has no factor for the rating, or the rating choice is not
// 1 to 3; no conductor when no row reaches the current.
Sizing_Outcome Size_Conductor(const Sizing_Input& Input);

// The twelve-line result text of a found outcome, lines joined by "|": the results entries of
// Language with the size, ampacities, material text, rating caption, current, ambient with
// its suffix and the factor, numbers written by Number_To_Text.
std::string Compose_Result_Text(const Sizing_Outcome& Outcome, std::string_view Material_Text,
                                std::string_view Rating_Caption, double Current,
                                const Language_Table& Language);
