/*
 * Pins down how JSON records are written to and read from a documents folder, including what is
 * left on disk and what is reported when something goes wrong. A fixture test points a store at a
 * temporary folder, puts the folder in some state, calls Save_File or Load_File, then compares the
 * result, the folder's entries and the reported lines. Store and test share one console, and
 * take() hands over the lines since the previous take(), so a call whose lines are not taken shows
 * up in the next comparison. The layout of the written text is tested separately, without a
 * folder.
 */
#include "Scripts/Save_Me.hpp"
#include "Scripts/User_Settings.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Store_Test_Support.hpp"

namespace {

using namespace store_test;
using nlohmann::json;
using Lines = std::vector<std::string>;

// The line-by-line layout test needs values without spaces or commas here, because it treats those
// characters as layout errors. Comparisons with a loaded record ignore member order, since JSON
// objects compare by key.
const json Settings_Record = {{"TC_Accepted", false},
                              {"Toggle_Settings", true},
                              {"Measurement", "Standard"},
                              {"Language", 1},
                              {"Temperature", "Fahrenheit"}};

class Save_Me_Test : public Temporary_Folder_Test {
 protected:
  // The store reports to the fixture's console, which is how the tests see its lines. The folder
  // is a parameter because some tests need one that is nested or cannot exist.
  Save_Me store_for(const std::filesystem::path& documents) { return Save_Me(documents, console); }
};

// An opening brace gains a line break after it, an opening bracket a line break and a tab, a comma
// the same, and both closing characters a line break before them. Nothing is indented by depth. So
// "[1,2]" becomes "[", tab 1 with its comma, tab 2 and "]" on four lines, and an empty pair still
// gets both breaks, which leaves a blank line in "{}".
TEST(Layout_Pass_Test, ReplacesEachOfTheFiveCharactersOnce) {
  struct Case {
    std::string compact, laid_out;
  };
  // The last cases before the empty one guard the tracking of quoted text. Layout characters
  // inside a string stay as they are, and an escaped quote does not end the string: in the "q"
  // case the comma after the escaped quote is untouched, while the one after the real closing
  // quote is laid out.
  const Case cases[] = {
      {"{}", "{\n\n}"},
      {"{\"a\":1}", "{\n\"a\":1\n}"},
      {"{\"a\":1,\"b\":true}", "{\n\"a\":1,\n\t\"b\":true\n}"},
      {"[1,2]", "[\n\t1,\n\t2\n]"},
      {"{\"a\":[1,{\"b\":[]}]}", "{\n\"a\":[\n\t1,\n\t{\n\"b\":[\n\t\n]\n}\n]\n}"},
      {"\"plain\"", "\"plain\""},
      {"{\"a\":\"x,[y]{z}\",\"b\":1}", "{\n\"a\":\"x,[y]{z}\",\n\t\"b\":1\n}"},
      {"[\"q\\\",\\\\\",2]", "[\n\t\"q\\\",\\\\\",\n\t2\n]"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Layout_Pass(c.compact), c.laid_out) << c.compact;
}

// Loading a missing file has a side effect: it creates a file of zero bytes and still returns
// nothing. The save that follows therefore finds a file and reports only Saved_Existing, not the
// creation lines.
TEST_F(Save_Me_Test, FreshInstallCreatesAnEmptyFileThenSavesItAsExisting) {
  Save_Me store = store_for(folder);
  EXPECT_EQ(store.Load_File("User_Settings"), std::nullopt);
  EXPECT_EQ(console.take(), (Lines{lines::Absent, lines::Created, lines::Loaded}));
  ASSERT_TRUE(std::filesystem::is_regular_file(settings_path()));
  EXPECT_EQ(std::filesystem::file_size(settings_path()), 0u);

  store.Save_File("User_Settings", Settings_Record);
  EXPECT_EQ(console.take(), (Lines{lines::Saved_Existing}));
  EXPECT_EQ(store.Load_File("User_Settings"), Settings_Record);
  EXPECT_EQ(console.take(), (Lines{lines::Loaded}));
  EXPECT_EQ(Folder_Entries(folder), (Lines{"User_Settings.json"}));
}

// Without a load first, the save itself reports the missing file and creates it. The last take()
// covers two calls, the load and the second save, in that order.
TEST_F(Save_Me_Test, SavingWithoutAFileCreatesIt) {
  Save_Me store = store_for(folder);
  store.Save_File("User_Settings", Settings_Record);
  EXPECT_EQ(console.take(), (Lines{lines::Absent, lines::Created, lines::Saved_Created}));
  EXPECT_EQ(store.Load_File("User_Settings"), Settings_Record);
  store.Save_File("User_Settings", Settings_Record);
  EXPECT_EQ(console.take(), (Lines{lines::Loaded, lines::Saved_Existing}));
}

// Checks the text twice: against the shared helper's expected text, then by taking the lines apart
// without that helper, so that an error common to the helper and the store would still show.
TEST_F(Save_Me_Test, SettingsRecordIsWrittenAsSevenLines) {
  Save_Me store = store_for(folder);
  store.Save_File("User_Settings", Settings_Record);
  const std::string text = Read_Text(settings_path());
  EXPECT_EQ(text, Record_File_Text(Settings_Record));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '}') << "no line break after the closing brace";

  Lines file_lines;
  std::size_t start = 0;
  // The loop stores the pieces that end in a line break; what follows the last break, here the
  // closing brace, is added after it. A final line break in the file would therefore give an
  // eighth, empty line.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    file_lines.push_back(text.substr(start, end - start));
  file_lines.push_back(text.substr(start));
  ASSERT_EQ(file_lines.size(), 7u) << text;
  EXPECT_EQ(file_lines.front(), "{");
  EXPECT_EQ(file_lines.back(), "}");
  json members = json::object();
  for (std::size_t i = 1; i <= 5; ++i) {
    std::string member = file_lines[i];
    if (i > 1) {
      ASSERT_EQ(member.front(), '\t') << member;
      member.erase(0, 1);
    }
    if (i < 5) {
      ASSERT_EQ(member.back(), ',') << member;
      member.pop_back();
    }
    // With the leading tab and final comma stripped, any space, tab or comma left would mean
    // spacing around the colon or two members on one line.
    EXPECT_EQ(member.find_first_of(" \t,"), std::string::npos) << "member line: " << member;
    // Each member is parsed alone inside its own braces and merged, so the check does not depend
    // on the order in which members are written.
    members.update(json::parse("{" + member + "}"));
  }
  EXPECT_EQ(members, Settings_Record);
}

// The first text is over 500 characters longer than the second. Writing over the start of the old
// file without cutting it would leave a tail of the longer record behind.
TEST_F(Save_Me_Test, ShorterRecordOverLongerLeavesExactlyTheNewText) {
  Save_Me store = store_for(folder);
  json longer = Settings_Record;
  longer["Notes"] = std::string(500, 'x');
  store.Save_File("User_Settings", longer);
  const json shorter = {{"TC_Accepted", true}, {"Toggle_Settings", true}};
  store.Save_File("User_Settings", shorter);
  EXPECT_EQ(Read_Text(settings_path()), Record_File_Text(shorter));
  EXPECT_EQ(store.Load_File("User_Settings"), shorter);
}

TEST_F(Save_Me_Test, ValuesComeBackWithTheirTypes) {
  Save_Me store = store_for(folder);
  // The values cover an exponent, a fraction, text outside ASCII, and in "marks" the five layout
  // characters along with an escaped quote and a backslash, which would come back changed if
  // layout reached into strings.
  const json record = {{"yes", true},           {"no", false},       {"whole", 42},
                       {"negative", -7},        {"fraction", 13.65}, {"text", "Regional Ñandú"},
                       {"empty_text", ""},      {"tiny", 1e-5},
                       {"marks", "a,b [c] {d} \"e,\" f\\"}};
  store.Save_File("Values", record);
  std::optional<json> back = store.Load_File("Values");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, record);
  // Needed besides the equality above, because the JSON library treats 42 and 42.0 as equal; only
  // this shows that the number did not turn into a fraction type.
  EXPECT_TRUE((*back)["whole"].is_number_integer());
  EXPECT_TRUE((*back)["yes"].is_boolean());
  EXPECT_TRUE(std::filesystem::exists(folder / "Values.json"));
}

TEST_F(Save_Me_Test, DamagedOrEmptyContentLoadsAsNothing) {
  // Covers blank content, records cut short, extra text after a complete value, bytes that are not
  // valid UTF-8, and near-JSON such as single quotes or a trailing comma.
  const std::string damaged[] = {"",         "   ",          "{",      "{\"TC_Accepted\":true",
                                 "garbage",  "{\"a\":1}}",   "\xff\xfe{}", "{\"a\":\"\xc3\"}",
                                 "{'a':1}",  "{\"a\":1,}"};
  Save_Me store = store_for(folder);
  for (const std::string& content : damaged) {
    Write_Text(settings_path(), content);
    EXPECT_EQ(store.Load_File("User_Settings"), std::nullopt) << content;
    // Loaded says that the file was read, not that it was decoded, so a caller has to look at the
    // returned value to tell damage from success.
    EXPECT_EQ(console.take(), (Lines{lines::Loaded})) << content;
    EXPECT_EQ(Read_Text(settings_path()), content) << "a load never rewrites the file";
  }
}

// Load_File does not require an object at the top level: an array comes back as an array. Code
// that looks up fields cannot take an object for granted.
TEST_F(Save_Me_Test, ValidJsonOtherThanARecordIsReturnedAsDecoded) {
  Save_Me store = store_for(folder);
  Write_Text(settings_path(), "[1,\n\t2\n]");
  EXPECT_EQ(store.Load_File("User_Settings"), json::array({1, 2}));
}

TEST_F(Save_Me_Test, LoadingAndSavingLeaveNoOpenHandle) {
  auto open_descriptors = [] {
    // Listing the folder opens a descriptor of its own, which is counted too. It is there in both
    // counts, so it cancels out in the comparison.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  Save_Me store = store_for(folder);
  const auto before = open_descriptors();
  for (int i = 0; i < 20; ++i) {
    store.Load_File("User_Settings");
    store.Save_File("User_Settings", Settings_Record);
    // A new name each round keeps this on the missing-file path; a fixed name would exist after
    // the first round, because loading creates it.
    store.Load_File("Absent_" + std::to_string(i));
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Save_Me_Test, LeftoverTemporaryFileIsIgnoredAndRemoved) {
  Save_Me store = store_for(folder);
  store.Save_File("User_Settings", Settings_Record);
  console.take();
  const std::filesystem::path leftover = store.Temporary_Path("User_Settings");
  // The temporary file has to be in the same folder as the real one, since a rename can replace a
  // file in one step only within a file system.
  EXPECT_EQ(leftover.parent_path(), folder);
  Write_Text(leftover, "{\n\"TC_Accepted\":tr");

  EXPECT_EQ(store.Load_File("User_Settings"), Settings_Record);
  EXPECT_EQ(console.take(), (Lines{lines::Loaded}));
  EXPECT_EQ(Folder_Entries(folder), (Lines{"User_Settings.json"}));

  // A leftover next to no file at all: the load still reports a fresh file.
  std::filesystem::remove(settings_path());
  // This leftover is a complete, valid record, yet it is not taken over as the settings: the load
  // removes it, creates an empty file and returns nothing.
  Write_Text(leftover, Record_File_Text(Settings_Record));
  EXPECT_EQ(store.Load_File("User_Settings"), std::nullopt);
  EXPECT_EQ(console.take(), (Lines{lines::Absent, lines::Created, lines::Loaded}));
  EXPECT_EQ(Folder_Entries(folder), (Lines{"User_Settings.json"}));

  // A save over a leftover replaces it and leaves only the file.
  Write_Text(leftover, "partial");
  store.Save_File("User_Settings", Settings_Record);
  EXPECT_EQ(console.take(), (Lines{lines::Saved_Existing}));
  EXPECT_EQ(Folder_Entries(folder), (Lines{"User_Settings.json"}));
}

// A save puts a new file in place of the old one, so the mode has to be carried over on purpose.
// Otherwise a file limited to its owner could become readable by others after the next save.
TEST_F(Save_Me_Test, SaveKeepsThePermissionsOfTheFileItReplaces) {
  Save_Me store = store_for(folder);
  store.Save_File("User_Settings", Settings_Record);
  std::filesystem::permissions(settings_path(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  store.Save_File("User_Settings", json{{"TC_Accepted", true}});
  EXPECT_EQ(std::filesystem::status(settings_path()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A documents folder below a plain file: nothing can be opened or created there, even as root.
TEST_F(Save_Me_Test, FolderThatCanBeNeitherReadNorWrittenReportsCreationFailed) {
  Write_Text(folder / "plain_file", "not a folder");
  Save_Me store = store_for(folder / "plain_file" / "Documents");
  EXPECT_EQ(store.Load_File("User_Settings"), std::nullopt);
  EXPECT_EQ(console.take(), (Lines{lines::Absent, lines::Failed}));
  store.Save_File("User_Settings", Settings_Record);
  EXPECT_EQ(console.take(), (Lines{lines::Absent, lines::Failed}));
  EXPECT_EQ(Read_Text(folder / "plain_file"), "not a folder");
}

// The two calls report this differently. A load names the entry as not a regular file and stops,
// while a save treats it as no file, tries to create one and fails, without leaving its temporary
// file behind.
TEST_F(Save_Me_Test, FolderInPlaceOfTheFileIsNeitherReadNorReplaced) {
  std::filesystem::create_directory(settings_path());
  Save_Me store = store_for(folder);
  EXPECT_EQ(store.Load_File("User_Settings"), std::nullopt);
  EXPECT_EQ(console.take(), (Lines{lines::Not_Regular}));
  store.Save_File("User_Settings", Settings_Record);
  EXPECT_EQ(console.take(), (Lines{lines::Absent, lines::Failed}));
  EXPECT_TRUE(std::filesystem::is_directory(settings_path()));
  EXPECT_EQ(Folder_Entries(folder), (Lines{"User_Settings.json"})) << "no temporary file left";
}

TEST_F(Save_Me_Test, ReadOnlyFolderKeepsTheOldFile) {
  // Root ignores permission bits, so the refusals expected below would not happen.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not restrict root";
  Save_Me store = store_for(folder);
  store.Save_File("User_Settings", Settings_Record);
  const std::string before = Read_Text(settings_path());
  console.take();
  // Without write permission on the folder no new entry can be made in it, so a save cannot create
  // its temporary file, although the settings file itself could still be written. The save reports
  // Absent and Failed even though the old file is there.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
  store.Save_File("User_Settings", json{{"TC_Accepted", true}});
  EXPECT_EQ(console.take(), (Lines{lines::Absent, lines::Failed}));
  EXPECT_EQ(store.Load_File("Missing"), std::nullopt);
  // This line is spelled out because it contains the file name. The Failed line is the same for
  // whichever file was asked for.
  EXPECT_EQ(console.take(),
            (Lines{"*** SAVE ME: File Missing.json does not exist. Attempting to create file...",
                   lines::Failed}));
  EXPECT_EQ(Read_Text(settings_path()), before);
}

TEST_F(Save_Me_Test, UnreadableFileIsReportedAndKept) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not restrict root";
  Write_Text(settings_path(), Record_File_Text(Settings_Record));
  std::filesystem::permissions(settings_path(), std::filesystem::perms::none);
  Save_Me store = store_for(folder);
  EXPECT_EQ(store.Load_File("User_Settings"), std::nullopt);
  EXPECT_EQ(console.take(), (Lines{lines::Unreadable}));
  // The test cannot read the file either, but asking for its size needs no read permission on it,
  // so the length stands in for the content.
  EXPECT_EQ(std::filesystem::file_size(settings_path()), Record_File_Text(Settings_Record).size());
}

// A file without read permission was replaced by the first-use defaults at start, and the new
// file took over its mode 0000, so the terms came back at every start. As another user the
// file is kept and every save of it refused; root can read it, saves, and leaves a file its
// owner can read.
TEST_F(Save_Me_Test, FileWithoutReadPermissionIsNeverReplacedNorInheritedUnreadable) {
  const std::string text = Record_File_Text(json{{"TC_Accepted", true}, {"Toggle_Settings", true}});
  Write_Text(settings_path(), text);
  std::filesystem::permissions(settings_path(), std::filesystem::perms::none);
  Save_Me store = store_for(folder);
  // The start-up read runs before the explicit save, and both may report. For an ordinary user the
  // three lines are the failed read, the refused write of the defaults and the refused save; for
  // root they are one load and one save, so start-up wrote nothing.
  const json in_memory = Read_User_Settings_At_Start(store, "en");
  store.Save_File("User_Settings", Settings_Record);
  const Lines reported = console.take();
  if (geteuid() != 0) {
    EXPECT_EQ(in_memory, First_Use_Defaults("en"));
    EXPECT_EQ(reported, (Lines{lines::Unreadable, lines::Not_Replaced, lines::Not_Replaced}));
    // Read permission is given back first, or the comparison of the text below could not open the
    // file.
    std::filesystem::permissions(settings_path(), std::filesystem::perms::owner_read);
    EXPECT_EQ(Read_Text(settings_path()), text) << "the file is kept as it was";
    EXPECT_EQ(Folder_Entries(folder), (Lines{"User_Settings.json"}));
  } else {
    EXPECT_EQ(in_memory["TC_Accepted"], true);
    EXPECT_EQ(reported, (Lines{lines::Loaded, lines::Saved_Existing}));
    const auto mode = std::filesystem::status(settings_path()).permissions();
    // Masking with a single bit checks just that bit, so the test leaves open what group and
    // others may do.
    EXPECT_EQ(mode & std::filesystem::perms::owner_read, std::filesystem::perms::owner_read);
    EXPECT_EQ(mode & std::filesystem::perms::owner_write, std::filesystem::perms::owner_write);
  }
}

// A folder (or any other entry that cannot be removed as a file) holding the temporary name
// blocked every save for good.
TEST_F(Save_Me_Test, TakenTemporaryNameIsPassedOverForAFreshOne) {
  Save_Me store = store_for(folder);
  const std::filesystem::path taken = store.Temporary_Path("User_Settings");
  // The inner folder makes the taken name a folder that is not empty, which a plain remove
  // refuses; an empty one could simply be deleted.
  std::filesystem::create_directories(taken / "inside");
  // The first pass finds no settings file and the second finds the one just made. The flag also
  // goes into the record, so the texts differ and the second pass proves that the content was
  // replaced.
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing file" : "creating the file");
    const json record = json{{"TC_Accepted", existing}, {"Toggle_Settings", true}};
    store.Save_File("User_Settings", record);
    const Lines expected =
        existing ? Lines{lines::Saved_Existing} : Lines{lines::Absent, lines::Created, lines::Saved_Created};
    EXPECT_EQ(console.take(), expected);
    EXPECT_EQ(Read_Text(settings_path()), Record_File_Text(record));
    EXPECT_EQ(Folder_Entries(folder), (Lines{".User_Settings.json.tmp", "User_Settings.json"}));
    EXPECT_TRUE(std::filesystem::is_directory(taken / "inside")) << "the folder is left alone";
  }
  // A fresh temporary file that a cut save left behind is removed by the next load.
  Write_Text(taken.string() + ".12345", "partial");
  EXPECT_TRUE(store.Load_File("User_Settings").has_value());
  EXPECT_EQ(Folder_Entries(folder), (Lines{".User_Settings.json.tmp", "User_Settings.json"}));
}

// Loading read any file whole and decoded any depth: a 100 MB file cost a second and 400 MiB,
// and a record nested 60,000 deep overflowed the stack when it was saved again.
TEST_F(Save_Me_Test, FilesPastTheSizeOrDepthLimitReadAsDamaged) {
  const std::string record = Settings_Record.dump();
  const std::size_t limit = Save_Me::Largest_File_Bytes;
  // Puts an extra member right after the record's opening brace, with the given number of nested
  // arrays as its value. The record's own braces count as one level: nested(63) reaches 64 and
  // loads, nested(64) reaches 65 and is refused.
  auto nested = [&](int depth) {
    std::string text = record;
    text.insert(1, "\"Extra\":" + std::string(static_cast<std::size_t>(depth), '[') +
                       std::string(static_cast<std::size_t>(depth), ']') + ",");
    return text;
  };
  struct Case {
    const char* Name;
    std::string Text;
    bool Loads;
    std::string Line;
  };
  const std::string too_large =
      "*** SAVE ME: File User_Settings.json is larger than 1048576 bytes; it reads as a damaged file.";
  const std::string too_deep =
      "*** SAVE ME: File User_Settings.json nests deeper than 64 levels; it reads as a damaged file.";
  // The size cases pad with trailing spaces, which JSON allows, so length alone decides: limit
  // minus record.size() spaces give exactly 1048576 bytes, and one more is too many. The last case
  // has 100 brackets inside a string, which must not count as depth.
  const Case cases[] = {
      {"at the size limit", record + std::string(limit - record.size(), ' '), true, lines::Loaded},
      {"one byte past it", record + std::string(limit + 1 - record.size(), ' '), false, too_large},
      {"many times past it", record + std::string(40 * limit, ' '), false, too_large},
      {"at the depth limit", nested(63), true, lines::Loaded},  // inside the record's own braces
      {"one level deeper", nested(64), false, too_deep},
      {"sixty thousand deep", nested(60000), false, too_deep},
      {"brackets inside texts do not nest", record.substr(0, 1) + "\"Text\":\"" + std::string(100, '[') + "\"," +
                                                  record.substr(1),
       true, lines::Loaded},
  };
  Save_Me store = store_for(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Write_Text(settings_path(), c.Text);
    const std::optional<json> loaded = store.Load_File("User_Settings");
    EXPECT_EQ(loaded.has_value(), c.Loads);
    // Exactly one line is expected: a file past a limit gets its own message instead of Loaded,
    // unlike content that merely fails to decode.
    EXPECT_EQ(console.take(), Lines{c.Line});
    EXPECT_EQ(Read_Text(settings_path()), c.Text) << "loading leaves the file alone";
  }
}

TEST_F(Save_Me_Test, NamesThatLeaveTheFolderAreRefused) {
  // The store works one level down, so that a file written through "../" would land in the
  // fixture's folder, where the check after the loop would find it.
  std::filesystem::create_directory(folder / "Documents");
  Save_Me store = store_for(folder / "Documents");
  for (const std::string name : {"../Escaped", "sub/File", "", ".."}) {
    store.Save_File(name, Settings_Record);
    EXPECT_EQ(store.Load_File(name), std::nullopt);
    const Lines reported = console.take();
    // Two lines come from the save and two from the load. Only the second of each pair is
    // compared, because the first contains the refused name.
    ASSERT_EQ(reported.size(), 4u) << name;
    EXPECT_EQ(reported[1], lines::Failed);
    EXPECT_EQ(reported[3], lines::Failed);
  }
  EXPECT_EQ(Folder_Entries(folder), (Lines{"Documents"}));
  EXPECT_TRUE(Folder_Entries(folder / "Documents").empty());
}

}  // namespace
