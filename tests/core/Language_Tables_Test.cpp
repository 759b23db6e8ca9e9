// The language tables: the rules every table must keep, so that another language can be added
// by writing one more table, and the English texts that embed the maker's details.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Build_Settings.hpp"
#include "Scripts/Language_Translations.hpp"

namespace {

// Walks the text one character at a time: the high bits of the first byte tell how many bytes the
// character takes, and the bytes after it must carry the continuation mark. The test is of the
// byte shape, not of which characters are spelled, and an empty text passes.
bool Is_Valid_Utf8(const std::string& Text) {
  std::size_t I = 0;
  while (I < Text.size()) {
    const auto Byte = static_cast<unsigned char>(Text[I]);
    // A first byte starting with the bits 0 stands alone, 110 starts two bytes, 1110 three and
    // 11110 four. The "ñ" of "Español" is C3 B1: C3 >> 5 is 6, so the length is 2. A continuation
    // byte in this place, such as B1, matches none of these and gets 0.
    std::size_t Length = Byte < 0x80 ? 1 : (Byte >> 5) == 0x6 ? 2 : (Byte >> 4) == 0xE ? 3
                                         : (Byte >> 3) == 0x1E ? 4 : 0;
    if (Length == 0 || I + Length > Text.size()) return false;
    for (std::size_t K = 1; K < Length; ++K) {
      // A continuation byte has the bits 10 at its top, so B1 >> 6 is 2.
      if ((static_cast<unsigned char>(Text[I + K]) >> 6) != 0x2) return false;
    }
    I += Length;
  }
  return true;
}

// The size test comes first because the subtraction is unsigned: with an End longer than Text it
// would wrap to a huge position and compare would throw. An empty End matches every text.
bool Ends_With(const std::string& Text, const std::string& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

using enum Language_Entry;

// An entry's number, for the messages.
int Number(Language_Entry Which) { return static_cast<int>(Which); }

// The entries that have a value written straight after them. The list is kept by hand, so a new
// label has its ending checked only once it is added here.
const Language_Entry Label_Entries[] = {
    Language_Label,         Units_Label,           Temperature_Label,
    Material_Label,         Rating_Label,          Current_Label,
    Ambient_Label,          Results_Size_Label,    Results_Table_Ampacity_Label,
    Results_Corrected_Ampacity_Label, Results_Material_Label, Results_Rating_Label,
    Results_Current_Label,  Results_Ambient_Label, Results_Factor_Label};

TEST(Language_Translations, NumbersFollowThePositionsEnglishFirstSpanishSecond) {
  const auto& Tables = Language_Translations();
  // ASSERT ends the test here if a table is missing, since the lines below index Tables[1].
  ASSERT_GE(Tables.size(), 2u);
  for (std::size_t Position = 0; Position < Tables.size(); ++Position) {
    // Numbers count from 1 and positions from 0, so a table put in the middle of the list without
    // renumbering those after it fails here.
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

// Compares addresses, not contents: both lookups must hand back a pointer into the one shared
// list, so a copy of the right table would fail.
TEST(Language_Translations, FoundByNumberAndByName) {
  EXPECT_EQ(Find_Language_By_Number(1), &Language_Translations()[0]);
  EXPECT_EQ(Find_Language_By_Number(2), &Language_Translations()[1]);
  EXPECT_EQ(Find_Language_By_Name("Español"), &Language_Translations()[1]);
  EXPECT_EQ(Find_Language_By_Name("English"), &Language_Translations()[0]);
  EXPECT_EQ(Find_Language_By_Number(0), nullptr);
  // The first number past the end is worked out from the list's size, so this check stays right
  // when a language is added.
  EXPECT_EQ(Find_Language_By_Number(static_cast<int>(Language_Translations().size()) + 1),
            nullptr);
  // Names match exactly, case included, and an empty name finds nothing rather than falling back
  // to English.
  EXPECT_EQ(Find_Language_By_Name("english"), nullptr);
  EXPECT_EQ(Find_Language_By_Name(""), nullptr);
}

TEST(Language_Translations, EveryTableIsCompleteAndKeepsTheRules) {
  // Both sets live outside the loop, so a name or flag icon is compared with those of the tables
  // before it. The insert calls below return false in second when the value is already there.
  std::set<std::string> Names;
  std::set<int> Flags;
  for (const Language_Table& Table : Language_Translations()) {
    SCOPED_TRACE(Table.Name);
    EXPECT_FALSE(Table.Name.empty());
    EXPECT_TRUE(Names.insert(Table.Name).second) << "Name used twice";
    EXPECT_TRUE(Flags.insert(Table.Regional_Flag_Icon).second) << "flag icon used twice";
    EXPECT_GE(Table.Regional_Flag_Icon, 1);
    EXPECT_LE(Table.Regional_Flag_Icon, 64);
    // With position 0, rfind can match only at the very start, which makes it a test for the
    // leading text.
    EXPECT_EQ(Table.Contact_Form_Location.rfind("Contact_Forms/", 0), 0u);
    EXPECT_TRUE(Ends_With(Table.Contact_Form_Location, ".html"));
    // The contact form must exist in the source tree as well as have a well-formed path. The logo
    // below is checked for the form of its path alone.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(AMPACITY_SOURCE_DIR) /
                                                 "resources" / Table.Contact_Form_Location))
        << Table.Contact_Form_Location;
    EXPECT_EQ(Table.Main_Logo_Location.rfind("Images/", 0), 0u);
    EXPECT_TRUE(Ends_With(Table.Main_Logo_Location, ".png"));

    // Every number from 1 to 85 is an entry of every table.
    for (int N = 1; N <= Highest_Language_Entry; ++N) {
      const std::string& Text = Table.Entry(static_cast<Language_Entry>(N));
      // Numbers 9 to 25 are a gap that must stay empty in each table. Outside it an empty text
      // counts as a missing translation.
      if (N >= 9 && N <= 25) {
        EXPECT_TRUE(Text.empty()) << "entry " << N;
      } else {
        EXPECT_FALSE(Text.empty()) << "entry " << N;
      }
      EXPECT_TRUE(Is_Valid_Utf8(Text)) << "entry " << N;
      // One "|" is a line break and two make a blank line, so three would leave two blank lines in
      // a row.
      EXPECT_FALSE(Contains(Text, "|||")) << "entry " << N;
    }
    EXPECT_TRUE(Table.Entry(static_cast<Language_Entry>(0)).empty());
    // Numbers just outside the range give an empty text. A new entry 86 would have to move this
    // check up by one.
    EXPECT_TRUE(Table.Entry(static_cast<Language_Entry>(86)).empty());

    // The main menu tells its items apart by caption; the calculator tells copper by its
    // caption.
    std::set<std::string> Menu_Items;
    for (const Language_Entry N : {Menu_Conductor_Ampacity, Menu_More_Apps, Menu_Contact_Us, Menu_Regional_Settings,
                                   First_App_Name, Second_App_Name, Third_App_Name}) {
      EXPECT_TRUE(Menu_Items.insert(Table.Entry(N)).second) << "entry " << Number(N) << " repeats";
    }
    // Were the two captions equal, Material_Of_Caption would take a choice of aluminum for copper.
    EXPECT_NE(Table.Entry(Copper), Table.Entry(Aluminum));

    // Values are joined to labels directly, so each label carries its separator.
    for (const Language_Entry N : Label_Entries) {
      // Without the closing space "Conductor Size: " and "4 AWG" would run together as "Conductor
      // Size:4 AWG".
      EXPECT_TRUE(Ends_With(Table.Entry(N), ": ")) << "entry " << Number(N) << ": '" << Table.Entry(N) << "'";
    }
    // Entries shown on one line carry no line breaks.
    for (const Language_Entry N : {Main_List_Caption,
                                   Menu_Conductor_Ampacity,
                                   Menu_More_Apps,
                                   Menu_Contact_Us,
                                   Menu_Regional_Settings,
                                   Keypad_Prompt,
                                   Keypad_Done,
                                   Keypad_Delete,
                                   First_App_Name,
                                   Second_App_Name,
                                   Third_App_Name,
                                   Contact_Caption,
                                   Contact_Form_Button,
                                   Website_Button,
                                   Contact_Form_Caption,
                                   Exit_Title,
                                   Exit_Yes,
                                   Exit_No,
                                   Terms_Accept,
                                   Terms_Decline,
                                   OK,
                                   Cancel,
                                   Help_Caption,
                                   Results_Caption,
                                   Back_Button,
                                   Help_Button,
                                   Submit_Button,
                                   Material_Prompt,
                                   Rating_Prompt,
                                   Current_Prompt,
                                   Ambient_Prompt,
                                   Material_Window_Caption,
                                   Copper,
                                   Aluminum,
                                   Rating_Window_Caption,
                                   Current_Window_Caption,
                                   Ambient_Window_Caption,
                                   Alert_Title,
                                   Results_Heading,
                                   Results_Inputs_Heading}) {
      // Entries left off this list, such as Exit_Text, Terms_Caption and the long texts, may hold
      // line breaks.
      EXPECT_FALSE(Contains(Table.Entry(N), "|")) << "entry " << Number(N);
    }

    // The long texts carry the maker's details from the build settings.
    EXPECT_TRUE(Contains(Table.Entry(Contact_Text), Build_Settings::Maker_Name));
    EXPECT_TRUE(Contains(Table.Entry(Contact_Text), Build_Settings::Maker_Web_Address));
    EXPECT_TRUE(Contains(Table.Entry(Contact_Text), Build_Settings::Maker_Email));
    EXPECT_TRUE(Ends_With(Table.Entry(Contact_Text), ": ")) << "the version text is appended to it";
    EXPECT_TRUE(Contains(Table.Entry(Terms_Text), Build_Settings::Maker_Phone));
    // The help text opens with the maker's name on a line of its own, closed by the "|".
    EXPECT_EQ(Table.Entry(Calculator_Help_Text).rfind(std::string(Build_Settings::Maker_Name) + "|", 0), 0u);
    EXPECT_TRUE(Contains(Table.Entry(Calculator_Help_Text), "310.15(B)16"));
    // Each step must follow a blank line. This finds the five steps but does not check their
    // order.
    for (const char* Step : {"||1.) ", "||2.) ", "||3.) ", "||4.) ", "||5.) "}) {
      EXPECT_TRUE(Contains(Table.Entry(Calculator_Help_Text), Step)) << Step;
    }
    // App names are the same in every language, so a translated one fails. They are also among the
    // menu captions that must differ from one another above.
    EXPECT_EQ(Table.Entry(First_App_Name), App_Names[0]);
    EXPECT_EQ(Table.Entry(Second_App_Name), App_Names[1]);
    EXPECT_EQ(Table.Entry(Third_App_Name), App_Names[2]);
  }
}

TEST(Language_Translations, EnglishTextsOfTheScreens) {
  const Language_Table& English = Language_Translations()[0];
  // The exact English wording, including the closing space of the labels. Changing a text in the
  // table means changing it here too.
  const std::pair<Language_Entry, const char*> Given[] = {
      {Main_List_Caption, "Main Menu"}, {Menu_Conductor_Ampacity, "Conductor Ampacity"}, {Menu_More_Apps, "More Electrical Apps"},
      {Menu_Contact_Us, "Contact Us"}, {Menu_Regional_Settings, "Regional/Language Settings"}, {Keypad_Prompt, "Touch to Continue..."},
      {Keypad_Done, "Done"}, {Keypad_Delete, "Delete"}, {Contact_Caption, "Contact Us!"}, {Contact_Form_Button, "Contact Us"}, {Website_Button, "Website"},
      {Contact_Form_Caption, "Contact Us Form"}, {Language_Label, "Language: "}, {Units_Label, "Units: "}, {Temperature_Label, "Temperature: "},
      {Exit_Title, "Exit"}, {Exit_Text, "Exit The Application?"}, {Exit_Yes, "Yes"}, {Exit_No, "No"},
      {Terms_Caption, "Terms and Conditions"}, {Terms_Accept, "Accept"}, {Terms_Decline, "Decline"}, {OK, "OK"},
      {Cancel, "Cancel"}, {Help_Caption, "Help"}, {Results_Caption, "Results"}, {Copper, "Copper"}, {Aluminum, "Aluminum"},
  };
  for (const auto& [N, Text] : Given) EXPECT_EQ(English.Entry(N), Text) << "entry " << Number(N);

  const std::string Maker = Build_Settings::Maker_Name;
  // The name, web address and email each take a line in this order. After a blank line the text
  // stops at "Version: ", ready for the version to follow.
  EXPECT_TRUE(Ends_With(English.Entry(Contact_Text), std::string("||") + Maker + "|" +
                                               Build_Settings::Maker_Web_Address + "|" +
                                               Build_Settings::Maker_Email + "||Version: "));
  EXPECT_EQ(English.Entry(Calculator_Help_Text).rfind(Maker + "|", 0), 0u);
  EXPECT_TRUE(Contains(English.Entry(Calculator_Help_Text), "||Table: 310.15(B)16||1.) "));
  // Three paragraphs separated by blank lines.
  const std::string& Terms = English.Entry(Terms_Text);
  std::size_t Blank_Lines = 0;
  // The search resumes two characters on, so that a pair is not counted twice. In "a||b||c" the
  // hits are at 1 and 4: two blank lines, three paragraphs.
  for (std::size_t At = Terms.find("||"); At != std::string::npos; At = Terms.find("||", At + 2))
    ++Blank_Lines;
  EXPECT_EQ(Blank_Lines, 2u);
}

}  // namespace
