// The language tables: the rules every table must keep, so that another language can be added
// by writing one more table, and the English texts that embed the maker's details.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Build_Settings.hpp"
#include "Scripts/Language_Translations.hpp"

namespace {

bool Is_Valid_Utf8(const std::string& Text) {
  std::size_t I = 0;
  while (I < Text.size()) {
    const auto Byte = static_cast<unsigned char>(Text[I]);
    std::size_t Length = Byte < 0x80 ? 1 : (Byte >> 5) == 0x6 ? 2 : (Byte >> 4) == 0xE ? 3
                                         : (Byte >> 3) == 0x1E ? 4 : 0;
    if (Length == 0 || I + Length > Text.size()) return false;
    for (std::size_t K = 1; K < Length; ++K) {
      if ((static_cast<unsigned char>(Text[I + K]) >> 6) != 0x2) return false;
    }
    I += Length;
  }
  return true;
}

bool Ends_With(const std::string& Text, const std::string& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

const int Label_Entries[] = {34, 35, 36, 61, 64, 67, 71, 77, 78, 79, 81, 82, 83, 84, 85};

TEST(Language_Translations, NumbersFollowThePositionsEnglishFirstSpanishSecond) {
  const auto& Tables = Language_Translations();
  ASSERT_GE(Tables.size(), 2u);
  for (std::size_t Position = 0; Position < Tables.size(); ++Position) {
    EXPECT_EQ(Tables[Position].Number, static_cast<int>(Position) + 1);
  }
  EXPECT_EQ(Tables[0].Name, "English");
  EXPECT_EQ(Tables[0].Contact_Form_Location, "Contact_Forms/Contact_Form_English.html");
  EXPECT_EQ(Tables[0].Main_Logo_Location, "Images/Main_Logo_English.png");
  EXPECT_EQ(Tables[0].Regional_Flag_Icon, 61);
  EXPECT_EQ(Tables[1].Name, "Español");
  EXPECT_EQ(Tables[1].Contact_Form_Location, "Contact_Forms/Contact_Form_Spanish.html");
  EXPECT_EQ(Tables[1].Main_Logo_Location, "Images/Main_Logo_Spanish.png");
  EXPECT_EQ(Tables[1].Regional_Flag_Icon, 62);
}

TEST(Language_Translations, FoundByNumberAndByName) {
  EXPECT_EQ(Find_Language_By_Number(1), &Language_Translations()[0]);
  EXPECT_EQ(Find_Language_By_Number(2), &Language_Translations()[1]);
  EXPECT_EQ(Find_Language_By_Name("Español"), &Language_Translations()[1]);
  EXPECT_EQ(Find_Language_By_Name("English"), &Language_Translations()[0]);
  EXPECT_EQ(Find_Language_By_Number(0), nullptr);
  EXPECT_EQ(Find_Language_By_Number(static_cast<int>(Language_Translations().size()) + 1),
            nullptr);
  EXPECT_EQ(Find_Language_By_Name("english"), nullptr);
  EXPECT_EQ(Find_Language_By_Name(""), nullptr);
}

TEST(Language_Translations, EveryTableIsCompleteAndKeepsTheRules) {
  std::set<std::string> Names;
  std::set<int> Flags;
  for (const Language_Table& Table : Language_Translations()) {
    SCOPED_TRACE(Table.Name);
    EXPECT_FALSE(Table.Name.empty());
    EXPECT_TRUE(Names.insert(Table.Name).second) << "Name used twice";
    EXPECT_TRUE(Flags.insert(Table.Regional_Flag_Icon).second) << "flag icon used twice";
    EXPECT_GE(Table.Regional_Flag_Icon, 1);
    EXPECT_LE(Table.Regional_Flag_Icon, 64);
    EXPECT_EQ(Table.Contact_Form_Location.rfind("Contact_Forms/", 0), 0u);
    EXPECT_TRUE(Ends_With(Table.Contact_Form_Location, ".html"));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(AMPACITY_SOURCE_DIR) /
                                                 "resources" / Table.Contact_Form_Location))
        << Table.Contact_Form_Location;
    EXPECT_EQ(Table.Main_Logo_Location.rfind("Images/", 0), 0u);
    EXPECT_TRUE(Ends_With(Table.Main_Logo_Location, ".png"));

    for (int N = 1; N <= Highest_Language_Entry; ++N) {
      const std::string& Text = Table.Entry(N);
      if (N >= 9 && N <= 25) {
        EXPECT_TRUE(Text.empty()) << "entry " << N;
      } else {
        EXPECT_FALSE(Text.empty()) << "entry " << N;
      }
      EXPECT_TRUE(Is_Valid_Utf8(Text)) << "entry " << N;
      EXPECT_FALSE(Contains(Text, "|||")) << "entry " << N;
    }
    EXPECT_TRUE(Table.Entry(0).empty());
    EXPECT_TRUE(Table.Entry(86).empty());

    // The main menu tells its items apart by caption; the calculator tells copper by entry 59.
    std::set<std::string> Menu_Items;
    for (const int N : {2, 3, 4, 5, 26, 27, 28}) {
      EXPECT_TRUE(Menu_Items.insert(Table.Entry(N)).second) << "entry " << N << " repeats";
    }
    EXPECT_NE(Table.Entry(59), Table.Entry(60));

    // Values are joined to labels directly, so each label carries its separator.
    for (const int N : Label_Entries) {
      EXPECT_TRUE(Ends_With(Table.Entry(N), ": ")) << "entry " << N << ": '" << Table.Entry(N)
                                                   << "'";
    }
    // Entries shown on one line carry no line breaks.
    for (const int N : {1, 2, 3, 4, 5, 6, 7, 8, 26, 27, 28, 29, 31, 32, 33, 37, 39, 40, 43, 44,
                        45, 46, 47, 48, 50, 51, 52, 53, 54, 55, 56, 57, 59, 60, 62, 65, 68, 72,
                        76, 80}) {
      EXPECT_FALSE(Contains(Table.Entry(N), "|")) << "entry " << N;
    }

    // The long texts carry the maker's details from the build settings.
    EXPECT_TRUE(Contains(Table.Entry(30), Build_Settings::Maker_Name));
    EXPECT_TRUE(Contains(Table.Entry(30), Build_Settings::Maker_Web_Address));
    EXPECT_TRUE(Contains(Table.Entry(30), Build_Settings::Maker_Email));
    EXPECT_TRUE(Ends_With(Table.Entry(30), ": ")) << "the version text is appended to it";
    EXPECT_TRUE(Contains(Table.Entry(42), Build_Settings::Maker_Phone));
    EXPECT_EQ(Table.Entry(49).rfind(std::string(Build_Settings::Maker_Name) + "|", 0), 0u);
    EXPECT_TRUE(Contains(Table.Entry(49), "310.15(B)16"));
    for (const char* Step : {"||1.) ", "||2.) ", "||3.) ", "||4.) ", "||5.) "}) {
      EXPECT_TRUE(Contains(Table.Entry(49), Step)) << Step;
    }
    for (int App = 0; App < 3; ++App) EXPECT_EQ(Table.Entry(26 + App), App_Names[App]);
  }
}

TEST(Language_Translations, EnglishTextsOfTheScreens) {
  const Language_Table& English = Language_Translations()[0];
  const std::pair<int, const char*> Given[] = {
      {1, "Main Menu"}, {2, "Conductor Ampacity"}, {3, "More Electrical Apps"},
      {4, "Contact Us"}, {5, "Regional/Language Settings"}, {6, "Touch to Continue..."},
      {7, "Done"}, {8, "Delete"}, {29, "Contact Us!"}, {31, "Contact Us"}, {32, "Website"},
      {33, "Contact Us Form"}, {34, "Language: "}, {35, "Units: "}, {36, "Temperature: "},
      {37, "Exit"}, {38, "Exit The Application?"}, {39, "Yes"}, {40, "No"},
      {41, "Terms and Conditions"}, {43, "Accept"}, {44, "Decline"}, {45, "OK"},
      {46, "Cancel"}, {47, "Help"}, {48, "Results"}, {59, "Copper"}, {60, "Aluminum"},
  };
  for (const auto& [N, Text] : Given) EXPECT_EQ(English.Entry(N), Text) << "entry " << N;

  const std::string Maker = Build_Settings::Maker_Name;
  EXPECT_TRUE(Ends_With(English.Entry(30), std::string("||") + Maker + "|" +
                                               Build_Settings::Maker_Web_Address + "|" +
                                               Build_Settings::Maker_Email + "||Version: "));
  EXPECT_EQ(English.Entry(49).rfind(Maker + "|", 0), 0u);
  EXPECT_TRUE(Contains(English.Entry(49), "||Table: 310.15(B)16||1.) "));
  // Three paragraphs separated by blank lines.
  const std::string& Terms = English.Entry(42);
  std::size_t Blank_Lines = 0;
  for (std::size_t At = Terms.find("||"); At != std::string::npos; At = Terms.find("||", At + 2))
    ++Blank_Lines;
  EXPECT_EQ(Blank_Lines, 2u);
}

}  // namespace
