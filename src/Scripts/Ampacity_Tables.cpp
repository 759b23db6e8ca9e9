/*
 * Two compact constant arrays are unfolded on first use into the per-column ampacity table and the
 * two correction tables, which are then shared read-only by reference. Sizing picks the ambient
 * band, takes the factor for the rating, and walks one material column upward until a corrected
 * ampacity covers the current. The small helpers turn settings text and captions into the values
 * that sizing takes, and the outcome feeds the result text. Rating order (60, 75, 90) ties it
 * together: captions, factors and columns must all keep it.
 */
#include "Scripts/Ampacity_Tables.hpp"

#include "Scripts/Number_Text.hpp"

namespace {

// Table 310.15(B)(16) by size, amperes: copper 60/75/90 °C, aluminum 60/75/90 °C.
// Aluminum has no 14 AWG row (0 below).
struct Size_Line {
  const char* Conductor;
  int Copper[3];
  int Aluminum[3];
};

// Keep the lines in ascending ampacity: Size_Conductor stops at the first row that suffices, so a
// line out of order could yield a larger conductor than needed.
constexpr Size_Line Size_Lines[] = {
    {"14 AWG", {15, 20, 25}, {0, 0, 0}},
    {"12 AWG", {20, 25, 30}, {15, 20, 25}},
    {"10 AWG", {30, 35, 40}, {25, 30, 35}},
    {"8 AWG", {40, 50, 55}, {35, 40, 45}},
    {"6 AWG", {55, 65, 75}, {40, 50, 55}},
    {"4 AWG", {70, 85, 95}, {55, 65, 75}},
    {"3 AWG", {85, 100, 115}, {65, 75, 85}},
    {"2 AWG", {95, 115, 130}, {75, 90, 100}},
    {"1 AWG", {110, 130, 145}, {85, 100, 115}},
    {"1/0", {125, 150, 170}, {100, 120, 135}},
    {"2/0", {145, 175, 195}, {115, 135, 150}},
    {"3/0", {165, 200, 225}, {130, 155, 175}},
    {"4/0", {195, 230, 260}, {150, 180, 205}},
    {"250 KCMIL", {215, 255, 290}, {170, 205, 230}},
    {"300 KCMIL", {240, 285, 320}, {195, 230, 260}},
    {"350 KCMIL", {260, 310, 350}, {210, 250, 280}},
    {"400 KCMIL", {280, 335, 380}, {225, 270, 305}},
    {"500 KCMIL", {320, 380, 430}, {260, 310, 350}},
    {"600 KCMIL", {350, 420, 475}, {285, 340, 385}},
    {"700 KCMIL", {385, 460, 520}, {315, 375, 425}},
    {"750 KCMIL", {400, 475, 535}, {320, 385, 435}},
    {"800 KCMIL", {410, 490, 555}, {330, 395, 445}},
    {"900 KCMIL", {435, 520, 585}, {355, 425, 480}},
    {"1000 KCMIL", {455, 545, 615}, {375, 445, 500}},
    {"1250 KCMIL", {495, 590, 665}, {405, 485, 545}},
    {"1500 KCMIL", {525, 625, 705}, {435, 520, 585}},
    {"1750 KCMIL", {545, 650, 735}, {455, 545, 615}},
    {"2000 KCMIL", {555, 665, 750}, {470, 560, 630}},
};

// Turns each size line into one row in each of the three copper columns and, where there is a
// value, the aluminum ones.
Ampacity_Table_Record Build_Ampacity_Table() {
  Ampacity_Table_Record Table;
  for (const Size_Line& Line : Size_Lines) {
    for (std::size_t Column = 0; Column < 3; ++Column) {
      Table.Copper.Columns[Column].Conductor.push_back({Line.Conductor, Line.Copper[Column]});
      // A zero means no such row, so aluminum columns start at 12 AWG. If it were stored, a
      // required current of 0 would match it, as 0 <= 0 holds.
      if (Line.Aluminum[Column] > 0) {
        Table.Aluminum.Columns[Column].Conductor.push_back(
            {Line.Conductor, Line.Aluminum[Column]});
      }
    }
  }
  return Table;
}

constexpr std::optional<double> None = std::nullopt;

// Both scales share the factors; band n of Fahrenheit is band n of Celsius in whole °F.
struct Factor_Line {
  int Celsius_Lower, Celsius_Upper, Fahrenheit_Lower, Fahrenheit_Upper;
  std::optional<double> Sixty, Seventy_Five, Ninety;
};

// The length must stay equal to that of the arrays in Correction_Factor_Tables and the loop bound
// in Build_Correction_Factors.
constexpr Factor_Line Factor_Lines[16] = {
    {10, 10, 50, 50, 1.29, 1.2, 1.15},
    {11, 15, 51, 59, 1.22, 1.15, 1.12},
    {16, 20, 60, 68, 1.15, 1.11, 1.08},
    {21, 25, 69, 77, 1.08, 1.05, 1.04},
    {26, 30, 78, 86, 1, 1, 1},
    {31, 35, 87, 95, 0.91, 0.94, 0.96},
    {36, 40, 96, 104, 0.82, 0.88, 0.91},
    {41, 45, 105, 113, 0.71, 0.82, 0.87},
    {46, 50, 114, 122, 0.58, 0.75, 0.82},
    {51, 55, 123, 131, 0.41, 0.67, 0.76},
    {56, 60, 132, 140, None, 0.58, 0.71},
    {61, 65, 141, 149, None, 0.47, 0.65},
    {66, 70, 150, 158, None, 0.33, 0.58},
    {71, 75, 159, 167, None, None, 0.5},
    {76, 80, 168, 176, None, None, 0.41},
    {81, 85, 177, 185, None, None, 0.29},
};

Correction_Factor_Tables Build_Correction_Factors() {
  Correction_Factor_Tables Tables;
  for (std::size_t Band = 0; Band < 16; ++Band) {
    const Factor_Line& Line = Factor_Lines[Band];
    Tables.Celsius[Band] = {Line.Celsius_Lower, Line.Celsius_Upper, Line.Sixty,
                            Line.Seventy_Five, Line.Ninety};
    Tables.Fahrenheit[Band] = {Line.Fahrenheit_Lower, Line.Fahrenheit_Upper, Line.Sixty,
                               Line.Seventy_Five, Line.Ninety};
  }
  return Tables;
}

// The first band that holds T; the first band also takes every lower temperature.
const Correction_Band* Find_Band(const std::array<Correction_Band, 16>& Bands, double T) {
  for (std::size_t Index = 0; Index < Bands.size(); ++Index) {
    const Correction_Band& Band = Bands[Index];
    // The first band ignores its upper value, so -5 °C gets the factors of 10 °C. Above the last
    // band (85 °C or 185 °F) nothing matches and the result is null; NaN fails every comparison
    // and ends there too.
    if (Index == 0 ? T <= Band.Lower_Value : (Band.Lower_Value <= T && T <= Band.Upper_Value)) {
      return &Band;
    }
  }
  return nullptr;
}

}  // namespace

// The local static is built on the first call, thread-safely by the language rules, and later
// calls return the same object.
const Ampacity_Table_Record& Ampacity_Table() {
  static const Ampacity_Table_Record Table = Build_Ampacity_Table();
  return Table;
}

const Correction_Factor_Tables& Correction_Factors() {
  static const Correction_Factor_Tables Tables = Build_Correction_Factors();
  return Tables;
}

// The match is exact and case-sensitive, so "fahrenheit" gives Celsius.
Temperature_Scale Scale_Of_Setting(std::string_view Temperature) {
  return Temperature == "Fahrenheit" ? Temperature_Scale::Fahrenheit : Temperature_Scale::Celsius;
}

// The caption must come from the same language as the table passed in, or copper is taken for
// aluminum.
Conductor_Material Material_Of_Caption(std::string_view Caption, const Language_Table& Language) {
  return Caption == Language.Entry(Language_Entry::Copper) ? Conductor_Material::Copper
                                                           : Conductor_Material::Aluminum;
}

const std::array<std::string, 3>& Rating_Captions(Temperature_Scale Scale) {
  static const std::array<std::string, 3> Celsius = {"60° C", "75° C", "90° C"};
  static const std::array<std::string, 3> Fahrenheit = {"140° F", "167° F", "194° F"};
  return Scale == Temperature_Scale::Fahrenheit ? Fahrenheit : Celsius;
}

// Choices count from one so that 0 can mean no match. A caption of the other scale does not match:
// "75° C" on Fahrenheit gives 0, which Size_Conductor reports as No_Factor.
int Rating_Choice_Of(Temperature_Scale Scale, std::string_view Caption) {
  const auto& Captions = Rating_Captions(Scale);
  for (std::size_t Index = 0; Index < Captions.size(); ++Index) {
    if (Captions[Index] == Caption) return static_cast<int>(Index) + 1;
  }
  return 0;
}

std::string_view Unit_Suffix(Temperature_Scale Scale) {
  return Scale == Temperature_Scale::Fahrenheit ? "° F" : "° C";
}

// Both values are the same temperature and lie in the band whose factors are 1, so the default
// leaves the table ampacity uncorrected.
double Default_Ambient(Temperature_Scale Scale) {
  return Scale == Temperature_Scale::Fahrenheit ? 86.0 : 30.0;
}

// Example: 100 A, copper, choice 2, 40 °C gives factor 0.88. 3 AWG reaches 100 * 0.88 = 88, too
// little; 2 AWG reaches 115 * 0.88 = 101.2 and is returned.
Sizing_Outcome Size_Conductor(const Sizing_Input& Input) {
  Sizing_Outcome Outcome;
  const Correction_Factor_Tables& Factors = Correction_Factors();
  const auto& Bands =
      Input.Scale == Temperature_Scale::Fahrenheit ? Factors.Fahrenheit : Factors.Celsius;
  const double T = Input.Ambient.value_or(Default_Ambient(Input.Scale));

  const Correction_Band* Band = Find_Band(Bands, T);
  std::optional<double> Factor;
  if (Band != nullptr) {
    switch (Input.Rating_Choice) {
      case 1: Factor = Band->Sixty_Degree; break;
      case 2: Factor = Band->Seventy_Five_Degree; break;
      case 3: Factor = Band->Ninety_Degree; break;
      default: break;
    }
  }
  // This return also guards the column index below: a choice outside 1 to 3 leaves Factor empty,
  // so Rating_Choice - 1 is 0, 1 or 2 from here on.
  if (!Factor) {
    Outcome.Result = Sizing_Result::No_Factor;
    return Outcome;
  }

  const Ampacity_Table_Record& Table = Ampacity_Table();
  const Ampacity_Material& Material =
      Input.Material == Conductor_Material::Copper ? Table.Copper : Table.Aluminum;
  const Ampacity_Column& Column =
      Material.Columns[static_cast<std::size_t>(Input.Rating_Choice - 1)];

  for (const Ampacity_Row& Row : Column.Conductor) {
    const double Corrected = Row.Amperage * *Factor;
    // Equality is enough: at factor 1, 100 A in the copper 75 °C column takes 3 AWG, whose
    // ampacity is exactly 100.
    if (Input.Current <= Corrected) {
      Outcome.Result = Sizing_Result::Found;
      Outcome.Conductor = Row.Conductor;
      Outcome.Table_Ampacity = Row.Amperage;
      Outcome.Corrected_Ampacity = Corrected;
      Outcome.Factor = *Factor;
      Outcome.Ambient = T;
      // The suffix is copied into a string, so the outcome owns its text.
      Outcome.Unit_Suffix = std::string(Unit_Suffix(Input.Scale));
      return Outcome;
    }
  }
  // Reached when even the largest size falls short, such as 700 A at factor 1 in the copper 75 °C
  // column, which ends at 665.
  Outcome.Result = Sizing_Result::No_Conductor;
  return Outcome;
}

// Expects a Found outcome, since otherwise the size and numbers are still defaults. Current comes
// separately because the outcome does not carry it.
std::string Compose_Result_Text(const Sizing_Outcome& Outcome, std::string_view Material_Text,
                                std::string_view Rating_Caption, double Current,
                                const Language_Table& Language) {
  using enum Language_Entry;
  std::string Text;
  Text += Language.Entry(Results_Heading);
  // A doubled bar leaves an empty line, which counts among the twelve.
  Text += "||";
  Text += Language.Entry(Results_Size_Label) + Outcome.Conductor + "|";
  Text += Language.Entry(Results_Table_Ampacity_Label) + Number_To_Text(Outcome.Table_Ampacity) + "|";
  Text += Language.Entry(Results_Corrected_Ampacity_Label) + Number_To_Text(Outcome.Corrected_Ampacity) + "||";
  Text += Language.Entry(Results_Inputs_Heading) + "|";
  Text += Language.Entry(Results_Material_Label);
  // The string views are appended in statements of their own because C++20 has no operator+ for a
  // string and a string_view.
  Text += Material_Text;
  Text += "|";
  Text += Language.Entry(Results_Rating_Label);
  Text += Rating_Caption;
  Text += "|";
  Text += Language.Entry(Results_Current_Label) + Number_To_Text(Current) + "|";
  Text += Language.Entry(Results_Ambient_Label) + Number_To_Text(Outcome.Ambient) + Outcome.Unit_Suffix + "|";
  Text += Language.Entry(Results_Factor_Label) + Number_To_Text(Outcome.Factor);
  return Text;
}
