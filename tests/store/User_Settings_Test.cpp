/*
 * Checks how the settings record is read at start, when it is replaced by defaults, and how its
 * language number picks a text table. Most file tests go through read_at_start, which builds a new
 * Save_Me on the test's folder, so the record passes from one start to the next through the file.
 * Console lines are compared as complete lists, which makes an unexpected save show up as an extra
 * line. Table choice is checked by address, since it must return an element of the shared list.
 */
#include "Scripts/User_Settings.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Store_Test_Support.hpp"

namespace {

using namespace store_test;
using nlohmann::json;
using Lines = std::vector<std::string>;

json Defaults_With_Language(int language) {
  return {{"TC_Accepted", false},
          {"Toggle_Settings", true},
          {"Measurement", "Standard"},
          {"Language", language},
          {"Temperature", "Fahrenheit"}};
}

class User_Settings_Test : public Temporary_Folder_Test {
 protected:
  json read_at_start(const std::string& device_language) {
    Save_Me store(folder, console);
    return Read_User_Settings_At_Start(store, device_language);
  }
  // Reads through a second store with its own console, so looking at the file adds no lines to the
  // ones under test.
  std::optional<json> on_file() {
    Captured_Console quiet;
    return Save_Me(folder, quiet).Load_File("User_Settings");
  }
};

TEST_F(User_Settings_Test, FirstStartWritesTheDefaultsAtOnce) {
  EXPECT_EQ(read_at_start("en"), Defaults_With_Language(1));
  // The order matters: the load reports the file absent, creates it and loads it, then the
  // defaults are saved over it, so that save already finds an existing file.
  EXPECT_EQ(console.take(),
            (Lines{lines::Absent, lines::Created, lines::Loaded, lines::Saved_Existing}));
  EXPECT_EQ(on_file(), Defaults_With_Language(1));
  EXPECT_EQ(Read_Text(settings_path()), Record_File_Text(Defaults_With_Language(1)));

  // The next start uses the record on file and writes nothing.
  EXPECT_EQ(read_at_start("es"), Defaults_With_Language(1));
  // A lone load line shows that nothing was saved. The device language "es" would have given 2, so
  // the 1 came from the file.
  EXPECT_EQ(console.take(), (Lines{lines::Loaded}));
}

TEST_F(User_Settings_Test, DeviceLanguageChoosesTheDefaultLanguage) {
  struct Case {
    std::string device;
    int language;
  };
  // Only the exact spellings "es", "spanish" and "Spanish" give 2. Case is not folded, spaces are
  // not trimmed and regions are not split off, so "ES", " es" and "es-ES" all fall back to 1.
  const Case cases[] = {{"es", 2},     {"spanish", 2}, {"Spanish", 2}, {"ES", 1},
                        {"Es", 1},     {"SPANISH", 1}, {"es-ES", 1},   {"es_MX", 1},
                        {"es ", 1},    {" es", 1},     {"en", 1},      {"English", 1},
                        {"", 1},       {"español", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Default_Language_Number(c.device), c.language) << '"' << c.device << '"';
    EXPECT_EQ(First_Use_Defaults(c.device), Defaults_With_Language(c.language)) << c.device;
  }
  EXPECT_EQ(read_at_start("spanish"), Defaults_With_Language(2));
  EXPECT_EQ(on_file(), Defaults_With_Language(2));
}

TEST_F(User_Settings_Test, ValidityTest) {
  struct Case {
    const char* record;
    bool valid;
  };
  // A valid record is an object holding both keys, neither of them null, with Toggle_Settings not
  // the boolean false. The number 0 therefore passes, while the array and the bare string fail for
  // not being objects.
  const Case cases[] = {
      {R"({"TC_Accepted":false,"Toggle_Settings":true})", true},
      {R"({"TC_Accepted":true,"Toggle_Settings":true,"Language":7,"Extra":"kept"})", true},
      {R"({"TC_Accepted":true,"Toggle_Settings":false})", false},
      {R"({"Toggle_Settings":true,"Language":2})", false},
      {R"({"TC_Accepted":true,"Language":2})", false},
      {R"({"TC_Accepted":null,"Toggle_Settings":true})", false},
      {R"({"TC_Accepted":true,"Toggle_Settings":null})", false},
      // Only a false marker discards; other values are taken as read.
      {R"({"TC_Accepted":"yes","Toggle_Settings":1})", true},
      {R"({"TC_Accepted":false,"Toggle_Settings":0})", true},
      {R"({})", false},
      {R"([true,true])", false},
      {R"(2)", false},
      {R"("TC_Accepted")", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Is_Valid_Settings(json::parse(c.record)), c.valid) << c.record;
  EXPECT_FALSE(Is_Valid_Settings(std::nullopt));
}

TEST_F(User_Settings_Test, RecordFailingTheTestIsReplacedByTheDefaults) {
  // The first two records carry language 2, so a result of 1 proves that the whole record was
  // replaced and not merged with the defaults.
  const std::string failing[] = {
      "{\n\"TC_Accepted\":true,\n\t\"Toggle_Settings\":false,\n\t\"Language\":2\n}",
      "{\n\"Toggle_Settings\":true,\n\t\"Language\":2\n}",
      "{\n\"TC_Accepted\":true,\n\t\"Language\":2\n}",
      "[\n\t1\n]",
  };
  for (const std::string& text : failing) {
    Write_Text(settings_path(), text);
    EXPECT_EQ(read_at_start("en"), Defaults_With_Language(1)) << text;
    EXPECT_EQ(console.take(), (Lines{lines::Loaded, lines::Saved_Existing})) << text;
    EXPECT_EQ(on_file(), Defaults_With_Language(1)) << "an earlier acceptance is forgotten";
  }
}

TEST_F(User_Settings_Test, DamagedOrEmptyFileLeadsToTheDefaults) {
  // Empty text, a record cut off inside "true", and control bytes. All three still report a load,
  // so that line does not mean the content could be parsed.
  for (const std::string text : {"", "{\n\"TC_Accepted\":tr", "\x01\x02"}) {
    Write_Text(settings_path(), text);
    EXPECT_EQ(read_at_start("Spanish"), Defaults_With_Language(2));
    EXPECT_EQ(console.take(), (Lines{lines::Loaded, lines::Saved_Existing}));
    EXPECT_EQ(Read_Text(settings_path()), Record_File_Text(Defaults_With_Language(2)));
  }
}

TEST_F(User_Settings_Test, ValidRecordIsTakenAsReadWhateverTheDeviceLanguage) {
  // The metric units, Celsius and the extra key differ from the defaults, so filling in or
  // dropping any of them would break the comparison.
  const json stored = {{"TC_Accepted", false},   {"Toggle_Settings", true},
                       {"Measurement", "Metric"}, {"Language", 1},
                       {"Temperature", "Celsius"}, {"Favourite", "kept"}};
  Save_Me(folder, console).Save_File("User_Settings", stored);
  const std::string text = Read_Text(settings_path());
  // Drops the lines printed by the preparing save, which would otherwise be counted with the first
  // start.
  console.take();
  for (const std::string device : {"es", "spanish", "en"}) {
    EXPECT_EQ(read_at_start(device), stored) << device;
    EXPECT_EQ(console.take(), (Lines{lines::Loaded}));
    EXPECT_EQ(Read_Text(settings_path()), text);
  }
}

TEST_F(User_Settings_Test, UnwritableFolderKeepsTheDefaultsInMemory) {
  // A plain file stands where a parent folder is needed, so creating anything below it fails even
  // for a user whom permission bits do not stop.
  Write_Text(folder / "plain_file", "x");
  Save_Me store(folder / "plain_file" / "Documents", console);
  EXPECT_EQ(Read_User_Settings_At_Start(store, "es"), Defaults_With_Language(2));
  // The pair appears twice because both the load and the later save of the defaults try to create
  // the file. The caller still gets the defaults.
  EXPECT_EQ(console.take(), (Lines{lines::Absent, lines::Failed, lines::Absent, lines::Failed}));
}

TEST(Choose_Language_Table_Test, FirstTableWithTheRecordsNumberElseEnglish) {
  const std::vector<Language_Table>& tables = Language_Translations();
  ASSERT_GE(tables.size(), 2u);
  const Language_Table* english = &tables[0];
  const Language_Table* spanish = &tables[1];
  struct Case {
    const char* record;
    const Language_Table* table;
  };
  // The large numbers guard against narrowing: 4294967298 is 2^32 + 2 and would become 2 in 32
  // bits, wrongly choosing Spanish. Likewise 2.0 equals 2 and matches, but 2.5 must not be
  // truncated to it.
  const Case cases[] = {
      {R"({"Language":1})", english},
      {R"({"Language":2})", spanish},
      {R"({"Language":2.0})", spanish},
      {R"({"Language":0})", english},
      {R"({"Language":-2})", english},
      {R"({"Language":99})", english},
      {R"({"Language":4294967298})", english},
      {R"({"Language":18446744073709551615})", english},
      {R"({"Language":2.5})", english},
      {R"({"Language":1e300})", english},
      {R"({"Language":"2"})", english},
      {R"({"Language":"Español"})", english},
      {R"({"Language":true})", english},
      {R"({"Language":null})", english},
      {R"({"Measurement":"Metric"})", english},
      {R"([2])", english},
  };
  for (const Case& c : cases)
    EXPECT_EQ(&Choose_Language_Table(json::parse(c.record)), c.table) << c.record;
  // Also requires the table numbers to be unique: a repeated number would return the earlier
  // table, and the addresses would differ.
  for (const Language_Table& table : tables)
    EXPECT_EQ(&Choose_Language_Table(json{{"Language", table.Number}}), &table) << table.Name;
}

TEST_F(User_Settings_Test, LanguageMatchingNoTableLeavesEnglishAndTheRecordAlone) {
  json stored = Defaults_With_Language(1);
  stored["Language"] = 9;
  stored["TC_Accepted"] = true;
  Save_Me(folder, console).Save_File("User_Settings", stored);
  const std::string text = Read_Text(settings_path());

  const json record = read_at_start("es");
  EXPECT_EQ(record, stored);
  EXPECT_EQ(&Choose_Language_Table(record), &Language_Translations().front());
  // Compared again after the choice, to show that falling back to English does not write 1 over
  // the stored 9.
  EXPECT_EQ(record, stored);
  EXPECT_EQ(Read_Text(settings_path()), text);
}

TEST_F(User_Settings_Test, SpanishDeviceOnFirstStartChoosesTheSpanishTable) {
  const json record = read_at_start("es");
  EXPECT_EQ(Choose_Language_Table(record).Number, 2);
  EXPECT_EQ(&Choose_Language_Table(read_at_start("en")), &Language_Translations()[1])
      << "the record on file keeps its language";
}

}  // namespace
