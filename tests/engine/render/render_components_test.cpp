/*
 * Checks the components that hold rendering data, using objects in an engine's world and drawing
 * nothing. Values are set directly, or decoded and encoded through the fields the registry lists
 * by name, which is the route data takes in and out of a component. The renderer list and the
 * ambient light are static, so those tests take a baseline or reset the defaults first.
 */
#include "engine/render/render_components.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {
namespace {

class RenderComponentsTest : public ::testing::Test {
 protected:
  // Runs before every test in the same program, so registering has to tolerate repetition. The
  // registry lookups below depend on it.
  void SetUp() override { registerRenderComponents(); }
  Engine engine_;
};

TEST_F(RenderComponentsTest, TextureOffsetsAreKeptPerSlotAndMaterial) {
  MeshRenderer* r = engine_.world().create("Water")->add<MeshRenderer>();
  // Two materials make 0 and 1 the valid indices, so 2 and -1 are refused further down.
  r->materials.resize(2);
  EXPECT_EQ(r->textureOffset(1, kMainTextureSlot), Vec2(0, 0)) << "a slot never set";
  ASSERT_TRUE(r->setTextureOffset(1, kMainTextureSlot, {2.5f, 0}));
  ASSERT_TRUE(r->setTextureOffset(1, kBumpMapSlot, {0, 7}));
  // Slots are looked up by name, and a name without a constant works as well.
  ASSERT_TRUE(r->setTextureOffset(1, "_DetailTex", {1, 1}));
  EXPECT_EQ(r->textureOffset(1, kMainTextureSlot), Vec2(2.5f, 0));
  EXPECT_EQ(r->textureOffset(1, kBumpMapSlot), Vec2(0, 7));
  EXPECT_EQ(r->textureOffset(1, "_DetailTex"), Vec2(1, 1));
  EXPECT_EQ(r->textureOffset(0, kMainTextureSlot), Vec2(0, 0)) << "material 0 is untouched";
  // The offset keeps growing without wrapping.
  ASSERT_TRUE(r->setTextureOffset(1, kMainTextureSlot, {1234.5f, 0}));
  EXPECT_EQ(r->textureOffset(1, kMainTextureSlot), Vec2(1234.5f, 0));
  EXPECT_FALSE(r->setTextureOffset(2, kMainTextureSlot, {1, 0})) << "no material 2";
  EXPECT_FALSE(r->setTextureOffset(-1, kMainTextureSlot, {1, 0}));
  // Reading a missing material gives a zero offset, whereas writing to one reports failure.
  EXPECT_EQ(r->textureOffset(5, kMainTextureSlot), Vec2(0, 0));
}

TEST_F(RenderComponentsTest, MaterialsTravelThroughTheRegistryAndCopiesOwnTheirs) {
  const ComponentType* type = registry().find("MeshRenderer");
  ASSERT_TRUE(type);
  Object* flag = engine_.world().create("Flag");
  auto* r = flag->add<MeshRenderer>();
  // The lambda is called on the spot, so the value can be built in steps and still be const. It
  // holds an array with one material, which has one texture offset of its own.
  const Value data = [] {
    Value offset = Value::object();
    offset.set("slot", "_MainTex");
    offset.set("offset", Value::array({0.5, 0}));
    Value material = Value::object();
    material.set("color", "#ff0000");
    material.set("texture", "wood");
    material.set("tiling", Value::array({2, 3}));
    material.set("textureOffsets", Value::array({offset}));
    return Value::array({material});
  }();
  DecodeContext ctx;
  ASSERT_TRUE(type->field("materials")->decode(r, data, ctx)) << ctx.error;
  ASSERT_EQ(r->materials.size(), 1u);
  // The text gives no alpha, and the decoded colour is fully opaque.
  EXPECT_EQ(r->materials[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(r->materials[0].texture, "wood");
  EXPECT_EQ(r->materials[0].tiling, Vec2(2, 3));
  EXPECT_EQ(r->textureOffset(0, kMainTextureSlot), Vec2(0.5f, 0));
  auto* again = engine_.world().create("Again")->add<MeshRenderer>();
  // The first renderer is encoded, decoded into a second and encoded again. Comparing the two
  // encodings covers whole materials without comparing them field by field.
  ASSERT_TRUE(type->field("materials")->decode(again, type->field("materials")->encode(r), ctx)) << ctx.error;
  EXPECT_EQ(type->field("materials")->encode(again), type->field("materials")->encode(r)) << "written as read back";

  Object* copy = engine_.world().instantiate(*flag, {1, 0, 0}, identityRotation());
  auto* copied = copy->get<MeshRenderer>();
  // Changes the copy only. If the two renderers shared their materials, the original would turn
  // blue as well.
  copied->setColor({0, 0, 1, 1});
  EXPECT_EQ(r->color(), (Color{1, 0, 0, 1})) << "the original keeps its colour";
  EXPECT_EQ(copied->color(), (Color{0, 0, 1, 1}));
}

TEST_F(RenderComponentsTest, AColourCanBeSetOnARendererWithoutMaterials) {
  auto* r = engine_.world().create("Plane")->add<MeshRenderer>();
  // Without materials, reading gives the default colour and adds nothing. The first write then
  // creates one material to hold the colour.
  r->materials.clear();
  EXPECT_EQ(r->color(), Color{});
  r->setColor({1, 1, 1, 0.25f});
  ASSERT_EQ(r->materials.size(), 1u);
  EXPECT_EQ(r->color().a, 0.25f);
}

TEST_F(RenderComponentsTest, LightTypesAreWrittenByName) {
  const ComponentType* type = registry().find("Light");
  ASSERT_TRUE(type);
  auto* light = engine_.world().create("Bomb range")->add<Light>();
  DecodeContext ctx;
  ASSERT_TRUE(type->field("lightType")->decode(light, Value("spot"), ctx));
  EXPECT_EQ(light->type, LightType::Spot);
  EXPECT_EQ(type->field("lightType")->encode(light), Value("spot"));
  EXPECT_FALSE(type->field("lightType")->decode(light, Value("laser"), ctx));
  // A number is refused too, so a light type cannot be given by its index.
  EXPECT_FALSE(type->field("lightType")->decode(light, Value(1), ctx));
  EXPECT_EQ(light->type, LightType::Spot) << "a refused value changes nothing";
}

TEST_F(RenderComponentsTest, AmbientLightGoesToTheScenesSettingsOrIsKeptUntilTheNextScene) {
  // The ambient light outlives a single engine, so an earlier test could have left another value
  // behind.
  RenderSettings::resetSceneDefaults();
  EXPECT_EQ(RenderSettings::ambient(), kDefaultAmbientLight);
  // No settings component exists yet, so the value is kept outside the scene. Once one is added,
  // reads and writes go to the component instead.
  RenderSettings::setAmbientLight({0.8f, 0.8f, 0.8f, 1});
  EXPECT_EQ(RenderSettings::ambient(), (Color{0.8f, 0.8f, 0.8f, 1}));
  auto* settings = engine_.world().create("Lighting")->add<RenderSettings>();
  EXPECT_EQ(RenderSettings::ambient(), settings->ambientLight) << "the scene's own settings win";
  RenderSettings::setAmbientLight({0.3f, 0.3f, 0.3f, 1});
  EXPECT_EQ(settings->ambientLight, (Color{0.3f, 0.3f, 0.3f, 1}));
  // Resets the kept value while the component still exists. Otherwise the 0.8 set earlier could
  // come back once the component is destroyed.
  RenderSettings::resetSceneDefaults();
  engine_.world().destroy(&settings->object());
  EXPECT_EQ(RenderSettings::ambient(), kDefaultAmbientLight);
}

TEST_F(RenderComponentsTest, OnlyCreatedRenderersAreListedForDrawing) {
  // The list is static and may already hold renderers, so the test compares against this count
  // instead of assuming zero.
  const size_t before = MeshRenderer::all().size();
  Object* shown = engine_.world().create("Shown");
  auto* a = shown->add<MeshRenderer>();
  Object* hidden = engine_.world().create("Hidden");
  hidden->setShown(false);
  hidden->add<MeshRenderer>();
  EXPECT_EQ(MeshRenderer::all().size(), before + 1) << "a hidden object's renderer is created once shown";
  hidden->setShown(true);
  engine_.world().destroy(shown);
  const auto& all = MeshRenderer::all();
  // By now `a` points to a destroyed renderer, so it is only compared as an address and must not
  // be dereferenced.
  EXPECT_EQ(std::count(all.begin(), all.end(), a), 0) << "a removed renderer leaves the list";
}

}  // namespace
}  // namespace engine
