#include "support/fake_text_metrics.hpp"
#include "platform/text_layout.hpp"

#include <gtest/gtest.h>


using namespace platform;

namespace {

// Every code point 10 units wide, lines 20 units apart (size 10).
struct Layout_Test : testing::Test {
  test_support::Fake_Text_Metrics metrics{1.0f, 2.0f};  // each code point size wide, lines 2 × size

  std::unique_ptr<Text> make(std::string s, float w = 0, float h = 0, Align align = Align::left) {
    auto t = std::make_unique<Text>(std::move(s), Text_Style{"", 10, Fill::solid({0, 0, 0, 1}), align});
    t->width = w;
    t->height = h;
    return t;
  }
  std::vector<std::string> texts(const std::unique_ptr<Text>& t) { return texts(*t); }
  std::vector<std::string> texts(const Text& t) {
    std::vector<std::string> out;
    for (const auto& l : layout_text(metrics, t)) out.push_back(l.text);
    return out;
  }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(Markup, BarStartsALineAndADoubleBarLeavesAnEmptyOne) {
  struct Case {
    const char* text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"one|two", {"one", "two"}},
      {"one||two", {"one", "", "two"}},
      {"|lead", {"", "lead"}},
      {"tail|", {"tail", ""}},
      {"Temperatura: 30 °C|Año", {"Temperatura: 30 °C", "Año"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_markup_lines(c.text), c.lines) << c.text;
}

TEST_F(Layout_Test, LongLinesWrapAtWordBoundariesWithinTheWidth) {
  // 100 units wide: 10 characters per line.
  auto t = make("the quick brown fox jumps|over", 100, 1000);
  EXPECT_EQ(texts(t), (Lines{"the quick", "brown fox", "jumps", "over"}));
  // A word exactly as wide as the line fits; paddings narrow the line.
  t = make("abcdefghij klm", 100, 1000);
  EXPECT_EQ(texts(t), (Lines{"abcdefghij", "klm"}));
  t->padding_left = 10;
  t->padding_right = 10;
  EXPECT_EQ(texts(t), (Lines{"abcdefgh", "ij klm"}));
  // Empty lines of the markup stay; code points, not bytes, are measured.
  t = make("ñáñáñ °C||x", 100, 1000);
  EXPECT_EQ(texts(t), (Lines{"ñáñáñ °C", "", "x"}));
}

TEST_F(Layout_Test, LinesThatDoNotFitTheHeightAreNotDrawn) {
  auto t = make("a|b|c|d", 100, 65);  // three lines of 20 fit, the fourth would end at 80
  const auto lines = layout_text(metrics, *t);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FLOAT_EQ(lines[2].y, 40);
  t->padding_top = 10;  // now the third ends at 70
  EXPECT_EQ(texts(t), (Lines{"a", "b"}));
  t->line_height = 30;
  t->height = 70;
  EXPECT_EQ(texts(t), (Lines{"a", "b"}));  // 10..40, 40..70
  t->height = 69;
  EXPECT_EQ(texts(t), (Lines{"a"}));
}

TEST_F(Layout_Test, ASingleLineTooWideForItsBoxEndsInDots) {
  auto t = make("Conductor Ampacity", 100);  // 18 characters, room for 10
  EXPECT_EQ(texts(t), (Lines{"Conduct..."}));
  t->width = 180;
  EXPECT_EQ(texts(t), (Lines{"Conductor Ampacity"}));
  t->width = 130;  // room for "Conductor " and the dots: the space before the dots goes
  EXPECT_EQ(texts(t), (Lines{"Conductor..."}));
  t->ellipsis = false;
  EXPECT_EQ(texts(t), (Lines{"Conductor Ampacity"}));
  EXPECT_EQ(ellipsize(metrics, "", 10, "ab cdef", 60), "ab...");  // "ab " trimmed
  EXPECT_EQ(ellipsize(metrics, "", 10, "°°°°°°", 50), "°°...");
  EXPECT_EQ(ellipsize(metrics, "", 10, "abcdef", 10), "...");
}

TEST_F(Layout_Test, AlignmentPlacesEachLineInTheWidth) {
  struct Case {
    Align align;
    float x_short, x_long;
  };
  for (const Case& c : {Case{Align::left, 0, 0}, Case{Align::center, 30, 10}, Case{Align::right, 60, 20}}) {
    auto t = make("abcd|abcdefgh", 100, 100, c.align);
    const auto lines = layout_text(metrics, *t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].x, c.x_short);
    EXPECT_FLOAT_EQ(lines[1].x, c.x_long);
    EXPECT_FLOAT_EQ(lines[1].width, 80);
  }
  // Without a width, lines align within the widest one.
  auto t = make("ab|abcdef", 0, 0, Align::right);
  const auto lines = layout_text(metrics, *t);
  EXPECT_FLOAT_EQ(lines[0].x, 40);
  EXPECT_FLOAT_EQ(lines[1].x, 0);
}

TEST_F(Layout_Test, AWordWiderThanTheLineIsBrokenAtCharacters) {
  auto t = make("ok abcdefghijklmnopqrstuvwxy z", 100, 1000);
  EXPECT_EQ(texts(t), (Lines{"ok", "abcdefghij", "klmnopqrst", "uvwxy z"}));
}
