// The ampacity and correction tables, the sizing rule and the result text.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Scripts/Ampacity_Tables.hpp"
#include "Scripts/Language_Translations.hpp"
#include "Scripts/Number_Text.hpp"

namespace {

using enum Language_Entry;

constexpr auto Celsius = Temperature_Scale::Celsius;
constexpr auto Fahrenheit = Temperature_Scale::Fahrenheit;

// The position is fixed by the order of the language list, English first and Spanish second. A
// list that is too short makes at() throw instead of yielding a bad reference.
const Language_Table& English() { return Language_Translations().at(0); }
const Language_Table& Spanish() { return Language_Translations().at(1); }

std::vector<std::string> Split_Lines(const std::string& Text) {
  // Starting with one empty line makes n separators give n + 1 lines: "a||b" becomes "a", "" and
  // "b", and an empty text becomes a single empty line.
  std::vector<std::string> Lines(1);
  for (const char C : Text) {
    if (C == '|') Lines.emplace_back();
    else Lines.back() += C;
  }
  return Lines;
}

// The three size forms: "14 AWG" to "1 AWG", "1/0" to "4/0", "250 KCMIL" to "2000 KCMIL".
bool Is_Size_Form(const std::string& Size) {
  static const std::set<std::string> Gauges = {"14", "12", "10", "8", "6", "4", "3", "2", "1"};
  static const std::set<std::string> Aughts = {"1/0", "2/0", "3/0", "4/0"};
  // The aught sizes carry no unit and no space, so they must be accepted before the search for a
  // space refuses them.
  if (Aughts.count(Size)) return true;
  const auto Space = Size.find(' ');
  if (Space == std::string::npos) return false;
  const std::string Number = Size.substr(0, Space);
  // The split is at the first space. A second space stays in Unit, which then matches neither
  // "AWG" nor "KCMIL".
  const std::string Unit = Size.substr(Space + 1);
  if (Unit == "AWG") return Gauges.count(Number) > 0;
  // The empty test comes before Number[0] is looked at. A leading zero is refused so that a size
  // has one spelling: "250 KCMIL" and not "0250 KCMIL".
  if (Unit != "KCMIL" || Number.empty() || Number[0] == '0') return false;
  for (const char C : Number) {
    if (C < '0' || C > '9') return false;
  }
  // With the digits checked, stoi converts the whole of Number and cannot stop early at a stray
  // character.
  const int Value = std::stoi(Number);
  return Value >= 250 && Value <= 2000;
}

// ---------------------------------------------------------------- the tables

TEST(Ampacity_Table, ColumnsHaveTheirRowsInAscendingOrderAndTheThreeSizeForms) {
  const auto& Table = Ampacity_Table();
  for (const auto* Material : {&Table.Copper, &Table.Aluminum}) {
    // Aluminum has one row fewer because its columns start at 12 AWG and copper's at 14 AWG. The
    // address tells which of the two materials the loop is on.
    const std::size_t Expected_Rows = Material == &Table.Copper ? 28 : 27;
    for (std::size_t Column = 0; Column < 3; ++Column) {
      const auto& Rows = Material->Columns[Column].Conductor;
      // ASSERT is needed here: the checks below take front() and use the same row index in the
      // other columns of the material, which have to be equally long.
      ASSERT_EQ(Rows.size(), Expected_Rows) << "column " << Column + 1;
      EXPECT_EQ(Rows.front().Conductor, Material == &Table.Copper ? "14 AWG" : "12 AWG");
      EXPECT_EQ(Rows.back().Conductor, "2000 KCMIL");
      for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
        EXPECT_TRUE(Is_Size_Form(Rows[Row].Conductor)) << Rows[Row].Conductor;
        if (Row > 0) {
          // Strictly rising ampacities are what make the first row that fits also the smallest
          // conductor that fits. Two equal rows would fail here.
          EXPECT_GT(Rows[Row].Amperage, Rows[Row - 1].Amperage) << Rows[Row].Conductor;
        }
        // The three columns of one material list the same sizes in the same order.
        EXPECT_EQ(Rows[Row].Conductor, Material->Columns[0].Conductor[Row].Conductor);
        if (Column > 0) {
          EXPECT_GT(Rows[Row].Amperage, Material->Columns[Column - 1].Conductor[Row].Amperage)
              << "a higher rating carries more: " << Rows[Row].Conductor;
        }
      }
    }
  }
  // Aluminum carries less than copper of the same size and rating.
  for (std::size_t Column = 0; Column < 3; ++Column) {
    // The copper index is one ahead because of copper's extra 14 AWG row: aluminum row 0 and
    // copper row 1 are both 12 AWG. Aluminum's 27 rows thus reach copper row 27, its last.
    for (std::size_t Row = 0; Row < 27; ++Row) {
      const auto& Aluminum = Table.Aluminum.Columns[Column].Conductor[Row];
      const auto& Copper = Table.Copper.Columns[Column].Conductor[Row + 1];
      // Confirms that the shifted rows name the same size, without which the comparison of
      // ampacities would mean nothing.
      EXPECT_EQ(Aluminum.Conductor, Copper.Conductor);
      EXPECT_LT(Aluminum.Amperage, Copper.Amperage) << Aluminum.Conductor;
    }
  }
}

TEST(Ampacity_Table, HoldsTheValuesOfTable310_15B16) {
  struct Spot {
    const char* Size;
    int Copper[3];
    int Aluminum[3];  // 0: no aluminum row
  };
  // Every row of the table, copper 60/75/90 °C then aluminum 60/75/90 °C.
  const Spot Spots[] = {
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
  // Looks a row up by its size and gives 0 when the column has none. That is the same 0 a Spot
  // holds for a missing row, so the 14 AWG case also proves that aluminum has no such row.
  const auto Find = [](const Ampacity_Column& Column, const std::string& Size) {
    for (const auto& Row : Column.Conductor)
      if (Row.Conductor == Size) return Row.Amperage;
    return 0;
  };
  // Covers 28 sizes in three columns for two materials, 168 values. Together with the row counts
  // of the test above, this leaves no room for a row that is not listed here.
  for (const Spot& S : Spots) {
    for (std::size_t Column = 0; Column < 3; ++Column) {
      EXPECT_EQ(Find(Ampacity_Table().Copper.Columns[Column], S.Size), S.Copper[Column])
          << "copper " << S.Size << " column " << Column + 1;
      EXPECT_EQ(Find(Ampacity_Table().Aluminum.Columns[Column], S.Size), S.Aluminum[Column])
          << "aluminum " << S.Size << " column " << Column + 1;
    }
  }
}

// Walks the two scales side by side, since a band must mean the same whichever scale the user
// works in.
TEST(Correction_Factors, BothScalesShareBandsAndFactors) {
  const auto& Tables = Correction_Factors();
  for (std::size_t Band = 0; Band < 16; ++Band) {
    const auto& C = Tables.Celsius[Band];
    const auto& F = Tables.Fahrenheit[Band];
    // These compare optionals, and two empty ones are equal, so the empty cells must also line up
    // between the scales.
    EXPECT_EQ(C.Sixty_Degree, F.Sixty_Degree) << "band " << Band + 1;
    EXPECT_EQ(C.Seventy_Five_Degree, F.Seventy_Five_Degree) << "band " << Band + 1;
    EXPECT_EQ(C.Ninety_Degree, F.Ninety_Degree) << "band " << Band + 1;
    // Upper ends convert exactly: band 6 ends at 35 °C, and 35 x 9 / 5 + 32 is 95 °F. Lower ends
    // do not, as 36 °C is 96.8 °F while band 7 starts at 96 °F, so they are checked against the
    // band before instead.
    EXPECT_EQ(F.Upper_Value, C.Upper_Value * 9 / 5 + 32) << "band " << Band + 1;
    if (Band == 0) {
      // Band 1 is a single temperature, 10 °C or 50 °F, and has no band before it to compare with.
      // The sizing cases below show that it also takes everything colder.
      EXPECT_EQ(C.Lower_Value, C.Upper_Value);
      EXPECT_EQ(F.Lower_Value, F.Upper_Value);
    } else {
      // Whole-degree bands follow one another without gaps or overlaps.
      EXPECT_EQ(C.Lower_Value, Tables.Celsius[Band - 1].Upper_Value + 1);
      EXPECT_EQ(F.Lower_Value, Tables.Fahrenheit[Band - 1].Upper_Value + 1);
    }
    // Where a lower rating has a factor, a higher rating has one too.
    if (C.Sixty_Degree) {
      EXPECT_TRUE(C.Seventy_Five_Degree.has_value());
    }
    if (C.Seventy_Five_Degree) {
      EXPECT_TRUE(C.Ninety_Degree.has_value());
    }
  }
  // Indexes are one less than the band numbers used in the comments and messages: Celsius[4] is
  // band 5 and Celsius[15] is band 16.
  EXPECT_EQ(Tables.Celsius[0].Lower_Value, 10);
  EXPECT_EQ(Tables.Celsius[15].Upper_Value, 85);
  // Comparing an optional with a number fails when it is empty, so these lines also require the
  // factor to be present.
  EXPECT_EQ(Tables.Celsius[4].Sixty_Degree, 1.0);  // the default ambient's band
  EXPECT_EQ(Tables.Celsius[6].Sixty_Degree, 0.82);
  EXPECT_EQ(Tables.Celsius[7].Sixty_Degree, 0.71);
  EXPECT_EQ(Tables.Celsius[9].Sixty_Degree, 0.41);
  // An empty cell means that the rating may not be used at that ambient, which the sizing rule
  // reports as No_Factor. Here it is 60 °C from band 11 on.
  EXPECT_FALSE(Tables.Celsius[10].Sixty_Degree.has_value());
  EXPECT_EQ(Tables.Celsius[12].Seventy_Five_Degree, 0.33);
  EXPECT_FALSE(Tables.Celsius[13].Seventy_Five_Degree.has_value());
  EXPECT_EQ(Tables.Celsius[15].Ninety_Degree, 0.29);
}

// The match is exact: another case, a trailing space or an empty text all lead to Celsius, so a
// setting that is not recognized still gives a usable scale.
TEST(Scale_Of_Setting, OnlyTheTextFahrenheitNamesFahrenheit) {
  const std::pair<const char*, Temperature_Scale> Cases[] = {
      {"Fahrenheit", Fahrenheit}, {"Celsius", Celsius},  {"fahrenheit", Celsius}, {"FAHRENHEIT", Celsius},
      {"Fahrenheit ", Celsius},   {"", Celsius},         {"Standard", Celsius},   {"Metric", Celsius},
  };
  for (const auto& [Text, Scale] : Cases) EXPECT_EQ(Scale_Of_Setting(Text), Scale) << "'" << Text << "'";
}

// The caption is compared with the copper entry of the table passed in, so caption and table must
// be of the same language.
TEST(Material_Of_Caption, CopperIsTheCopperTextOfTheLanguageTable) {
  EXPECT_EQ(Material_Of_Caption(English().Entry(Copper), English()), Conductor_Material::Copper);
  EXPECT_EQ(Material_Of_Caption(Spanish().Entry(Copper), Spanish()), Conductor_Material::Copper);  // "Cobre"
  EXPECT_EQ(Material_Of_Caption(English().Entry(Aluminum), English()), Conductor_Material::Aluminum);
  // Any other text is aluminum: another table's copper, another spelling, nothing.
  for (const char* Text : {"Cobre", "COPPER", "copper", "Copper ", "Bronze", ""}) {
    EXPECT_EQ(Material_Of_Caption(Text, English()), Conductor_Material::Aluminum) << "'" << Text << "'";
  }
  // The English "Copper" looked up in the Spanish table is silently taken for aluminum, with no
  // error to show the mix-up.
  EXPECT_EQ(Material_Of_Caption(English().Entry(Copper), Spanish()), Conductor_Material::Aluminum);
}

TEST(Rating_Captions, FollowTheScale) {
  // Both sets name the same three ratings in the same order: 75 x 9 / 5 + 32 is 167. A position
  // therefore means the same rating in either scale.
  EXPECT_EQ(Rating_Captions(Celsius), (std::array<std::string, 3>{"60° C", "75° C", "90° C"}));
  EXPECT_EQ(Rating_Captions(Fahrenheit),
            (std::array<std::string, 3>{"140° F", "167° F", "194° F"}));
  // Anything but "Fahrenheit" in the settings is the Celsius scale.
  EXPECT_EQ(Rating_Captions(Scale_Of_Setting("fahrenheit"))[0], "60° C");
  EXPECT_EQ(Rating_Captions(Scale_Of_Setting(""))[2], "90° C");
  // The choice is the caption's position plus one. 0 stands for no match, and Size_Conductor
  // answers that with No_Factor.
  EXPECT_EQ(Rating_Choice_Of(Celsius, "75° C"), 2);
  EXPECT_EQ(Rating_Choice_Of(Fahrenheit, "194° F"), 3);
  EXPECT_EQ(Rating_Choice_Of(Fahrenheit, "90° C"), 0);  // a caption of the other scale
  EXPECT_EQ(Rating_Choice_Of(Celsius, ""), 0);
  EXPECT_EQ(Unit_Suffix(Fahrenheit), "° F");
  EXPECT_EQ(Unit_Suffix(Scale_Of_Setting("Standard")), "° C");
  // The two defaults are one temperature, as 30 x 9 / 5 + 32 is 86. Both lie in band 5, where the
  // factor is 1.
  EXPECT_EQ(Default_Ambient(Fahrenheit), 86);
  EXPECT_EQ(Default_Ambient(Celsius), 30);
}

// ---------------------------------------------------------------- the sizing rule

struct Rule_Case {
  // Names the case in the trace of a failure, so it should be different for each row.
  const char* What;
  const char* Temperature;  // the settings' Temperature text
  const char* Material;     // "copper", "aluminum" or a literal material caption
  // 1, 2 and 3 pick the 60, 75 and 90 °C column and factor. Two cases hold 0 and 4 to see them
  // refused.
  int Rating_Choice;
  double Current;
  // Empty means that no ambient was given and the scale's default applies. That differs from 0, a
  // real temperature that falls in band 1.
  std::optional<double> Ambient;
  Sizing_Result Result;
  // This and the two fields below have defaults so that a refused case can end at its result. The
  // test reads them for Found alone.
  const char* Conductor = "";
  int Table_Ampacity = 0;
  double Factor = 0;
};

// The English caption of a case's material.
std::string Material_Text(const char* Material) {
  // The lower-case words are keys of the case table, not captions. Any other text, such as
  // "COPPER" or "", passes through unchanged so that the rule sees it as typed. Wrapping it in
  // std::string makes == compare the characters instead of the pointers.
  if (std::string(Material) == "copper") return English().Entry(Copper);
  if (std::string(Material) == "aluminum") return English().Entry(Aluminum);
  return Material;
}

constexpr auto Found = Sizing_Result::Found;
constexpr auto No_Factor = Sizing_Result::No_Factor;
constexpr auto No_Conductor = Sizing_Result::No_Conductor;
constexpr std::optional<double> None = std::nullopt;

// Each case gives the inputs and then the expected outcome. With 13.66 A at 33 °C, 14 AWG gives 15
// x 0.91 = 13.65 and falls short, while 12 AWG gives 20 x 0.91 = 18.2 and fits. With 710 A at 0
// °C, 1750 KCMIL gives 545 x 1.29 = 703.05 and 2000 KCMIL gives 715.95. The doubles are compared
// without a tolerance: 55 * 0.82 lies just under 45.1, so 45.1 A moves on to 4 AWG.
const Rule_Case Rule_Cases[] = {
    // No ambient temperature: the scale's default, band 5, factor 1.
    {"default ambient, Celsius", "Celsius", "copper", 2, 20, None, Found, "14 AWG", 20, 1},
    {"default ambient, Fahrenheit", "Fahrenheit", "copper", 3, 25, None, Found, "14 AWG", 25, 1},
    {"default ambient, other scale value", "Metric", "copper", 1, 16, None, Found, "12 AWG", 20, 1},
    // Band 1 takes every temperature up to its lower value.
    {"0 °C in band 1", "Celsius", "copper", 1, 19, 0, Found, "14 AWG", 15, 1.29},
    {"fraction below 10 °C", "Celsius", "copper", 2, 23, 9.5, Found, "14 AWG", 20, 1.2},
    {"exactly 10 °C", "Celsius", "copper", 3, 28, 10, Found, "14 AWG", 25, 1.15},
    {"exactly 50 °F", "Fahrenheit", "copper", 1, 19, 50, Found, "14 AWG", 15, 1.29},
    {"0 °F in band 1", "Fahrenheit", "aluminum", 1, 19, 0, Found, "12 AWG", 15, 1.29},
    // Fractions between whole-degree bands lie in no band.
    {"10.5 °C", "Celsius", "copper", 1, 10, 10.5, No_Factor},
    {"30.5 °C", "Celsius", "copper", 2, 10, 30.5, No_Factor},
    {"59.5 °F", "Fahrenheit", "copper", 3, 10, 59.5, No_Factor},
    {"35.5 °C", "Celsius", "copper", 1, 10, 35.5, No_Factor},
    // Band edges, both ends included.
    {"11 °C starts band 2", "Celsius", "copper", 1, 18, 11, Found, "14 AWG", 15, 1.22},
    {"35 °C ends band 6", "Celsius", "copper", 1, 13, 35, Found, "14 AWG", 15, 0.91},
    {"36 °C starts band 7", "Celsius", "copper", 1, 12, 36, Found, "14 AWG", 15, 0.82},
    {"95 °F ends band 6", "Fahrenheit", "copper", 1, 13, 95, Found, "14 AWG", 15, 0.91},
    {"96 °F starts band 7", "Fahrenheit", "copper", 1, 12, 96, Found, "14 AWG", 15, 0.82},
    {"85 °C ends the table", "Celsius", "copper", 3, 7, 85, Found, "14 AWG", 25, 0.29},
    {"185 °F ends the table", "Fahrenheit", "copper", 3, 7, 185, Found, "14 AWG", 25, 0.29},
    {"above 85 °C", "Celsius", "copper", 3, 1, 85.5, No_Factor},
    {"far above 85 °C", "Celsius", "copper", 3, 1, 200, No_Factor},
    {"above 185 °F", "Fahrenheit", "copper", 3, 1, 186, No_Factor},
    // Empty cells: 60 °C from 56 °C, 75 °C from 71 °C.
    {"60 °C rating at 55 °C", "Celsius", "copper", 1, 6, 55, Found, "14 AWG", 15, 0.41},
    {"60 °C rating at 56 °C", "Celsius", "copper", 1, 1, 56, No_Factor},
    {"75 °C rating at 70 °C", "Celsius", "copper", 2, 6, 70, Found, "14 AWG", 20, 0.33},
    {"75 °C rating at 71 °C", "Celsius", "copper", 2, 1, 71, No_Factor},
    {"90 °C rating at 71 °C", "Celsius", "copper", 3, 12, 71, Found, "14 AWG", 25, 0.5},
    {"140 °F rating at 131 °F", "Fahrenheit", "copper", 1, 6, 131, Found, "14 AWG", 15, 0.41},
    {"140 °F rating at 132 °F", "Fahrenheit", "copper", 1, 1, 132, No_Factor},
    {"167 °F rating at 158 °F", "Fahrenheit", "copper", 2, 6, 158, Found, "14 AWG", 20, 0.33},
    {"167 °F rating at 159 °F", "Fahrenheit", "copper", 2, 1, 159, No_Factor},
    {"134 °F with 167 °F", "Fahrenheit", "copper", 2, 11, 134, Found, "14 AWG", 20, 0.58},
    {"57 °C with 75 °C", "Celsius", "copper", 2, 11, 57, Found, "14 AWG", 20, 0.58},
    // The rating picks the column as well as the factor.
    {"60 °C column", "Celsius", "copper", 1, 100, None, Found, "1 AWG", 110, 1},
    {"75 °C column", "Celsius", "copper", 2, 100, None, Found, "3 AWG", 100, 1},
    {"90 °C column", "Celsius", "copper", 3, 100, None, Found, "3 AWG", 115, 1},
    // Current 0 takes the first row.
    {"current 0, copper", "Celsius", "copper", 1, 0, None, Found, "14 AWG", 15, 1},
    {"current 0, aluminum", "Celsius", "aluminum", 3, 0, None, Found, "12 AWG", 25, 1},
    // Equality fits; the smallest amount more goes to the next row.
    {"exactly 55 A", "Celsius", "copper", 1, 55, None, Found, "6 AWG", 55, 1},
    {"just over 55 A", "Celsius", "copper", 1, 55.000000001, None, Found, "4 AWG", 70, 1},
    {"exactly the product 55 x 0.82", "Celsius", "copper", 1, 55 * 0.82, 38, Found, "6 AWG", 55,
     0.82},
    {"45.1 A at 38 °C: just above 55 x 0.82", "Celsius", "copper", 1, 45.1, 38, Found, "4 AWG",
     70, 0.82},
    {"45.1 A at 100 °F: same band", "Fahrenheit", "copper", 1, 45.1, 100, Found, "4 AWG", 70,
     0.82},
    {"13.65 A at 33 °C: exactly 15 x 0.91", "Celsius", "copper", 1, 13.65, 33, Found, "14 AWG",
     15, 0.91},
    {"13.66 A at 33 °C", "Celsius", "copper", 1, 13.66, 33, Found, "12 AWG", 20, 0.91},
    // Beyond the last row.
    {"555 A copper 60 °C", "Celsius", "copper", 1, 555, None, Found, "2000 KCMIL", 555, 1},
    {"above 555 A copper 60 °C", "Celsius", "copper", 1, 555.5, None, No_Conductor},
    {"630 A aluminum 90 °C", "Celsius", "aluminum", 3, 630, None, Found, "2000 KCMIL", 630, 1},
    {"above 630 A aluminum 90 °C", "Celsius", "aluminum", 3, 630.01, None, No_Conductor},
    {"above the derated last row", "Celsius", "copper", 3, 750 * 0.29 + 0.01, 85, No_Conductor},
    {"a cold ambient raises the ceiling", "Celsius", "copper", 1, 710, 0, Found, "2000 KCMIL",
     555, 1.29},
    // Any material caption but the copper entry is aluminum.
    {"aluminum, 15 A", "Celsius", "aluminum", 1, 15, None, Found, "12 AWG", 15, 1},
    {"unknown material is aluminum", "Celsius", "Bronze", 1, 15, None, Found, "12 AWG", 15, 1},
    {"empty material is aluminum", "Celsius", "", 1, 15, None, Found, "12 AWG", 15, 1},
    {"copper, 15 A", "Celsius", "copper", 1, 15, None, Found, "14 AWG", 15, 1},
    {"upper-case copper text is aluminum", "Celsius", "COPPER", 1, 15, None, Found, "12 AWG", 15,
     1},
    // A rating choice outside 1 to 3 has no factor.
    {"rating choice 0", "Celsius", "copper", 0, 10, None, No_Factor},
    {"rating choice 4", "Celsius", "copper", 4, 10, None, No_Factor},
};

// The calculator's inputs as the screen turns them into the rule's: the settings' text into a
// scale, the chosen caption into a material.
TEST(Size_Conductor, FollowsTheRuleInEveryCase) {
  for (const Rule_Case& Case : Rule_Cases) {
    SCOPED_TRACE(Case.What);
    Sizing_Input Input;
    // The case goes through the same conversions as the settings and the chosen caption, so this
    // test covers them together with the rule.
    Input.Scale = Scale_Of_Setting(Case.Temperature);
    Input.Material = Material_Of_Caption(Material_Text(Case.Material), English());
    Input.Rating_Choice = Case.Rating_Choice;
    Input.Current = Case.Current;
    Input.Ambient = Case.Ambient;
    const Sizing_Outcome Outcome = Size_Conductor(Input);
    // ASSERT ends the whole test at the first wrong result, and the trace tells which case it was.
    // The cases after it do not run.
    ASSERT_EQ(Outcome.Result, Case.Result);
    // For a refusal the result is all that is checked; nothing is required of the other fields of
    // the outcome.
    if (Case.Result != Found) continue;
    EXPECT_EQ(Outcome.Conductor, Case.Conductor);
    EXPECT_EQ(Outcome.Table_Ampacity, Case.Table_Ampacity);
    EXPECT_EQ(Outcome.Factor, Case.Factor);
    // Exact equality holds because the expected value is the same product of the same two numbers.
    // Rounding the corrected ampacity anywhere in the rule would break it.
    EXPECT_EQ(Outcome.Corrected_Ampacity, Case.Table_Ampacity * Case.Factor);
    EXPECT_LE(Case.Current, Outcome.Corrected_Ampacity);
    // This local flag hides the Fahrenheit scale constant for the rest of the loop body.
    const bool Fahrenheit = std::string(Case.Temperature) == "Fahrenheit";
    // The outcome reports the ambient that was used, so a missing one comes back as the default of
    // the scale. "Metric" counts as Celsius here and gets 30.
    EXPECT_EQ(Outcome.Ambient, Case.Ambient.value_or(Fahrenheit ? 86 : 30));
    EXPECT_EQ(Outcome.Unit_Suffix, Fahrenheit ? "° F" : "° C");
  }
}

// Checks both sides of each row's limit: the exact corrected ampacity must give that row, and the
// next double above it must give the following one.
TEST(Size_Conductor, TheAnswerIsTheSmallestRowThatFits) {
  // Every row of every column, at exactly its corrected ampacity and at the next double
  // above it, in three bands: 30 °C (band 5), 38 °C (band 7) and 5 °C (band 1).
  const std::pair<double, std::size_t> Ambients[] = {{30, 4}, {38, 6}, {5, 0}};
  for (const char* Material : {"copper", "aluminum"}) {
    const auto& Columns = std::string(Material) == "copper" ? Ampacity_Table().Copper.Columns
                                                            : Ampacity_Table().Aluminum.Columns;
    for (int Rating = 1; Rating <= 3; ++Rating) {
      const auto& Rows = Columns[static_cast<std::size_t>(Rating - 1)].Conductor;
      for (const auto& [Ambient, Band_Index] : Ambients) {
        // Band_Index counts from 0 and must be the band that holds the Ambient paired with it, or
        // the expected factor would not be the one the rule uses. The Celsius table is right
        // because the input below is in Celsius.
        const Correction_Band& Band = Correction_Factors().Celsius[Band_Index];
        // The optional is read without a test because these three bands have a factor for each
        // rating. A warmer band added to the list could have an empty cell.
        const double Factor = *(Rating == 1   ? Band.Sixty_Degree
                                : Rating == 2 ? Band.Seventy_Five_Degree
                                              : Band.Ninety_Degree);
        for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
          SCOPED_TRACE(std::string(Material) + " rating " + std::to_string(Rating) + " at " +
                       Number_To_Text(Ambient) + " row " + Rows[Row].Conductor);
          // Multiplies the ampacity by the factor as the rule does, so that the current equals the
          // limit to the last bit.
          const double Corrected = Rows[Row].Amperage * Factor;
          // The values follow the order of the members: scale, material, rating choice, current,
          // ambient.
          Sizing_Input Input{Celsius,
                             std::string(Material) == "copper" ? Conductor_Material::Copper : Conductor_Material::Aluminum,
                             Rating, Corrected, Ambient};
          const auto At = Size_Conductor(Input);
          ASSERT_EQ(At.Result, Found);
          EXPECT_EQ(At.Conductor, Rows[Row].Conductor);
          // The next double upward is the smallest possible excess. The 1e9 just gives the
          // direction and lies above every ampacity. For 6 AWG at 38 °C the limit is 55 * 0.82,
          // and one step more must give 4 AWG.
          Input.Current = std::nextafter(Corrected, 1e9);
          const auto Above = Size_Conductor(Input);
          // The last row has no larger one to move to, so the smallest excess over 2000 KCMIL ends
          // in No_Conductor.
          if (Row + 1 < Rows.size()) {
            ASSERT_EQ(Above.Result, Found);
            EXPECT_EQ(Above.Conductor, Rows[Row + 1].Conductor);
          } else {
            EXPECT_EQ(Above.Result, No_Conductor);
          }
        }
      }
    }
  }
}

TEST(Size_Conductor, TheCopperTextComesFromTheLanguageTable) {
  // 15 A at the lowest rating tells the materials apart: copper carries it with 14 AWG, while
  // aluminum, which has no such row, needs 12 AWG.
  Sizing_Input Input{Celsius, Material_Of_Caption(Spanish().Entry(Copper), Spanish()), 1, 15, std::nullopt};
  EXPECT_EQ(Size_Conductor(Input).Conductor, "14 AWG");  // "Cobre" in Spanish: copper
  Input.Material = Material_Of_Caption(Spanish().Entry(Copper), English());
  EXPECT_EQ(Size_Conductor(Input).Conductor, "12 AWG");  // not "Copper": aluminum
  Input.Material = Material_Of_Caption(English().Entry(Copper), Spanish());
  EXPECT_EQ(Size_Conductor(Input).Conductor, "12 AWG");
}

// Comparisons with NaN are false, so a NaN current fits no row and a NaN ambient lies in no band.
// Neither may slip through as a size.
TEST(Size_Conductor, NotANumberFitsNothing) {
  Sizing_Input Input{Celsius, Conductor_Material::Copper, 1, std::nan(""), std::nullopt};
  // The factor was found, as the default ambient applies, so it is the search for a row that
  // fails.
  EXPECT_EQ(Size_Conductor(Input).Result, No_Conductor);
  // The current is made valid again so that the ambient alone decides the second result.
  Input.Current = 10;
  Input.Ambient = std::nan("");
  EXPECT_EQ(Size_Conductor(Input).Result, No_Factor);
}

// ---------------------------------------------------------------- the result text

// Sizes for a material chosen by its caption in Language.
Sizing_Outcome Size(const char* Temperature, const Language_Table& Language, Language_Entry Material,
                    int Rating, double Current, std::optional<double> Ambient) {
  // The caption is taken from Language and looked up in the same Language, so the material is
  // recognized whichever table is passed.
  return Size_Conductor({Scale_Of_Setting(Temperature), Material_Of_Caption(Language.Entry(Material), Language),
                         Rating, Current, Ambient});
}

TEST(Compose_Result_Text, EnglishLineByLine) {
  // 45.1 A at 38 °C is just over 55 x 0.82, so the size is 4 AWG, and 70 x 0.82 gives the 57.4
  // shown below.
  const auto Outcome = Size("Celsius", English(), Copper, 1, 45.1, 38);
  // The material caption, the rating caption and the current are passed in beside the outcome.
  // They have to be the ones the outcome was sized with, or the text would describe other inputs.
  const std::string Text = Compose_Result_Text(Outcome, "Copper", "60° C", 45.1, English());
  const std::vector<std::string> Expected = {
      "Conductor Sizing Results",
      "",
      "Conductor Size: 4 AWG",
      "Table Ampacity (A): 70",
      "Corrected Ampacity (A): 57.4",
      "",
      "Inputs",
      "Conductor Material: Copper",
      "Temperature Rating: 60° C",
      "Required Current (A): 45.1",
      "Ambient Temperature: 38° C",
      "Correction Factor: 0.82",
  };
  // Comparing the whole list catches a missing, added or reordered line as well as a wrong one.
  EXPECT_EQ(Split_Lines(Text), Expected);
  // Checks the unsplit text too: the blank line after the heading is written as two separators.
  EXPECT_EQ(Text.rfind("Conductor Sizing Results||Conductor Size: ", 0), 0u);
}

TEST(Compose_Result_Text, DefaultFahrenheitAmbientAndTypedNumbers) {
  // Goes through Read_Number as typed text does, so the leading zeros are gone by the time the
  // current is shown as 7.
  const double Current = *Read_Number("007");
  // Without an ambient the outcome carries 86 °F and factor 1, and 7 A fits the first aluminum
  // row, 12 AWG with 20 A at 167 °F.
  const auto Outcome = Size("Fahrenheit", English(), Aluminum, 2, Current, std::nullopt);
  const auto Lines =
      Split_Lines(Compose_Result_Text(Outcome, English().Entry(Aluminum), "167° F", Current, English()));
  // The lines are picked by index up to 11, so the count must be right before they are read.
  ASSERT_EQ(Lines.size(), 12u);
  EXPECT_EQ(Lines[2], "Conductor Size: 12 AWG");
  EXPECT_EQ(Lines[3], "Table Ampacity (A): 20");
  EXPECT_EQ(Lines[4], "Corrected Ampacity (A): 20");
  EXPECT_EQ(Lines[7], "Conductor Material: Aluminum");
  EXPECT_EQ(Lines[8], "Temperature Rating: 167° F");
  EXPECT_EQ(Lines[9], "Required Current (A): 7");
  EXPECT_EQ(Lines[10], "Ambient Temperature: 86° F");
  EXPECT_EQ(Lines[11], "Correction Factor: 1");

  const double Typed = *Read_Number("25.50");
  // At 33 °C the 90 °C factor is 0.96: 14 AWG gives 25 x 0.96 = 24 and falls short of 25.5 A, so
  // 12 AWG with 30 A is taken.
  const auto Fractional = Size("Celsius", English(), Copper, 3, Typed, 33);
  const auto More =
      Split_Lines(Compose_Result_Text(Fractional, "Copper", "90° C", Typed, English()));
  EXPECT_EQ(More[9], "Required Current (A): 25.5");
  EXPECT_EQ(More[4], "Corrected Ampacity (A): 28.8");  // 30 x 0.96, shown unrounded
  EXPECT_EQ(More[10], "Ambient Temperature: 33° C");
  EXPECT_EQ(More[11], "Correction Factor: 0.96");
}

TEST(Compose_Result_Text, ShowsTheCorrectedAmpacityUnrounded) {
  const auto Outcome = Size("Celsius", English(), Copper, 1, 13, 33);  // 15 x 0.91
  const auto Lines = Split_Lines(Compose_Result_Text(Outcome, "Copper", "60° C", 13, English()));
  EXPECT_EQ(Lines[4], "Corrected Ampacity (A): 13.65");
  // 5 °C lies below band 1 and takes its factor of 1.2. The product is a whole number and must
  // show as "24", without a decimal point.
  const auto Cold = Size("Celsius", English(), Copper, 2, 1, 5);  // 20 x 1.2
  EXPECT_EQ(Split_Lines(Compose_Result_Text(Cold, "Copper", "75° C", 1, English()))[4],
            "Corrected Ampacity (A): 24");
}

TEST(Compose_Result_Text, EveryLanguageBuildsTwelveLinesFromItsEntries) {
  // Runs over every table in the list, so a new language is tested here without any change.
  for (const Language_Table& Language : Language_Translations()) {
    SCOPED_TRACE(Language.Name);
    // 100 °F lies in band 7, where the 167 °F factor is 0.88. 3 AWG gives 100 x 0.88 = 88 and
    // falls short, and 2 AWG gives 115 x 0.88 = 101.2.
    const auto Outcome = Size("Fahrenheit", Language, Copper, 2, 100, 100);
    ASSERT_EQ(Outcome.Result, Found);
    const std::string Text =
        Compose_Result_Text(Outcome, Language.Entry(Copper), "167° F", 100, Language);
    // A separator at either end would show as an extra blank line above or below the results.
    EXPECT_NE(Text.front(), '|');
    EXPECT_NE(Text.back(), '|');
    const auto Lines = Split_Lines(Text);
    ASSERT_EQ(Lines.size(), 12u);
    // Expected lines are put together from the table's own entries, so this checks their order and
    // joining and not the wording. The labels bring their own ": ", which is why the values are
    // added with nothing between.
    EXPECT_EQ(Lines[0], Language.Entry(Results_Heading));
    EXPECT_EQ(Lines[1], "");
    EXPECT_EQ(Lines[2], Language.Entry(Results_Size_Label) + "2 AWG");  // 115 x 0.88
    EXPECT_EQ(Lines[3], Language.Entry(Results_Table_Ampacity_Label) + "115");
    EXPECT_EQ(Lines[4], Language.Entry(Results_Corrected_Ampacity_Label) + "101.2");
    EXPECT_EQ(Lines[5], "");
    EXPECT_EQ(Lines[6], Language.Entry(Results_Inputs_Heading));
    EXPECT_EQ(Lines[7], Language.Entry(Results_Material_Label) + Language.Entry(Copper));
    EXPECT_EQ(Lines[8], Language.Entry(Results_Rating_Label) + "167° F");
    EXPECT_EQ(Lines[9], Language.Entry(Results_Current_Label) + "100");
    EXPECT_EQ(Lines[10], Language.Entry(Results_Ambient_Label) + "100° F");
    EXPECT_EQ(Lines[11], Language.Entry(Results_Factor_Label) + "0.88");
  }
}

}  // namespace
