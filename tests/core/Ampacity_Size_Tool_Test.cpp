// ampacity-size run as a process: its answers, exit statuses and usage messages.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Language_Translations.hpp"

namespace {

// Starts the ampacity-size program as a child process for each command line and compares its exit
// status and both output streams with the expected text or JSON. Run_Tool does the work for the
// tests: it forks, sends the child's streams to files, waits, and hands back what they hold. Exit
// stays -1 when the child could not be started or was ended by a signal, which matches no expected
// status. The tests fix the statuses as 0 for an answer, 1 for output that cannot be written, 2
// for bad arguments, 3 for no correction factor and 4 for no conductor.
struct Run_Result {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

// Binary mode keeps the bytes as the tool wrote them. A file that cannot be opened reads as empty
// text.
std::string Read_File(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

// Runs the tool with the arguments, its output streams caught in two files (standard output
// into Out_Target instead when one is given: an existing file or device, opened as it is and
// never created).
Run_Result Run_Tool(const std::vector<std::string>& Arguments, const std::string& Out_Target = "") {
  // The process id keeps test programs that run at the same time apart. Within one program the
  // runs follow each other, so the names can be used again.
  const std::string Base = testing::TempDir() + "ampacity_size_" + std::to_string(getpid());
  const std::string Out_Path = Out_Target.empty() ? Base + ".out" : Out_Target;
  const std::string Err_Path = Base + ".err";
  std::vector<std::string> Words = {AMPACITY_SIZE_PATH};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> Argv;
  // The pointers are taken only after the last word has been added, because a growing vector would
  // move the strings and leave them dangling. execv needs the list to end with a null pointer.
  for (auto& Word : Words) Argv.push_back(Word.data());
  Argv.push_back(nullptr);

  const pid_t Child = fork();
  if (Child == 0) {
    const int Out = Out_Target.empty() ? open(Out_Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                       : open(Out_Path.c_str(), O_WRONLY);
    const int Err = open(Err_Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit leaves the child at once, without returning into the test program and running the
    // remaining tests a second time or flushing buffers inherited from the parent. The status 127
    // is one that no test here expects, so a failed redirect or exec shows up as a mismatch.
    if (Out < 0 || Err < 0 || dup2(Out, 1) < 0 || dup2(Err, 2) < 0) _exit(127);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  Run_Result Result;
  int Status = 0;
  // WEXITSTATUS has a meaning only after a normal exit, hence the check of WIFEXITED first.
  if (Child > 0 && waitpid(Child, &Status, 0) == Child && WIFEXITED(Status)) {
    Result.Exit = WEXITSTATUS(Status);
  }
  // A target given by the caller is neither read back nor deleted, since it may be a device; Out
  // is then left empty.
  if (Out_Target.empty()) {
    Result.Out = Read_File(Out_Path);
    unlink(Out_Path.c_str());
  }
  Result.Err = Read_File(Err_Path);
  unlink(Err_Path.c_str());
  return Result;
}

// Puts a newline after each line, the last one included, so an empty entry becomes a blank line.
std::string Lines(const std::vector<std::string>& Each) {
  std::string Text;
  for (const auto& Line : Each) Text += Line + "\n";
  return Text;
}

TEST(Ampacity_Size, PrintsTheResultTextOneLinePerLine) {
  const auto Result = Run_Tool({"--material", "copper", "--rating", "60", "--current", "45.1",
                           "--ambient", "38", "--scale", "celsius"});
  EXPECT_EQ(Result.Exit, 0);
  EXPECT_EQ(Result.Err, "");
  // The whole text is compared, so order, blank lines and rounding all count. The corrected value
  // is 70 × 0.82 = 57.4, which covers the required 45.1.
  EXPECT_EQ(Result.Out, Lines({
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
                        }));
}

TEST(Ampacity_Size, FahrenheitIsTheDefaultScaleAndShowsTheScreensCaption) {
  // 75° C is 75 × 9 / 5 + 32 = 167° F, and with the Fahrenheit scale either number selects the
  // same rating. The leading zeros of "007" must not reach the answer, which shows 7.
  for (const char* Rating : {"75", "167"}) {
    const auto Result = Run_Tool({"--material", "aluminum", "--rating", Rating, "--current", "007"});
    EXPECT_EQ(Result.Exit, 0) << Rating;
    EXPECT_NE(Result.Out.find("Temperature Rating: 167° F\n"), std::string::npos) << Result.Out;
    EXPECT_NE(Result.Out.find("Ambient Temperature: 86° F\n"), std::string::npos);
    EXPECT_NE(Result.Out.find("Required Current (A): 7\n"), std::string::npos);
    EXPECT_NE(Result.Out.find("Conductor Size: 12 AWG\n"), std::string::npos);
  }
  const auto Celsius = Run_Tool({"--material", "copper", "--rating", "90", "--current", "5",
                            "--scale", "celsius"});
  EXPECT_NE(Celsius.Out.find("Temperature Rating: 90° C\n"), std::string::npos);
  // The ambient temperature used when none is given is the same on both scales: 30 × 9 / 5 + 32 =
  // 86.
  EXPECT_NE(Celsius.Out.find("Ambient Temperature: 30° C\n"), std::string::npos);
}

TEST(Ampacity_Size, TheLanguageTableBuildsTheAnswer) {
  const Language_Table& Spanish = *Find_Language_By_Number(2);
  const auto Result = Run_Tool({"--material", "copper", "--rating", "60", "--current", "20",
                           "--language", "2"});
  EXPECT_EQ(Result.Exit, 0);
  // rfind with position 0 can match only at the very start, so this tests that the output begins
  // with the text. The expected words come from the table itself, so rewording a translation does
  // not break the test.
  EXPECT_EQ(Result.Out.rfind(Spanish.Entry(Language_Entry::Results_Heading) + "\n\n" +
                                 Spanish.Entry(Language_Entry::Results_Size_Label) + "12 AWG\n",
                             0),
            0u)
      << Result.Out;
  EXPECT_NE(Result.Out.find(Spanish.Entry(Language_Entry::Results_Material_Label) +
                            Spanish.Entry(Language_Entry::Copper) + "\n"),
            std::string::npos);

  const auto Failure = Run_Tool({"--material", "aluminum", "--rating", "60", "--current", "5",
                            "--ambient", "60", "--scale", "celsius", "--language", "2"});
  EXPECT_EQ(Failure.Exit, 3);
  // The alert on the error stream follows the chosen language too, not just the answer.
  EXPECT_EQ(Failure.Err, Spanish.Entry(Language_Entry::Alert_No_Factor) + "\n");
}

TEST(Ampacity_Size, JsonAnswer) {
  const auto Result = Run_Tool({"--material", "copper", "--rating", "60", "--current", "45.1",
                           "--ambient", "100", "--json"});
  ASSERT_EQ(Result.Exit, 0);
  // With exceptions turned off, output that is no JSON gives a discarded value, so the next check
  // fails and prints the text instead of throwing.
  const auto Object = nlohmann::json::parse(Result.Out, nullptr, false);
  ASSERT_TRUE(Object.is_object()) << Result.Out;
  EXPECT_EQ(Object["outcome"], "found");
  EXPECT_EQ(Object["conductor"], "4 AWG");
  EXPECT_EQ(Object["table_ampacity"], 70);
  // Compared exactly with the same multiplication in double, so the JSON must carry the unrounded
  // value, unlike the 57.4 of the plain text. 100° F is about 37.8° C and gets the same factor as
  // the 38° C of the plain text test.
  EXPECT_EQ(Object["corrected_ampacity"].get<double>(), 70 * 0.82);
  EXPECT_EQ(Object["factor"].get<double>(), 0.82);
  EXPECT_EQ(Object["ambient"].get<double>(), 100);
  EXPECT_EQ(Object["unit"], "° F");
  const std::string Text = Object["text"];
  // Inside the JSON the lines of the answer are separated by "|", so a blank line shows as two in
  // a row.
  EXPECT_EQ(Text.rfind("Conductor Sizing Results||Conductor Size: 4 AWG|", 0), 0u);
  EXPECT_NE(Text.find("|Temperature Rating: 140° F|"), std::string::npos);
  EXPECT_EQ(Result.Out.back(), '\n');
  // The first newline is also the last character, so there is just one.
  EXPECT_EQ(Result.Out.find('\n'), Result.Out.size() - 1) << "one line";
}

TEST(Ampacity_Size, FailureOutcomesExitWithTheAlertText) {
  const Language_Table& English = *Find_Language_By_Number(1);
  struct Case {
    std::vector<std::string> Arguments;
    int Exit;
    const char* Outcome;
    Language_Entry Alert_Entry;
  };
  // The first three fail on the ambient temperature: 56° C, 186° F (about 85.6° C) and, at the
  // cold end, 59.5° F (about 15.3° C). The last two ask for more current than a conductor offers
  // at the default ambient temperature; the 194 there is the 90° C rating in Fahrenheit.
  const Case Cases[] = {
      {{"--material", "copper", "--rating", "60", "--current", "10", "--ambient", "56", "--scale", "celsius"},
       3,
       "no_factor",
       Language_Entry::Alert_No_Factor},
      {{"--material", "copper", "--rating", "90", "--current", "10", "--ambient", "186"},
       3,
       "no_factor",
       Language_Entry::Alert_No_Factor},
      {{"--material", "copper", "--rating", "75", "--current", "10", "--ambient", "59.5"},
       3,
       "no_factor",
       Language_Entry::Alert_No_Factor},
      {{"--material", "copper", "--rating", "60", "--current", "555.5"},
       4,
       "no_conductor",
       Language_Entry::Alert_No_Conductor},
      {{"--material", "aluminum", "--rating", "194", "--current", "631"},
       4,
       "no_conductor",
       Language_Entry::Alert_No_Conductor},
  };
  for (const Case& C : Cases) {
    const auto Plain = Run_Tool(C.Arguments);
    // Element 5 is the value of --current in each of these rows, used only to label a failure.
    EXPECT_EQ(Plain.Exit, C.Exit) << C.Arguments[5];
    EXPECT_EQ(Plain.Out, "");
    EXPECT_EQ(Plain.Err, English.Entry(C.Alert_Entry) + "\n");
    auto With_Json = C.Arguments;
    With_Json.push_back("--json");
    const auto Json = Run_Tool(With_Json);
    EXPECT_EQ(Json.Exit, C.Exit);
    // The whole object is compared, so a member besides "outcome" would fail the test. The alert
    // must still go to the error stream, where it cannot spoil the JSON.
    EXPECT_EQ(nlohmann::json::parse(Json.Out, nullptr, false),
              nlohmann::json({{"outcome", C.Outcome}}));
    EXPECT_EQ(Json.Err, English.Entry(C.Alert_Entry) + "\n");
  }
}

TEST(Ampacity_Size, BadArgumentsGiveExitTwoAReasonAndTheUsage) {
  const std::vector<std::string> Base = {"--material", "copper", "--rating", "60",
                                         "--current", "10"};
  // Base is a complete, valid command line, so only what is added to it can be the cause of the
  // error.
  auto With = [&](std::vector<std::string> More) {
    auto All = Base;
    All.insert(All.end(), More.begin(), More.end());
    return All;
  };
  struct Case {
    std::vector<std::string> Arguments;
    const char* Reason_Part;
  };
  // Each row is paired with a piece of text the message must contain: the missing option, the
  // refused value or the kind of mistake. Names are case-sensitive, 167 is no rating on the
  // Celsius scale, 1e400 is too large for a double, and "3 0" has text left over after its number.
  const Case Cases[] = {
      {{}, "--material"},
      {{"--rating", "60", "--current", "10"}, "--material"},
      {{"--material", "copper", "--current", "10"}, "--rating"},
      {{"--material", "copper", "--rating", "60"}, "--current"},
      {{"--material", "gold", "--rating", "60", "--current", "10"}, "gold"},
      {{"--material", "Copper", "--rating", "60", "--current", "10"}, "Copper"},
      {{"--material", "copper", "--rating", "80", "--current", "10"}, "80"},
      {{"--material", "copper", "--rating", "167", "--current", "10", "--scale", "celsius"},
       "167"},
      {{"--material", "copper", "--rating", "60", "--current", "-5"}, "negative"},
      {{"--material", "copper", "--rating", "60", "--current", "abc"}, "abc"},
      {{"--material", "copper", "--rating", "60", "--current", "."}, "'.'"},
      {{"--material", "copper", "--rating", "60", "--current", ""}, "not a number"},
      {{"--material", "copper", "--rating", "60", "--current", "1e400"}, "1e400"},
      {With({"--ambient", "-3"}), "negative"},
      {With({"--ambient", "3 0"}), "--ambient"},
      {With({"--scale", "kelvin"}), "kelvin"},
      {With({"--language", "3"}), "3"},
      {With({"--language", "0"}), "0"},
      {With({"--language", "1.5"}), "1.5"},
      {With({"--language", "English"}), "English"},
      {With({"--foo"}), "--foo"},
      {With({"extra"}), "extra"},
      {With({"--current", "12"}), "more than once"},
      {With({"--ambient"}), "needs a value"},
  };
  for (const Case& C : Cases) {
    std::string Shown;
    for (const auto& A : C.Arguments) Shown += A + " ";
    const auto Result = Run_Tool(C.Arguments);
    EXPECT_EQ(Result.Exit, 2) << Shown;
    EXPECT_EQ(Result.Out, "") << Shown;
    // Only the first line is searched for the reason. The usage text below it names the options
    // itself, so searching everything would find "--material" even in a wrong message.
    const std::string First_Line = Result.Err.substr(0, Result.Err.find('\n'));
    EXPECT_EQ(First_Line.rfind("ampacity-size: ", 0), 0u) << Shown << "\n" << Result.Err;
    EXPECT_NE(First_Line.find(C.Reason_Part), std::string::npos) << Shown << "\n" << Result.Err;
    // The leading newline requires the usage to start on a line of its own after the reason.
    EXPECT_NE(Result.Err.find("\nUsage: ampacity-size --material"), std::string::npos) << Shown;
  }
}

TEST(Ampacity_Size, OptionsAlsoTakeTheirValueAfterAnEqualsSign) {
  // Same values as in the plain text test apart from the way they are written, so the same
  // conductor must come out.
  const auto Result = Run_Tool({"--material=copper", "--rating=60", "--current=45.1",
                           "--ambient=38", "--scale=celsius"});
  EXPECT_EQ(Result.Exit, 0);
  EXPECT_NE(Result.Out.find("Conductor Size: 4 AWG\n"), std::string::npos);
}

TEST(Ampacity_Size, HelpAndVersion) {
  // Both options work alone, without the otherwise required material, rating and current, and
  // write to standard output because the text was asked for.
  const auto Help = Run_Tool({"--help"});
  EXPECT_EQ(Help.Exit, 0);
  EXPECT_EQ(Help.Out.rfind("Usage: ampacity-size", 0), 0u);
  EXPECT_NE(Help.Out.find("--json"), std::string::npos);
  EXPECT_EQ(Help.Err, "");
  const auto Version = Run_Tool({"--version"});
  EXPECT_EQ(Version.Exit, 0);
  // The number is written out here, so a new version of the tool needs a change on this line as
  // well.
  EXPECT_EQ(Version.Out, "1.6.5\n");
  EXPECT_EQ(Version.Err, "");
}

TEST(Ampacity_Size, AnAnswerThatCannotBeWrittenOutIsAFailure) {
  // /dev/full refuses every write: neither a result, the help nor a JSON failure answer may
  // end with the status of its success. Where it is missing or is not the device, nothing is
  // made in its place.
  struct stat Device {};
  if (stat("/dev/full", &Device) != 0 || !S_ISCHR(Device.st_mode)) {
    GTEST_SKIP() << "/dev/full is not a character device here";
  }
  // Written to a working output these would end with 0, 0 and 4. The last one shows that a failed
  // write takes precedence even over another failure's status.
  const std::vector<std::vector<std::string>> Cases = {
      {"--material", "copper", "--rating", "60", "--current", "45"},
      {"--help"},
      {"--material", "copper", "--rating", "60", "--current", "600", "--json"},
  };
  for (const auto& Arguments : Cases) {
    // Only standard output goes to the device; the error stream is still caught in a file, so the
    // message can be checked.
    const auto Result = Run_Tool(Arguments, "/dev/full");
    EXPECT_EQ(Result.Exit, 1) << Arguments.back();
    EXPECT_NE(Result.Err.find("could not be written"), std::string::npos) << Result.Err;
  }
}

}  // namespace
