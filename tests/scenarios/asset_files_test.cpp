// Every scene of the build and every template the game ships passes the loader's checks with the
// game's own components, so a misspelt operation, reference or field in the data fails here.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/scene_files.h"
#include "modules.h"

namespace {

class AssetFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    app::registerAllComponents();
    engine::Assets::setRoots({std::string(BM_SOURCE_DIR) + "/assets", std::string(BM_BINARY_DIR) + "/assets"});
    engine_.world().setTemplateSource(&files_);
    previous_ = engine::log::setSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Error) errors_ += std::string(line) + "\n";
    });
  }
  void TearDown() override { engine::log::setSink(std::move(previous_)); }

  engine::SceneFiles files_;
  engine::Engine engine_;
  std::string errors_;
  engine::log::Sink previous_;
};

TEST_F(AssetFiles, EverySceneOfTheBuildPassesTheChecks) {
  const std::vector<std::string> scenes = engine::loadBuildList();
  ASSERT_FALSE(scenes.empty());
  for (const std::string& scene : scenes) {
    std::vector<std::string> problems;
    EXPECT_TRUE(files_.checkScene(scene, problems)) << scene;
    for (const std::string& p : problems) ADD_FAILURE() << p;
  }
}

TEST_F(AssetFiles, EveryTemplateLoads) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(BM_SOURCE_DIR) + "/assets/templates")) {
    if (entry.path().extension() != ".json") continue;
    ++count;
    const std::string name = entry.path().stem().string();
    EXPECT_NE(engine_.world().findTemplate(name), nullptr) << name;
  }
  EXPECT_GT(count, 0u);
  EXPECT_EQ(errors_, "");
}

}  // namespace
