/*
 * Draws small scenes and compares the pixels read back with what the components and quality
 * settings ask for. A test builds cameras, meshes and lights, calls frame(), and samples the image
 * by world point or screen position; many then change one setting and draw again, so the
 * difference between the images belongs to that change. Where plain colours matter, white ambient
 * light without a sun lets surfaces show their own colour. Comparisons leave a margin where
 * shading or sampling can vary and are exact for flat fills.
 */
#include <set>

#include "engine/fx/particle_system.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

// Grey of any brightness fails, since red must lead both other channels by more than 40: (200, 60,
// 60) passes and (200, 170, 100) does not.
bool reddish(const Rgba& c) { return c.r > 80 && c.r > c.g + 40 && c.r > c.b + 40; }

class WorldRenderTest : public RenderTest {
 protected:
  // A red cube on a grey plane, lit from above and behind the camera.
  void buildCubeScene() {
    camera_ = addCamera({0, 3, -6}, {0, 0.5f, 0});
    plane_ = addMesh("plane", {0, 0, 0}, {0.7f, 0.7f, 0.7f, 1});
    cube_ = addMesh("cube", {0, 0.5f, 0}, {0.9f, 0.1f, 0.1f, 1});
    addSun({50, 30, 0});
  }
  // The world owns these components. Only buildCubeScene sets all three; tests with a scene of
  // their own fill camera_ at most, so plane_ and cube_ stay null there.
  Camera* camera_ = nullptr;
  MeshRenderer* plane_ = nullptr;
  MeshRenderer* cube_ = nullptr;
};

TEST_F(WorldRenderTest, LitCubeShowsItsColourWhereItProjects) {
  buildCubeScene();
  const Image image = frame();
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  EXPECT_TRUE(reddish(atWorld(image, *camera_, {0, 0.5f, -0.5f}))) << "the cube's face towards the camera";
  EXPECT_TRUE(reddish(atWorld(image, *camera_, {0, 1, 0}))) << "the cube's top";
  const Rgba ground = atWorld(image, *camera_, {2.5f, 0, 0});
  EXPECT_FALSE(reddish(ground));
  EXPECT_NEAR(ground.r, ground.g, 12) << "the plane stays grey";
  // The camera's background has blue 0.9, and 0.9 * 255 is 229.5, hence 230. A y of 118 is the
  // second row from the top.
  const Rgba sky = at(image, 2, kHeight - 2);
  EXPECT_NEAR(sky.b, 230, 3) << "the camera's background above the horizon";
  // The sunlit top is brighter than the side turned from the sun.
  const Rgba top = atWorld(image, *camera_, {0, 1, 0.2f});
  const Rgba side = atWorld(image, *camera_, {-0.5f, 0.5f, -0.2f});
  EXPECT_GT(top.r, side.r + 10);
}

TEST_F(WorldRenderTest, HiddenObjectsAndDisabledRenderersAreNotDrawn) {
  buildCubeScene();
  const Vec3 face{0, 0.5f, -0.5f};
  cube_->setEnabled(false);
  EXPECT_FALSE(reddish(atWorld(frame(), *camera_, face)));
  // The renderer is switched on again before its object is hidden, so the second check depends on
  // the object's flag alone. The last check shows that both switches can be undone.
  cube_->setEnabled(true);
  cube_->object().setShown(false);
  EXPECT_FALSE(reddish(atWorld(frame(), *camera_, face)));
  cube_->object().setShown(true);
  EXPECT_TRUE(reddish(atWorld(frame(), *camera_, face)));
}

TEST_F(WorldRenderTest, TheCubeShadowsThePlaneAwayFromTheSun) {
  // The sun shines straight down: the shadow lies under the cube and the cube hides it, so a
  // tall thin pillar casting sideways is used instead, lit from the left.
  camera_ = addCamera({0, 6, -6}, {0, 0, 0});
  addMesh("plane", {0, 0, 0}, {0.8f, 0.8f, 0.8f, 1});
  // Scaled to 2 high and centred at y = 1, the pillar stands on the plane and covers x from -1.75
  // to -1.25.
  addMesh("cube", {-1.5f, 1, 0}, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 2, 0.5f});
  addSun({45, 90, 0});  // travels towards +x and down
  // At 45 degrees a pillar 2 high throws a shadow 2 long, from x = -1.25 to 0.75, so x = -0.5 lies
  // within it. The lit point has the same x but z = -2, well clear of a shadow about 0.5 wide.
  const Vec3 shaded{-0.5f, 0, 0}, lit{-0.5f, 0, -2};
  Image image = frame();
  const int dark = atWorld(image, *camera_, shaded).r, bright = atWorld(image, *camera_, lit).r;
  EXPECT_LT(dark, bright - 40);

  QualitySettings::setShadowDistance(0);
  image = frame();
  EXPECT_NEAR(atWorld(image, *camera_, shaded).r, atWorld(image, *camera_, lit).r, 6) << "no shadows at distance 0";

  // The cascade loop needs a shadow distance again, or there would be no shadow to find. The
  // ground in question is about 8.5 units from the camera, well within 40.
  QualitySettings::setShadowDistance(40);
  for (int cascades : {2, 4}) {
    QualitySettings::setShadowCascades(cascades);
    image = frame();
    EXPECT_LT(atWorld(image, *camera_, shaded).r, atWorld(image, *camera_, lit).r - 40) << cascades << " cascades";
  }
}

TEST_F(WorldRenderTest, SeeThroughMaterialsBlendOverWhatIsBehind) {
  camera_ = addCamera({0, 0, -5}, {0, 0, 0});
  // The wall is 1 thick around z = 2, so its front is at z = 1.5, behind the quad at z = 0.
  addMesh("cube", {0, 0, 2}, {1, 0, 0, 1}, {4, 4, 1});
  addMesh("quad", {0, 0, 0}, {0, 0, 1, 0.5f}, {2, 2, 1});
  RenderSettings* settings = world().create("Settings")->add<RenderSettings>();
  settings->ambientLight = {1, 1, 1, 1};  // flat light: colours come through unchanged
  const Image image = frame();
  const Rgba mixed = at(image, kWidth / 2.0f, kHeight / 2.0f);
  // Alpha 0.5 keeps half of the red wall and adds half of the quad's blue: 0.5 * 255 is about 128
  // in both channels.
  EXPECT_NEAR(mixed.r, 128, 12);
  EXPECT_NEAR(mixed.b, 128, 12);
  // The line of sight to this point crosses the quad's plane at x = 1.6 * 5 / 6.5, about 1.23. The
  // quad ends at x = 1, so only the wall is seen.
  const Rgba beside = atWorld(image, *camera_, {1.6f, 0, 1.5f});
  EXPECT_GT(beside.r, 240) << "the red wall outside the quad";
  EXPECT_LT(beside.b, 10);
}

TEST_F(WorldRenderTest, TextureOffsetsMoveTheMainTextureByItsSlotName) {
  camera_ = addCamera({0, 0, -3}, {0, 0, 0});
  MeshRenderer* quad = addMesh("quad", {0, 0, 0}, {1, 1, 1, 1}, {2, 2, 1});
  quad->materials[0].texture = "checker";
  world().create("Settings")->add<RenderSettings>()->ambientLight = {1, 1, 1, 1};
  // A point in the middle of one checker square; the checker has 8 squares across.
  const Vec3 point{-1 + 2 * (2.5f / 8), -1 + 2 * (2.5f / 8), 0};
  // The point works out at -0.375 on both axes, the middle of the third square from the left and
  // from the bottom, so a small sampling error does not cross into a neighbour.
  const int before = atWorld(frame(), *camera_, point).r;
  // Offsets are fractions of the whole texture, so with 8 squares 0.125 is one square. The bump
  // slot gets the same shift first, to show that the slot name decides which map moves.
  ASSERT_TRUE(quad->setTextureOffset(0, kBumpMapSlot, {0.125f, 0}));
  EXPECT_NEAR(atWorld(frame(), *camera_, point).r, before, 4) << "the bump slot leaves the picture";
  ASSERT_TRUE(quad->setTextureOffset(0, kMainTextureSlot, {0.125f, 0}));
  EXPECT_GT(std::abs(atWorld(frame(), *camera_, point).r - before), 100) << "one square along: the other shade";
  ASSERT_TRUE(quad->setTextureOffset(0, kMainTextureSlot, {0.25f, 0}));
  EXPECT_NEAR(atWorld(frame(), *camera_, point).r, before, 4) << "two squares along: the same shade again";
}

TEST_F(WorldRenderTest, SpotLightLightsACircleOnTheGround) {
  camera_ = addCamera({0, 20, -20}, {0, 0, 0});
  addMesh("plane", {0, 0, 0}, {1, 1, 1, 1}, {4, 1, 4});
  world().create("Settings")->add<RenderSettings>()->ambientLight = {0.1f, 0.1f, 0.1f, 1};
  Object* bomb = world().create("Bomb range");
  bomb->setPosition({5, 75, 0});
  bomb->setRotation(fromEuler({90, 0, 0}));  // pointing down
  Light* spot = bomb->add<Light>();
  spot->type = LightType::Spot;
  spot->spotAngle = 10;  // a circle about 6.5 across at 75 below
  // The light hangs 75 above the ground, so a range below that would leave the plane dark.
  spot->range = 100;
  spot->intensity = 4;
  const Image image = frame();
  // The cone opens 5 degrees to either side of its axis, and 75 * tan(5 degrees) is about 6.6.
  // Measured from the centre at x = 5, the point at x = -5 is 10 away and the one at z = 8 is 8
  // away, so both are outside.
  const int inside = atWorld(image, *camera_, {5, 0, 0}).r, outside = atWorld(image, *camera_, {-5, 0, 0}).r;
  EXPECT_GT(inside, outside + 60);
  EXPECT_LT(atWorld(image, *camera_, {5, 0, 8}).r, outside + 10) << "beyond the cone's edge";
}

TEST_F(WorldRenderTest, CamerasDrawInDepthOrderIntoTheirViewports) {
  Camera* back = addCamera({0, 0, -5}, {0, 0, 0}, "Back");
  back->background = {1, 0, 0, 1};
  back->depth = 5;
  Camera* front = addCamera({0, 0, -5}, {0, 0, 0}, "Front");
  front->background = {0, 1, 0, 1};
  front->depth = 1;
  // The rectangle is x, y, width and height as fractions of the screen: the right half, pixels 80
  // to 159.
  front->viewport = {0.5f, 0, 0.5f, 1};
  // Drawn first despite being made last: depth 1 < 5. The back camera then covers everything.
  Image image = frame();
  EXPECT_EQ(at(image, kWidth * 0.75f, kHeight / 2.0f).r, 255);
  // Raising the depth from 1 to 9, past the other camera's 5, reverses the drawing order without
  // remaking either camera.
  front->depth = 9;
  image = frame();
  EXPECT_EQ(at(image, kWidth * 0.25f, kHeight / 2.0f).r, 255) << "the left half keeps the back camera";
  EXPECT_EQ(at(image, kWidth * 0.75f, kHeight / 2.0f).g, 255) << "the right half is the front camera's";
  front->clearColor = false;
  addMesh("cube", {0, 0, 0}, {0, 0, 1, 1});
  world().create("Settings")->add<RenderSettings>()->ambientLight = {1, 1, 1, 1};
  image = frame();
  EXPECT_EQ(at(image, kWidth * 0.75f, kHeight * 0.9f).r, 255) << "no clear: the back camera's colour shows through";
  EXPECT_EQ(at(image, kWidth * 0.52f, kHeight / 2.0f).b, 255) << "the front camera still draws the cube";
}

TEST_F(WorldRenderTest, ACameraWithATargetTextureDrawsIntoItAndNotOnTheScreen) {
  Camera* main = addCamera({0, 0, -5}, {0, 0, 0});
  main->background = {0, 0, 0, 1};
  Camera* minimap = addCamera({0, 30, 0}, {0, 0, 0}, "Minimap camera");
  // addCamera marks its cameras as main, so the flag is cleared to leave the first one as the only
  // main camera.
  minimap->isMain = false;
  minimap->orthographic = true;
  // This is half the height of the view in world units, so z from -10 to 10 fills the map, and a
  // cube at z = 5 appears at (5 + 10) / 20 = 0.75 of the height.
  minimap->orthographicSize = 10;
  minimap->targetTexture = "Minimap";
  minimap->background = {0, 1, 0, 1};
  world().create("Settings")->add<RenderSettings>()->ambientLight = {1, 1, 1, 1};
  addMesh("cube", {0, 0, 5}, {1, 0, 0, 1}, {2, 2, 2});
  const Image screen = frame();
  EXPECT_EQ(at(screen, 2, 2).g, 0) << "the minimap camera does not draw on the screen";
  const Image map = render_->readRenderTexture("Minimap");
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(at(map, 2, 2).g, 255);
  // Seen from above with +z up in the map, 10 units either side of the middle: the cube lies
  // halfway up.
  EXPECT_EQ(at(map, map.width / 2.0f, map.height * 0.75f).r, 255);
  // The mirrored position must still show the background, which catches a map stored upside down.
  EXPECT_EQ(at(map, map.width / 2.0f, map.height * 0.25f).g, 255);
  EXPECT_TRUE(render_->readRenderTexture("No such texture").empty());
}

TEST_F(WorldRenderTest, ABumpMapRoughensTheLightAndScrollsWithItsSlot) {
  // The small step back in z tips the view just off vertical, which settles which way is up in the
  // picture.
  camera_ = addCamera({0, 4, -0.01f}, {0, 0, 0});
  camera_->fieldOfView = 40;
  MeshRenderer* water = addMesh("plane", {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
  water->materials[0].tiling = {20, 20};
  addSun({60, 20, 0});
  // Draws a new frame and takes the red of 35 pixels along the middle row, x = 10 to 146 in steps
  // of 4. The positions are the same on every call, so two rows can be compared element by
  // element.
  auto row = [&] {
    const Image image = frame();
    std::vector<int> out;
    for (int x = 10; x < kWidth - 10; x += 4) out.push_back(at(image, static_cast<float>(x), kHeight / 2.0f).r);
    return out;
  };
  auto spread = [](const std::vector<int>& v) {
    return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
  };
  EXPECT_LT(spread(row()), 4) << "a flat plane under the sun is evenly lit";
  water->materials[0].bumpMap = "noise";
  const std::vector<int> bumped = row();
  EXPECT_GT(spread(bumped), 10);
  ASSERT_TRUE(water->setTextureOffset(0, kBumpMapSlot, {0.37f, 0}));
  EXPECT_NE(row(), bumped) << "the ripples move with the bump map's offset";
}

TEST_F(WorldRenderTest, TheTextureMipLimitDropsDetail) {
  camera_ = addCamera({0, 0, -3}, {0, 0, 0});
  MeshRenderer* quad = addMesh("quad", {0, 0, 0}, {1, 1, 1, 1}, {2, 2, 1});
  quad->materials[0].texture = "checker";
  world().create("Settings")->add<RenderSettings>()->ambientLight = {1, 1, 1, 1};
  // Draws a frame and returns the gap between the brightest and darkest red along one line of the
  // quad. Squares are 0.25 wide and samples 0.05 apart, so about five fall in each square and both
  // shades are met. The starting values are reversed so that the first sample replaces them.
  auto contrast = [&] {
    const Image image = frame();
    int lo = 255, hi = 0;
    for (float x = -0.9f; x < 0.9f; x += 0.05f) {
      const int r = atWorld(image, *camera_, {x, 0.1f, 0}).r;
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
    return hi - lo;
  };
  EXPECT_GT(contrast(), 100) << "full resolution: the squares show";
  // Every step halves; past the smallest level the picture is one averaged texel.
  QualitySettings::setMasterTextureLimit(20);
  EXPECT_LT(contrast(), 6);
  QualitySettings::setMasterTextureLimit(0);
  EXPECT_GT(contrast(), 100) << "back to full resolution";
}

TEST_F(WorldRenderTest, AntiAliasingSmoothsEdges) {
  camera_ = addCamera({0, 0, -4}, {0, 0, 0});
  camera_->background = {0, 0, 0, 1};
  // The turn of 20 degrees makes the outline cut through pixels at a slant. An upright edge could
  // fall exactly between two pixels and show no mixed shade even with smoothing.
  addMesh("cube", {0, 0, 0}, {1, 1, 1, 1})->object().setRotation(fromEuler({0, 0, 20}));
  world().create("Settings")->add<RenderSettings>()->ambientLight = {1, 1, 1, 1};
  auto shades = [&] {
    const Image image = frame();
    std::set<int> seen;
    // Steps over four bytes at a time to collect the distinct red values. Cube and background are
    // pure white and black, so a third value can only come from a partly covered edge pixel.
    for (size_t i = 0; i < image.rgba.size(); i += 4) seen.insert(image.rgba[i]);
    return seen.size();
  };
  QualitySettings::setAntiAliasing(0);
  EXPECT_LE(shades(), 2u) << "hard edges: white or black";
  // 3 is not a usual sample count, and it must still give smoothed edges.
  for (int samples : {2, 4, 8, 3}) {
    QualitySettings::setAntiAliasing(samples);
    EXPECT_GT(shades(), 2u) << samples << " samples";
  }
}

TEST_F(WorldRenderTest, FogFadesFarThingsIntoItsColour) {
  camera_ = addCamera({0, 0, -5}, {0, 0, 0});
  camera_->background = {0, 0, 0, 1};
  addMesh("cube", {-2, 0, 0}, {1, 0, 0, 1});
  addMesh("cube", {30, 0, 200}, {1, 0, 0, 1}, {40, 40, 1});
  RenderSettings* settings = world().create("Settings")->add<RenderSettings>();
  settings->ambientLight = {1, 1, 1, 1};
  settings->fog = true;
  settings->fogColor = {0, 1, 0, 1};
  // The near cube's face is 4.5 from the camera, before the fog starts, so it stays pure red. The
  // far one is 204.5 away, past the end, and takes the fog colour completely.
  settings->fogStart = 20;
  settings->fogEnd = 100;
  const Image image = frame();
  const Rgba near = atWorld(image, *camera_, {-2, 0, -0.5f}), far = atWorld(image, *camera_, {30, 0, 199.5f});
  EXPECT_GT(near.r, 240);
  EXPECT_LT(near.g, 10);
  EXPECT_LT(far.r, 10);
  EXPECT_GT(far.g, 240);
}

TEST_F(WorldRenderTest, ParticlesShowWhereTheyAre) {
  camera_ = addCamera({0, 0, -5}, {0, 0, 0});
  camera_->background = {0, 0, 0, 1};
  // The fixture registers only camera and render components, so the particle type has to be
  // registered before it is added.
  registerFxComponents();
  auto* dust = world().create("Dust")->add<ParticleSystem>();
  // No steady emission and a single burst of one at time 0 give exactly one particle. Zero speed
  // and a tiny radius keep it at the middle of the picture.
  dust->emissionRate = 0;
  dust->bursts = {{0, 1}};
  dust->startSpeed = {0, 0};
  dust->startSize = {2, 2};
  dust->startColor = dust->endColor = {1, 1, 0, 1};
  dust->shape = "sphere";
  dust->radius = 0.001f;
  // Simulating by hand fires the burst before the first frame, so the count can be checked apart
  // from drawing.
  dust->simulate(0.01f);
  ASSERT_EQ(dust->particles().size(), 1u);
  Image image = frame();
  const Rgba middle = at(image, kWidth / 2.0f, kHeight / 2.0f);
  EXPECT_GT(middle.r, 200);
  EXPECT_GT(middle.g, 200);
  EXPECT_EQ(at(image, 2, 2).r, 0);
  dust->object().setShown(false);
  image = frame();
  EXPECT_EQ(at(image, kWidth / 2.0f, kHeight / 2.0f).r, 0) << "a hidden system's particles are not drawn";
}

}  // namespace
}  // namespace engine::testing
