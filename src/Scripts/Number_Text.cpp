#include "Scripts/Number_Text.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

std::string Number_To_Text(double Value) {
  char Buffer[64];
  const int Length = std::snprintf(Buffer, sizeof Buffer, "%.14g", Value);
  if (Length <= 0) return {};
  return std::string(Buffer, static_cast<std::size_t>(Length));
}

namespace {

bool Is_Digit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

std::optional<double> Read_Number(std::string_view Text) {
  // Check the whole text against the number form first; from_chars alone would accept a
  // leading minus or stop early at a stray character.
  std::size_t Position = 0;
  std::size_t Mantissa_Digits = 0;
  // Decimal exponent of the mantissa's first non-zero digit, to tell overflow from underflow.
  long long Leading_Exponent = 0;
  bool Seen_Nonzero = false;
  bool Seen_Point = false;
  long long Digits_Before_Point = 0;
  long long Zeros_After_Point = 0;
  for (; Position < Text.size(); ++Position) {
    const char C = Text[Position];
    if (C == '.') {
      if (Seen_Point) return std::nullopt;
      Seen_Point = true;
    } else if (Is_Digit(C)) {
      ++Mantissa_Digits;
      if (!Seen_Nonzero && C != '0') Seen_Nonzero = true;
      if (!Seen_Point) {
        if (Seen_Nonzero) ++Digits_Before_Point;
      } else if (!Seen_Nonzero) {
        ++Zeros_After_Point;
      }
    } else {
      break;
    }
  }
  if (Mantissa_Digits == 0) return std::nullopt;
  Leading_Exponent = Digits_Before_Point > 0 ? Digits_Before_Point - 1 : -(Zeros_After_Point + 1);

  long long Exponent = 0;
  if (Position < Text.size()) {
    if (Text[Position] != 'e' && Text[Position] != 'E') return std::nullopt;
    ++Position;
    bool Negative = false;
    if (Position < Text.size() && (Text[Position] == '+' || Text[Position] == '-')) {
      Negative = Text[Position] == '-';
      ++Position;
    }
    std::size_t Exponent_Digits = 0;
    for (; Position < Text.size() && Is_Digit(Text[Position]); ++Position) {
      ++Exponent_Digits;
      if (Exponent < 1000000) Exponent = Exponent * 10 + (Text[Position] - '0');
    }
    if (Exponent_Digits == 0 || Position != Text.size()) return std::nullopt;
    if (Negative) Exponent = -Exponent;
  }

  double Value = 0.0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value,
                                            std::chars_format::general);
  if (End != Text.data() + Text.size()) return std::nullopt;
#else
  // A standard library without floating-point from_chars (the web build's): strtod reads the
  // same checked form exactly, the program's locale being the "C" one there.
  const std::string Copy(Text);
  char* Stop = nullptr;
  errno = 0;
  Value = std::strtod(Copy.c_str(), &Stop);
  if (Stop != Copy.c_str() + Copy.size()) return std::nullopt;
  const std::errc Error = errno == ERANGE ? std::errc::result_out_of_range : std::errc();
#endif
  if (Error == std::errc::result_out_of_range) {
    if (!Seen_Nonzero) return 0.0;
    // Too large for a double reads as nothing; too small rounds to zero.
    if (Leading_Exponent + Exponent > 0) return std::nullopt;
    return 0.0;
  }
  if (Error != std::errc()) return std::nullopt;
  return Value;
}
