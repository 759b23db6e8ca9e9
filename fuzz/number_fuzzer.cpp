// Any text through Read_Number: it reads exactly the decimal numbers (digits with at most one
// point, an optional exponent; no sign, no blanks) that fit a double, each as the nearest
// double (strtod's reading), and the text of a number read back gives the same text again.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Scripts/Number_Text.hpp"

namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one point and at least one digit, then optionally e or E, an optional
// sign and digits.
bool Is_Decimal_Number(std::string_view t) {
  std::size_t i = 0, digits = 0;
  while (i < t.size() && Is_Digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && Is_Digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < t.size() && Is_Digit(t[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == t.size();
}

void Check(bool ok, const char* what, std::string_view text) {
  if (!ok) {
    std::fprintf(stderr, "number fuzzer: %s for \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> read = Read_Number(text);
  if (Is_Decimal_Number(text)) {
    const std::string copy(text);
    errno = 0;
    const double expected = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(expected)) {
      Check(!read, "a number too large for a double was read", text);
    } else {
      Check(read.has_value(), "a decimal number was not read", text);
      Check(*read == expected, "a decimal number was not read as the nearest double", text);
    }
  } else {
    Check(!read, "a text that is no decimal number was read", text);
  }
  if (!read) return 0;
  Check(std::isfinite(*read) && *read >= 0, "a number read is negative or not finite", text);

  // The text of the number reads back to the same text, and close to the number.
  const std::string shown = Number_To_Text(*read);
  const std::optional<double> back = Read_Number(shown);
  Check(back.has_value(), "the text of a number read does not read back", text);
  Check(Number_To_Text(*back) == shown, "the text of a number read back is not the same text", text);
  if (*read >= 1e-300) Check(std::fabs(*back - *read) <= *read * 1e-13, "14 digits changed the number too much", text);
  return 0;
}
