// ampacity-size: sizes a conductor from the command line with the app's own sizing rule and
// language tables, and prints the app's result text (or one JSON object).
//
// Exit status: 0 a conductor was found; 3 no correction factor; 4 no conductor; 2 bad usage;
// 1 the answer could not be written out.

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Build_Settings.hpp"
#include "Scripts/Ampacity_Tables.hpp"
#include "Scripts/Language_Translations.hpp"
#include "Scripts/Number_Text.hpp"

namespace {

// Turns command-line arguments into one Sizing_Input, has Size_Conductor find the answer and
// prints it as text or JSON. main collects the arguments and hands them to Run, which first
// gathers the raw option texts, then checks them and returns an exit status instead of ending the
// program. That leaves main a single place to flush the output and see whether it arrived. Answers
// go to standard output; usage errors and alerts go to standard error.
constexpr int Exit_Found = 0;
// Comes from main alone, after Run has finished, and replaces the status Run returned.
constexpr int Exit_Output_Failed = 1;
constexpr int Exit_Usage = 2;
constexpr int Exit_No_Factor = 3;
constexpr int Exit_No_Conductor = 4;

// Printed both after an error, to standard error, and at the top of the help, to standard output.
constexpr const char* Usage_Text =
    "Usage: ampacity-size --material copper|aluminum --rating 60|75|90 --current AMPS\n"
    "                     [--ambient DEGREES] [--scale fahrenheit|celsius] [--language NUMBER]\n"
    "                     [--json]\n"
    "       ampacity-size --help | --version\n";

constexpr const char* Help_Text =
    "Sizes an insulated conductor from ampacity table 310.15(B)(16): the smallest conductor\n"
    "whose table ampacity, times the correction factor for the ambient temperature, carries\n"
    "the required current.\n"
    "\n"
    "  --material copper|aluminum     conductor material\n"
    "  --rating 60|75|90              temperature rating in degrees Celsius; on the Fahrenheit\n"
    "                                 scale also 140|167|194\n"
    "  --current AMPS                 required current, 0 or more\n"
    "  --ambient DEGREES              ambient temperature on the chosen scale, 0 or more\n"
    "                                 (default 86 on Fahrenheit, 30 on Celsius)\n"
    "  --scale fahrenheit|celsius     temperature scale (default fahrenheit)\n"
    "  --language NUMBER              language table whose texts build the answer (default 1)\n"
    "  --json                         print one JSON object instead of the result text\n"
    "  --help, --version              print this help or the version and stop\n"
    "\n"
    "Exit status: 0 found, 1 output could not be written, 2 bad usage, 3 no correction factor,\n"
    "4 no conductor.\n";

// Holds the values as typed. An empty optional means the option was not given, which serves to
// spot both repeated and missing options. Conversion waits until all arguments are read, because
// the accepted ratings depend on the scale, which may come later.
struct Options {
  std::optional<std::string> Material;
  std::optional<std::string> Rating;
  std::optional<std::string> Current;
  std::optional<std::string> Ambient;
  std::optional<std::string> Scale;
  std::optional<std::string> Language;
  bool Json = false;
};

// Returns the status, so a caller can report and leave in one statement.
int Usage_Error(const std::string& Reason) {
  std::fprintf(stderr, "ampacity-size: %s\n%s", Reason.c_str(), Usage_Text);
  return Exit_Usage;
}

// Reads an amount that must be a number and not negative; the reason goes to Reason.
std::optional<double> Read_Amount(std::string_view Option, const std::string& Text,
                                  std::string& Reason) {
  if (const auto Value = Read_Number(Text)) return Value;
  // Only text that Read_Number turned down gets here. Trying again without the minus sign tells
  // "-5", a negative number, from "-x", which is no number at all.
  if (!Text.empty() && Text[0] == '-' && Read_Number(std::string_view(Text).substr(1))) {
    Reason = std::string(Option) + " must not be negative: '" + Text + "'";
  } else {
    Reason = std::string(Option) + " is not a number: '" + Text + "'";
  }
  return std::nullopt;
}

// A bar ends a line: "A||B" prints A, a blank line and B. The text after the last bar is printed
// too, so an empty text still gives one blank line.
void Print_Lines(const std::string& Text, std::FILE* Stream) {
  std::string Line;
  for (const char C : Text) {
    if (C == '|') {
      std::fprintf(Stream, "%s\n", Line.c_str());
      Line.clear();
    } else {
      Line += C;
    }
  }
  std::fprintf(Stream, "%s\n", Line.c_str());
}

std::string Json_Text(const nlohmann::ordered_json& Object) {
  // An indent of -1 keeps the object on one line. Bytes that are not valid UTF-8 are replaced;
  // with the default handler dump would throw on them.
  return Object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int Run(const std::vector<std::string>& Arguments) {
  Options Given;
  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    // A copy, because an option written as --name=value is cut down to its name below.
    std::string Argument = Arguments[Index];
    // Help and version act as soon as they are reached: later arguments are not read, but an error
    // in an earlier one has already ended the run.
    if (Argument == "--help" || Argument == "-h") {
      std::printf("%s\n%s", Usage_Text, Help_Text);
      return Exit_Found;
    }
    if (Argument == "--version") {
      std::printf("%s\n", Build_Settings::Version_Text);
      return Exit_Found;
    }
    if (Argument == "--json") {
      Given.Json = true;
      continue;
    }
    std::optional<std::string> Inline_Value;
    // Splits at the first equals sign, so "--current=30" becomes "--current" and "30", and a value
    // may itself contain further equals signs.
    if (const auto Equals = Argument.find('='); Argument.rfind("--", 0) == 0 &&
                                                Equals != std::string::npos) {
      Inline_Value = Argument.substr(Equals + 1);
      Argument = Argument.substr(0, Equals);
    }
    // Points at the field to fill, so the checks for repeats and missing values are written once
    // for all options that take a value.
    std::optional<std::string>* Slot = nullptr;
    if (Argument == "--material") Slot = &Given.Material;
    else if (Argument == "--rating") Slot = &Given.Rating;
    else if (Argument == "--current") Slot = &Given.Current;
    else if (Argument == "--ambient") Slot = &Given.Ambient;
    else if (Argument == "--scale") Slot = &Given.Scale;
    else if (Argument == "--language") Slot = &Given.Language;
    if (Slot == nullptr) {
      if (Argument.rfind("-", 0) == 0) return Usage_Error("unknown option '" + Argument + "'");
      return Usage_Error("unexpected argument '" + Argument + "'");
    }
    // Even an empty value, as in "--scale=", counts as given.
    if (Slot->has_value()) return Usage_Error(Argument + " given more than once");
    if (Inline_Value) {
      *Slot = *Inline_Value;
    } else {
      // The next argument is taken whatever it looks like. "--current -5" therefore reaches
      // Read_Amount and is reported as negative, not as an unknown option.
      if (Index + 1 >= Arguments.size()) return Usage_Error(Argument + " needs a value");
      *Slot = Arguments[++Index];
    }
  }

  // Checked only after the loop, so the options may come in any order.
  if (!Given.Material) return Usage_Error("--material is required");
  if (!Given.Rating) return Usage_Error("--rating is required");
  if (!Given.Current) return Usage_Error("--current is required");

  Temperature_Scale Scale = Temperature_Scale::Fahrenheit;
  if (Given.Scale) {
    if (*Given.Scale == "celsius") Scale = Temperature_Scale::Celsius;
    else if (*Given.Scale != "fahrenheit")
      return Usage_Error("--scale must be fahrenheit or celsius, not '" + *Given.Scale + "'");
  }
  const bool Fahrenheit = Scale == Temperature_Scale::Fahrenheit;

  // The default is the first table by position, while --language looks a table up by its number.
  const Language_Table* Language = &Language_Translations().front();
  if (Given.Language) {
    const auto Number = Read_Number(*Given.Language);
    Language = nullptr;
    // Comparing with the floor turns down fractions such as 1.5. The upper bound is tested before
    // the cast, since converting a double too large for an int is undefined.
    if (Number && *Number == std::floor(*Number) && *Number <= 1e9) {
      Language = Find_Language_By_Number(static_cast<int>(*Number));
    }
    if (Language == nullptr) return Usage_Error("no language table number '" + *Given.Language + "'");
  }

  Conductor_Material Material = Conductor_Material::Copper;
  if (*Given.Material == "aluminum") Material = Conductor_Material::Aluminum;
  else if (*Given.Material != "copper")
    return Usage_Error("--material must be copper or aluminum, not '" + *Given.Material + "'");
  // The result text names the material as the calculator's list does.
  const std::string& Material_Text = Language->Entry(
      Material == Conductor_Material::Copper ? Language_Entry::Copper : Language_Entry::Aluminum);

  // 0 stands for no match; 1 to 3 count the ratings from the lowest.
  int Rating_Choice = 0;
  // Compared as text, so only these exact spellings pass: "75" is accepted and "75.0" is not. The
  // larger numbers are the same ratings in Fahrenheit, for example 75 × 9 / 5 + 32 = 167, and
  // count only on that scale.
  const std::string& Rating = *Given.Rating;
  if (Rating == "60") Rating_Choice = 1;
  else if (Rating == "75") Rating_Choice = 2;
  else if (Rating == "90") Rating_Choice = 3;
  else if (Fahrenheit && Rating == "140") Rating_Choice = 1;
  else if (Fahrenheit && Rating == "167") Rating_Choice = 2;
  else if (Fahrenheit && Rating == "194") Rating_Choice = 3;
  if (Rating_Choice == 0) {
    return Usage_Error(std::string("--rating must be 60, 75 or 90") +
                       (Fahrenheit ? " (or 140, 167, 194)" : "") + ", not '" + Rating + "'");
  }

  // Filled by Read_Amount only when it fails, so it is read only after an empty result.
  std::string Reason;
  const auto Current = Read_Amount("--current", *Given.Current, Reason);
  if (!Current) return Usage_Error(Reason);
  // Stays empty when the option is missing, and the sizing receives it that way; the temperature
  // reported comes from the outcome.
  std::optional<double> Ambient;
  if (Given.Ambient) {
    Ambient = Read_Amount("--ambient", *Given.Ambient, Reason);
    if (!Ambient) return Usage_Error(Reason);
  }

  Sizing_Input Input;
  Input.Scale = Scale;
  Input.Material = Material;
  Input.Rating_Choice = Rating_Choice;
  Input.Current = *Current;
  Input.Ambient = Ambient;
  const Sizing_Outcome Outcome = Size_Conductor(Input);

  if (Outcome.Result != Sizing_Result::Found) {
    // Everything other than Found and No_Factor is reported as no conductor, so a new result value
    // would need its own branch here.
    const bool No_Factor = Outcome.Result == Sizing_Result::No_Factor;
    // The JSON object goes to standard output while the alert below goes to standard error in both
    // modes, so a program reading the output gets the object alone.
    if (Given.Json) {
      std::printf("%s\n",
                  Json_Text({{"outcome", No_Factor ? "no_factor" : "no_conductor"}}).c_str());
    }
    Print_Lines(Language->Entry(No_Factor ? Language_Entry::Alert_No_Factor : Language_Entry::Alert_No_Conductor),
                stderr);
    return No_Factor ? Exit_No_Factor : Exit_No_Conductor;
  }

  // Rating_Choice counts from 1 and the captions from 0. The check above has already ruled out 0,
  // so the index cannot wrap around.
  const std::string& Caption =
      Rating_Captions(Scale)[static_cast<std::size_t>(Rating_Choice - 1)];
  // Composed for both forms of output. In JSON the text keeps its bars, and only Print_Lines turns
  // them into line breaks.
  const std::string Text =
      Compose_Result_Text(Outcome, Material_Text, Caption, *Current, *Language);
  if (Given.Json) {
    // The ordered type keeps the fields in the order written here.
    const nlohmann::ordered_json Object = {
        {"outcome", "found"},
        {"conductor", Outcome.Conductor},
        {"table_ampacity", Outcome.Table_Ampacity},
        {"corrected_ampacity", Outcome.Corrected_Ampacity},
        {"factor", Outcome.Factor},
        {"ambient", Outcome.Ambient},
        {"unit", Outcome.Unit_Suffix},
        {"text", Text},
    };
    std::printf("%s\n", Json_Text(Object).c_str());
  } else {
    Print_Lines(Text, stdout);
  }
  return Exit_Found;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> Arguments;
  // Starts at 1 to pass over the program's own name.
  for (int Index = 1; Index < argc; ++Index) Arguments.emplace_back(argv[Index]);
  const int Status = Run(Arguments);
  // An answer lost on the way out (a full disk, a closed pipe) must not pass for success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "ampacity-size: the answer could not be written to standard output\n");
    return Exit_Output_Failed;
  }
  // Reached only when the output went through, so a status of 0 also means that the answer was
  // written.
  return Status;
}
