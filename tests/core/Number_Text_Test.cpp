// Number to text and text to number, the pair that every typed and shown number goes through.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Scripts/Number_Text.hpp"

namespace {

struct Written_Case {
  double Value;
  const char* Text;
};

// The cases follow the pattern of printf's %.14g: at most 14 significant digits, trailing zeros
// dropped, and exponent form once the decimal exponent is below -4 or reaches 14.
TEST(Number_To_Text, WritesAtMostFourteenDigitsWithoutTrailingZeros) {
  const Written_Case Cases[] = {
      {86, "86"},
      {0, "0"},
      {1, "1"},
      {13.65, "13.65"},
      {0.5, "0.5"},
      {15 * 0.91, "13.65"},           // product of a table ampacity and a factor
      {55 * 0.82, "45.1"},            // lies just below 45.1, still shows as 45.1
      {25.5, "25.5"},
      {1.0 / 3.0, "0.33333333333333"},
      {99999999999999.0, "99999999999999"},
      {1e14, "1e+14"},                // decimal exponent 14: exponent form
      {123456789012344.0, "1.2345678901234e+14"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},             // exponent below -4: exponent form
      {2000.0, "2000"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Number_To_Text(Case.Value), Case.Text) << "value " << Case.Value;
  }
}

struct Read_Case {
  const char* Text;
  double Value;
};

// Digits on one side of the point are enough, leading zeros are free, and the exponent may be e or
// E with or without a sign.
TEST(Read_Number, ReadsTheDecimalNumberForms) {
  const Read_Case Cases[] = {
      {"30", 30},       {"5.", 5},        {".5", 0.5},      {"007", 7},
      {"25.50", 25.5},  {"0", 0},         {"00.000", 0},    {"1e+14", 1e14},
      {"1e14", 1e14},   {"2E-3", 0.002},  {"1.5e2", 150},   {".5e1", 5},
      {"5.e1", 50},     {"0045.1", 45.1}, {"1e-05", 1e-5},  {"1e+0014", 1e14},
      {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const auto& Case : Cases) {
    const auto Value = Read_Number(Case.Text);
    ASSERT_TRUE(Value.has_value()) << "'" << Case.Text << "'";
    // The comparison is exact, so the reader must arrive at the same double as the literal beside
    // it.
    EXPECT_EQ(*Value, Case.Value) << "'" << Case.Text << "'";
  }
}

// The whole text has to be a number, so "5a" is refused although it starts with one. "1e400" has a
// valid form and is refused for its size.
TEST(Read_Number, RefusesEverythingElse) {
  const char* Cases[] = {
      "",    ".",    "..",   "1..2", "1.2.3", "-5",   "+5",    " 5",   "5 ",    "1 000",
      "1,5", "e5",   ".e5",  "1e",   "1e+",   "1e-",  "1e5.5", "1e+-5", "5a",   "abc",
      "0x10", "inf", "nan",  "1e400", "--1",  "5e5e5", "١٢",  "1\n", "1f",    "1d",
  };
  for (const char* Text : Cases) {
    EXPECT_FALSE(Read_Number(Text).has_value()) << "'" << Text << "'";
  }
}

// The value decides, not the exponent: "0.001e312" is 1e309 and too large, while "0.01e310" is
// 1e308 and reads.
TEST(Read_Number, ANumberTooLargeForADoubleDoesNotRead) {
  EXPECT_FALSE(Read_Number("1e309").has_value());
  EXPECT_FALSE(Read_Number("1" + std::string(400, '0')).has_value());
  EXPECT_FALSE(Read_Number("0.001e312").has_value());
  // The largest double and its neighbourhood still read.
  EXPECT_EQ(Read_Number("1.7976931348623157e308"), std::numeric_limits<double>::max());
  EXPECT_EQ(Read_Number("0.01e310"), 1e308);
}

// Unlike overflow, underflow is not refused: the result is zero or the smallest double near it.
TEST(Read_Number, ANumberTooSmallForADoubleReadsAsItsNearestDouble) {
  EXPECT_EQ(Read_Number("1e-400"), 0.0);
  // This exponent does not fit in 32 bits, yet the text must still read as zero.
  EXPECT_EQ(Read_Number("0.0000e-999999999999"), 0.0);
  const auto Tiny = Read_Number("5e-324");
  ASSERT_TRUE(Tiny.has_value());
  // 5e-324 denotes the smallest positive double, which must not be flushed to zero.
  EXPECT_GT(*Tiny, 0.0);
}

// Ties the two functions together: each form that Number_To_Text writes here must be one that
// Read_Number accepts. "100000000000000" shows as "1e+14", which reads back as the same value.
TEST(Number_Text, ATypedValueShowsAsTheNumberItDenotes) {
  const std::pair<const char*, const char*> Cases[] = {
      {"25.50", "25.5"}, {"007", "7"}, {"5.", "5"}, {".5", "0.5"},
      {"100000000000000", "1e+14"}, {"30", "30"}, {"0.00001", "1e-05"},
  };
  for (const auto& [Typed, Shown] : Cases) {
    const auto Value = Read_Number(Typed);
    ASSERT_TRUE(Value.has_value()) << Typed;
    EXPECT_EQ(Number_To_Text(*Value), Shown) << Typed;
    // What is shown reads back as the same text: a prefilled field survives OK unchanged.
    const auto Again = Read_Number(Number_To_Text(*Value));
    ASSERT_TRUE(Again.has_value()) << Shown;
    EXPECT_EQ(Number_To_Text(*Again), Shown);
  }
}

}  // namespace
