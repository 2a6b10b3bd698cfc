// Icons drawn from models: each part's outline as seen from the front, back to front on a
// card; and every product, rack, licence and expansion the shop lists has a picture.
#include <gtest/gtest.h>

#include "catalogue/ItemManager.h"
#include "models/ModelIcons.h"
#include "platform/widgets/Layout.h"
#include "tests/support/GameFixture.h"
#include "ui/UIManager.h"

using namespace Tillwick;
using namespace Tillwick::Quillfen;
using nlohmann::json;

namespace {

Model Parse(const json& children) {
    json file = {{"models", {{{"name", "products/test"}, {"kind", "item"}, {"children", children}}}}};
    std::vector<std::string> errors;
    auto models = ParseModels(file, "test", errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    return models.at(0);
}

TEST(ModelIcon, PartsAreOutlinedFromTheFrontBackToFront) {
    // A label in front of a can, listed before it: the can is drawn first, the label over it.
    const Model m = Parse({{{"name", "Label"}, {"shape", "box"}, {"size", {0.08, 0.04, 0.01}}, {"position", {0, 0.11, 0.05}}, {"color", "#0000ff"}, {"material", "paper"}},
                           {{"name", "Can"}, {"shape", "cylinder"}, {"size", {0.1, 0.16, 0.1}}, {"position", {0, 0.08, 0}}, {"color", "#ff0000"}, {"material", "metal"}}});
    const Engine::Sprite s = FrontViewSprite(m, "products/test");
    EXPECT_EQ(s.name, "products/test");
    ASSERT_EQ(s.shapes.size(), 3u);
    EXPECT_EQ(s.shapes[0].kind, Engine::SpriteShapeKind::Rect) << "the card";
    EXPECT_FLOAT_EQ(s.shapes[1].color.r, 1) << "the can, behind";
    EXPECT_FLOAT_EQ(s.shapes[2].color.b, 1) << "the label, in front";
    // A standing can seen from the front is a rectangle, the label a smaller one on it.
    EXPECT_EQ(s.shapes[1].points.size(), 4u);
    EXPECT_EQ(s.shapes[2].points.size(), 4u);
    float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
    for (auto p : s.shapes[1].points) top = std::min(top, p.y), bottom = std::max(bottom, p.y), left = std::min(left, p.x), right = std::max(right, p.x);
    EXPECT_NEAR(bottom - top, 80, 0.01f) << "the tallest side fills the grid less its margins";
    EXPECT_NEAR(right - left, 50, 0.01f);
    EXPECT_NEAR((left + right) / 2, 50, 0.01f);
    // The label sits in the upper part of the can (y grows downwards in a sprite).
    float labelY = 0;
    for (auto p : s.shapes[2].points) labelY += p.y / 4;
    EXPECT_LT(labelY, (top + bottom) / 2);
}

TEST(ModelIcon, ATurnedCylinderShowsItsRoundEnd) {
    const Model m = Parse({{{"name", "Lid"}, {"shape", "cylinder"}, {"size", {0.1, 0.02, 0.1}}, {"rotation", {90, 0, 0}}, {"color", "#ffffff"}, {"material", "plastic"}}});
    const Engine::Sprite s = FrontViewSprite(m, "products/test");
    ASSERT_EQ(s.shapes.size(), 2u);
    EXPECT_GE(s.shapes[1].points.size(), 16u) << "a disc, not a bar";
}

TEST(ModelIcon, EveryRowOfTheShopHasAPicture) {
    Testing::GameFixture game;
    auto* hud = UIManager::Instance();
    ASSERT_TRUE(hud && hud->canvas && hud->canvas->sprites);
    ASSERT_TRUE(game.scene.items);
    for (const Item& item : game.scene.items->product.items) EXPECT_TRUE(hud->canvas->sprites->Has(item.icon)) << item.icon;
    for (const Furniture& f : game.scene.items->shop.shop.furnitures) EXPECT_TRUE(hud->canvas->sprites->Has(f.icon)) << f.icon;
    for (const License& l : game.scene.items->shop.shop.licenses) EXPECT_TRUE(hud->canvas->sprites->Has(l.icon)) << l.icon;
    for (const License& e : game.scene.items->shop.shop.expansions) EXPECT_TRUE(hud->canvas->sprites->Has(e.icon)) << e.icon;
}

}  // namespace
