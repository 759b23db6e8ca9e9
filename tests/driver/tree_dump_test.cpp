/*
 * Checks the JSON that dump_tree makes of a node tree, then find_topmost_text, find_named and
 * visible_part, which answer what can be seen. Each test adds nodes under the fixture's stage root
 * and changes them in place through the references that add returns. Text is measured with fake
 * metrics, so no expected value depends on a font.
 */
#include "platform/tree_dump.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/stage.hpp"
#include "support/fake_text_metrics.hpp"

namespace {

class Tree_Dump_Test : public ::testing::Test {
 protected:
  test_support::Fake_Text_Metrics metrics{0.5f, 1.0f};  // lines exactly one size apart
  platform::Stage stage{platform::Content_Geometry::letterbox(320, 480), metrics};
};

TEST_F(Tree_Dump_Test, BoundsAreDrawnContentUnitsAndAlphaIsEffective) {
  auto& group = stage.root().add<platform::Group>();
  group.name = "Panel";
  group.position = {100, 50};
  group.x_scale = 2;
  group.y_scale = 2;
  group.alpha = 0.5f;
  auto& rect = group.add<platform::Rect>(10.0f, 20.0f);
  // The corner lands at 100 + 5·2 = 110 and 50 + 5·2 = 60, and the 10 × 20 size doubles to 20 ×
  // 40.
  rect.position = {5, 5};
  rect.alpha = 0.5f;
  auto& hidden = group.add<platform::Text>("Hello", platform::Text_Style{});
  hidden.visible = false;

  const auto tree = platform::dump_tree(group, [](const platform::Node& node, nlohmann::json& out) {
    if (node.name == "Panel") out["kind"] = "window";
  });
  EXPECT_EQ(tree["type"], "group");
  EXPECT_EQ(tree["name"], "Panel");
  EXPECT_EQ(tree["kind"], "window");
  ASSERT_EQ(tree["children"].size(), 2u);
  const auto& r = tree["children"][0];
  EXPECT_EQ(r["type"], "rect");
  EXPECT_FALSE(r.contains("name"));
  EXPECT_EQ(r["bounds"], (nlohmann::json{{"x", 110}, {"y", 60}, {"w", 20}, {"h", 40}}));
  EXPECT_EQ(r["alpha"], 0.25);
  // A hidden node is still dumped, marked as not visible; the finders pass over such nodes.
  EXPECT_EQ(tree["children"][1]["text"], "Hello");
  EXPECT_EQ(tree["children"][1]["visible"], false);
}

TEST_F(Tree_Dump_Test, FindersSeeOnlyWhatIsVisible) {
  auto& below = stage.root().add<platform::Text>("OK", platform::Text_Style{});
  below.position = {10, 10};
  auto& above = stage.root().add<platform::Text>("OK", platform::Text_Style{});
  above.position = {100, 100};
  EXPECT_EQ(platform::find_topmost_text(stage.root(), "OK"), &above);
  above.visible = false;
  EXPECT_EQ(platform::find_topmost_text(stage.root(), "OK"), &below);

  auto& clipped = stage.root().add<platform::Group>();
  clipped.clip = platform::Box{0, 0, 50, 50};
  clipped.position = {300, 0};
  auto& wide = clipped.add<platform::Rect>(100.0f, 100.0f);
  wide.name = "Wide";
  // Cut by the clip to 50 × 50, then by the screen's right edge at 320.
  const auto part = platform::visible_part(*platform::find_named(stage.root(), "Wide"), stage.visible());
  ASSERT_TRUE(part.has_value());
  EXPECT_FLOAT_EQ(part->x, 300);
  EXPECT_FLOAT_EQ(part->w, 20);
  EXPECT_FLOAT_EQ(part->h, 50);
  // The group now starts at 400, wholly past the right edge at 320, so the result is empty rather
  // than a box of no width.
  clipped.position = {400, 0};
  EXPECT_FALSE(platform::visible_part(wide, stage.visible()).has_value());
}

}  // namespace
