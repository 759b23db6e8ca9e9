// Buttons: pressed look while held, release inside or outside, the event's Props, fitting.
#include "widget_fixture.hpp"

using namespace widgets_test;
using platform::Point;

namespace {

// The frame numbers the button's pieces are cut from, in ascending order.
std::vector<int> piece_frames(const widgets::Widget& w) {
  const widgets::Theme& t = w.theme();
  std::vector<int> out;
  // A std::function, because the lambda has to call itself for nested groups. Images cut from
  // other files are passed over.
  std::function<void(const platform::Node&)> walk = [&](const platform::Node& n) {
    if (const auto* img = dynamic_cast<const platform::Image*>(&n); img && img->file == t.widget_sheet_file) {
      for (int f = 1; f <= 144; ++f) {
        // An image is matched to a frame by the top left corner of its source rectangle alone;
        // width and height are not compared.
        const auto r = t.piece(f);
        if (img->source && r->x == img->source->x && r->y == img->source->y) out.push_back(f);
      }
    }
    if (const auto* g = dynamic_cast<const platform::Group*>(&n)) {
      for (const auto& c : g->children()) walk(*c);
    }
  };
  walk(w.group());
  // The walk follows the order of the children, so sorting makes the expected lists independent of
  // how the pieces are stacked.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

class Button_Test : public Widget_Test {
 protected:
  // Places the button from x = 100 to 220 with its top at y = 200. The touch points in the tests
  // below rely on these numbers, so they must move together.
  widgets::Button* make(std::function<void(widgets::Button_Event&)> on_release) {
    auto o = button("Button_Submit");
    o.x = 100;
    o.y = 200;
    o.width = 120;
    o.icon = 7;
    o.text_align = platform::Align::center;
    o.on_release = std::move(on_release);
    return toolkit->create<widgets::Button>(o);
  }
};

TEST_F(Button_Test, ShowsThePressedLookWhileHeldAndOnlyWhileTheFingerIsOnIt) {
  // No handler is given, so the release further down also covers a button with nothing to call.
  widgets::Button* b = make(nullptr);
  EXPECT_EQ(piece_frames(*b), (std::vector<int>{10, 11, 12}));
  press({160, 220});
  EXPECT_TRUE(b->pressed());
  EXPECT_EQ(piece_frames(*b), (std::vector<int>{22, 23, 24}));
  // Leaving the button drops the pressed look but not the touch: moving back inside, without a new
  // press, brings it back.
  move({10, 10});
  EXPECT_FALSE(b->pressed());
  move({150, 230});
  EXPECT_TRUE(b->pressed());
  release({150, 230});
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(piece_frames(*b), (std::vector<int>{10, 11, 12}));
}

TEST_F(Button_Test, ReleaseHandlerRunsOnlyForAReleaseInsideTheButton) {
  int releases = 0;
  make([&](widgets::Button_Event&) { ++releases; });
  struct Case {
    const char* what;
    Point down, up;
    int expected;
  };
  // Both ends of the touch count. In the last case the press at x = 50 lies left of the button, so
  // sliding onto it later does not make it the button's touch.
  const Case cases[] = {
      {"tap inside", {110, 210}, {110, 210}, 1},
      {"slide within", {110, 210}, {210, 235}, 1},
      {"slide off and lift outside", {110, 210}, {110, 300}, 0},
      {"begin outside, lift inside", {50, 210}, {110, 210}, 0},
  };
  for (const Case& c : cases) {
    releases = 0;
    press(c.down);
    move(c.up);
    release(c.up);
    EXPECT_EQ(releases, c.expected) << c.what;
  }
}

TEST_F(Button_Test, EventCarriesTheButtonsOwnPropsForTheAppToWriteInto) {
  widgets::Button_Event* kept = nullptr;
  // Optional, so that a handler that never ran is told apart from one that saw an empty name.
  std::optional<std::string> seen_name;
  widgets::Button* b = make([&](widgets::Button_Event& e) {
    seen_name = e.Props["name"].get<std::string>();
    e.Props["Selection"] = 30;
    kept = &e;
  });
  tap({160, 220});
  ASSERT_TRUE(seen_name);
  EXPECT_EQ(*seen_name, "Button_Submit");
  // The 30 written through the event is read back from the button and by name from the toolkit, so
  // Props must refer to the button's record and not to a copy.
  EXPECT_EQ(b->props()["Selection"], 30);
  EXPECT_EQ(toolkit->find("Button_Submit")->props()["Selection"], 30);
  EXPECT_NE(kept, nullptr);
}

TEST_F(Button_Test, DestroyingTheButtonInItsOwnReleaseHandlerIsSafe) {
  int releases = 0;
  make([&](widgets::Button_Event& e) {
    ++releases;
    e.button.destroy();
    e.Props["after"] = true;  // the record outlives the handler's run
  });
  tap({160, 220});
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(toolkit->find("Button_Submit"), nullptr);
  // The name is gone at once; the stage then advances before a second tap at the same point, which
  // must not reach the destroyed button's handler.
  stage.advance(20);
  tap({160, 220});
  EXPECT_EQ(releases, 1);
}

TEST_F(Button_Test, WidthIsFittedToTheCaptionWhenNoneIsGiven) {
  auto o = button("Button_Back");
  o.caption = "Back";
  o.icon = 10;
  o.font_size = 18;
  // The sum below is 93.2, which is rounded up to a width of 94.
  widgets::Button* b = toolkit->create<widgets::Button>(o);
  // 10 + icon 26 + 4 + 4 letters × 18 × 0.6 + 10
  EXPECT_FLOAT_EQ(b->frame().w, std::ceil(10 + 26 + 4 + 4 * 18 * 0.6f + 10));
  EXPECT_EQ(b->frame().h, 40);
  EXPECT_EQ(b->shown_caption(), "Back");

  auto plain = button("Button_OK");
  plain.caption = "OK";
  // Without an icon its 26 and the gap of 4 drop out, leaving 39.2, rounded up to 40. The 16 is
  // the font size used when none is set.
  EXPECT_FLOAT_EQ(toolkit->create<widgets::Button>(plain)->frame().w, std::ceil(10 + 2 * 16 * 0.6f + 10));
}

TEST_F(Button_Test, CaptionTooWideIsCutWithAnEllipsis) {
  auto o = button("flaIn");
  o.width = 250;
  o.text_align = platform::Align::center;
  o.caption = "Required Current (Amperes): 123456789012345";
  widgets::Button* b = toolkit->create<widgets::Button>(o);
  const std::string shown = b->shown_caption();
  // With fewer than three bytes, size() - 3 would wrap round and substr would throw.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // The 20 is the margin of 10 on each side. At 9.6 per character, 230 units hold at most 23
  // characters, dots included, while the full caption has 43.
  EXPECT_LE(metrics.text_width("", 16, shown), 250 - 20);
  toolkit->set_caption("flaIn", "Current: 30");
  EXPECT_EQ(b->shown_caption(), "Current: 30");
}

TEST_F(Button_Test, DisabledButtonIgnoresTouchesAndIsDrawnFaded) {
  int releases = 0;
  widgets::Button* b = make([&](widgets::Button_Event&) { ++releases; });
  b->set_enabled(false);
  tap({160, 220});
  EXPECT_EQ(releases, 0);
  EXPECT_FLOAT_EQ(b->group().alpha, 0.5f);
  // Enabling again must give exactly one release, so the tap made while disabled was dropped and
  // not saved up.
  b->set_enabled(true);
  tap({160, 220});
  EXPECT_EQ(releases, 1);
}
