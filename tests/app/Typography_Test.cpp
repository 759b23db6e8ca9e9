// Text as the app draws it headless: both of its fonts kern and form their ligatures.
#include <string>

#include "App_Fixture.hpp"

namespace {

class Typography_Test : public App_Fixture {};

// Widths through the app's own text metrics, which shape with the fonts the painter draws
// with, at 24 units (48 pixels on this screen). A kerned pair is narrower than its two letters
// measured apart. A ligature is narrower than the same two letters kept apart by a zero-width
// non-joiner, which stops a ligature and nothing else.
TEST_F(Typography_Test, BothFontsKernAndFormLigatures) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  enum class Kind { kerning, ligature };
  struct Case {
    std::string font;  // "" is the bold system font, the keypad's and the alerts'
    Kind kind;
    std::string first, second;
  };
  const std::string theme_font = "DINAlternate-Bold";
  const Case cases[] = {
      {"", Kind::kerning, "T", "o"},         {"", Kind::kerning, "A", "V"},
      {"", Kind::ligature, "f", "i"},        {"", Kind::ligature, "f", "l"},
      {theme_font, Kind::kerning, "T", "o"}, {theme_font, Kind::kerning, "A", "V"},
      {theme_font, Kind::ligature, "f", "i"}, {theme_font, Kind::ligature, "f", "l"},
  };
  platform::Text_Metrics& metrics = Stage().metrics();
  const float size = 24;
  for (const Case& c : cases) {
    SCOPED_TRACE((c.font.empty() ? std::string("bold system font") : c.font) + ": \"" + c.first + c.second + "\"");
    const float pair = metrics.text_width(c.font, size, c.first + c.second);
    const float without = c.kind == Kind::kerning
                              ? metrics.text_width(c.font, size, c.first) + metrics.text_width(c.font, size, c.second)
                              : metrics.text_width(c.font, size, c.first + "\u200C" + c.second);
    EXPECT_LT(pair, without - 0.25f);
  }
}

}  // namespace
