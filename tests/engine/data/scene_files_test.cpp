/*
 * Loads scenes and templates from JSON files written to a temporary folder and checks the objects,
 * references and messages that result. Each test writes its files, then asks the engine for a
 * scene or the world for a template, both of which read through the same SceneFiles. Log messages
 * are caught in a list, because loading reports its errors there and returns only success or null.
 * Castle is the component used throughout, with fields for a number, references, points and
 * bindings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/assets.h"
#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/scene_files.h"

using namespace engine;

namespace {

// Covers the kinds of field a scene file can fill: a number, a reference to an object, one to a
// component, a list of points and a list of bindings. The static counters record when the
// life-cycle calls arrive.
struct Castle : Component {
  float lives = 100;
  ObjectRef fracture;
  Ref<Castle> neighbour;
  std::vector<Vec3> points;
  std::vector<Binding> onFall;
  // Stays at -1 until fall() runs, so the tests can read which argument arrived last.
  int fallenWith = -1;
  void fall(int how) { fallenWith = how; }
  static inline int createdCount = 0;
  static inline int startedWithCreatedCount = -1;
  void created() override { ++createdCount; }
  // Takes the count at the first start of the test only; later starts find it set and leave it.
  // The value shows how many castles had been created before any of them started.
  void start() override {
    if (startedWithCreatedCount < 0) startedWithCreatedCount = createdCount;
  }
  // The names given here are the keys that the JSON below uses under a component and that the
  // error messages quote.
  static void describe(Fields<Castle>& f) {
    f.field("lives", &Castle::lives).field("fracture", &Castle::fracture).field("neighbour", &Castle::neighbour).field("points", &Castle::points);
    f.field("onFall", &Castle::onFall);
    f.op("fall", &Castle::fall);
  }
};

class SceneFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry().add<Castle>("Castle");
    // These are static and would otherwise carry over from the previous test in the same process.
    Castle::createdCount = 0;
    Castle::startedWithCreatedCount = -1;
    // The process number and the test name keep the folders of tests running at the same time
    // apart.
    root_ = std::filesystem::temp_directory_path() / ("bm_scene_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "templates");
    Assets::setRoots({root_});
    engine_.setSceneSource(&files_);
    engine_.world().setTemplateSource(&files_);
    // The sink captures this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed.
    previous_ = log::setSink([this](LogLevel, std::string_view m) { logged_.emplace_back(m); });
  }
  void TearDown() override {
    log::setSink(std::move(previous_));
    std::filesystem::remove_all(root_);
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and a load
  // on the next line reads the whole text.
  void write(const std::string& relative, const std::string& text) { std::ofstream(root_ / relative) << text; }
  std::string allLogged() const {
    std::string s;
    for (const auto& l : logged_) s += l + "\n";
    return s;
  }

  std::filesystem::path root_;
  // Declared before the engine, which is given a pointer to it, so it is destroyed after the
  // engine.
  SceneFiles files_;
  Engine engine_;
  std::vector<std::string> logged_;
  log::Sink previous_;
};

TEST_F(SceneFilesTest, BuildsObjectsTemplatesAndReferences) {
  // A castle with 50 lives, a reference to another template and one child. BigTower builds on it
  // and changes only the lives.
  write("templates/Tower.json", R"({"name": "Tower", "tag": "Enemy Castle",
    "components": [{"type": "Castle", "lives": 50, "fracture": {"template": "Rubble"}}],
    "children": [{"name": "Top", "position": [0, 5, 0]}]})");
  write("templates/Rubble.json", R"({"name": "Rubble"})");
  write("templates/BigTower.json", R"({"template": "Tower", "components": [{"type": "Castle", "lives": 80}]})");
  // Left refers to Castle/Right, which comes later in the file, so references can only be resolved
  // once all objects exist. The entry marked as override changes the child Top that the copy
  // already has, instead of adding a second one.
  write("scenes/battle.json", R"({"objects": [
    {"name": "Castle", "children": [
      {"template": "Tower", "name": "Left", "position": [-5, 0, 0],
       "components": [{"type": "Castle", "neighbour": "Castle/Right"}],
       "children": [{"name": "Top", "override": true, "shown": false}]},
      {"template": "BigTower", "name": "Right", "position": [5, 0, 0]}]},
    {"name": "Hidden", "shown": false, "components": [{"type": "Castle", "points": [[1, 2, 3]]}]}]})");
  ASSERT_TRUE(engine_.loadSceneNow("battle")) << allLogged();
  World& w = engine_.world();
  Object* left = w.findByPath("Castle/Left");
  Object* right = w.findByPath("Castle/Right");
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->tag(), "Enemy Castle");
  EXPECT_FLOAT_EQ(left->get<Castle>()->lives, 50);
  EXPECT_FLOAT_EQ(right->get<Castle>()->lives, 80) << "a variant changes its base";
  EXPECT_EQ(left->get<Castle>()->neighbour.get(), right->get<Castle>());
  // A reference to a template yields the template object itself and not a copy of it.
  EXPECT_EQ(left->get<Castle>()->fracture.get(), w.findTemplate("Rubble"));
  EXPECT_FALSE(left->findChild("Top")->shownSelf()) << "an override changes the copied child";
  // The override belongs to Left alone; the other copy still shows its Top.
  EXPECT_TRUE(right->findChild("Top")->shownSelf());
  EXPECT_FLOAT_EQ(left->position().x, -5);
  EXPECT_EQ(w.findByPath("Hidden")->get<Castle>()->points.size(), 1u);
  // Left and Right make two. The castles on the templates do not count either, although both
  // templates were built for this scene.
  EXPECT_EQ(Castle::createdCount, 2) << "the hidden object waits until it is shown";
  engine_.step(1.0 / 60);
  EXPECT_EQ(Castle::startedWithCreatedCount, 2) << "every created moment of the scene before any start";
}

TEST_F(SceneFilesTest, ErrorsNameTheFileTheObjectAndTheFieldAndKeepTheRunningScene) {
  write("scenes/good.json", R"({"objects": [{"name": "Keep"}]})");
  // Several mistakes spread over three siblings. One load has to report all of them, so building
  // continues past the first error.
  write("scenes/bad.json", R"({"objects": [{"name": "Manager", "children": [
    {"name": "Gate", "components": [{"type": "Castle", "lives": "many"}]},
    {"name": "Wall", "components": [{"type": "Castle", "fracture": "Nowhere/At/All"}]},
    {"name": "Tower", "components": [{"type": "Castle", "size": 3}, {"type": "Moat"}]}]}]})");
  // Breaks off inside an object, so this one fails as JSON before any object is looked at.
  write("scenes/broken.json", R"({"objects": [ {"name": })");
  ASSERT_TRUE(engine_.loadSceneNow("good"));
  EXPECT_FALSE(engine_.loadSceneNow("bad"));
  // Copied before the next loads add their own messages.
  const std::string log = allLogged();
  EXPECT_NE(log.find("scenes/bad.json: object 'Manager/Gate': component Castle: field 'lives': expected a number, got string"),
            std::string::npos) << log;
  EXPECT_NE(log.find("object 'Manager/Wall': component Castle: field 'fracture': no object at 'Nowhere/At/All'"),
            std::string::npos) << log;
  EXPECT_NE(log.find("component Castle: unknown field 'size'"), std::string::npos) << log;
  EXPECT_NE(log.find("unknown component type 'Moat'"), std::string::npos) << log;
  EXPECT_FALSE(engine_.loadSceneNow("broken"));
  EXPECT_FALSE(engine_.loadSceneNow("missing"));
  // Checked after three failed loads: a bad scene, a broken text and a file that does not exist.
  EXPECT_NE(engine_.world().findByName("Keep"), nullptr) << "a scene that cannot load leaves the running one";
  EXPECT_EQ(engine_.activeSceneName(), "good");
}

TEST_F(SceneFilesTest, AVariantDropsAComponentOfItsBaseAndNamesOneThatIsNotThere) {
  write("templates/Tower.json", R"({"name": "Tower", "components": [{"type": "Castle", "lives": 50}]})");
  // A variant starts with its base's components; the removed key takes one away from the variant
  // alone.
  write("templates/Ruin.json", R"({"template": "Tower", "name": "Ruin", "components": [{"type": "Castle", "removed": true}]})");
  write("templates/Odd.json", R"({"name": "Odd", "components": [{"type": "Castle", "removed": true}]})");
  write("templates/Bad.json", R"({"template": "Tower", "name": "Bad", "components": [{"type": "Castle", "removed": "yes"}]})");
  // Asking for Ruin also builds Tower, on which it is based.
  const Object* ruin = engine_.world().findTemplate("Ruin");
  ASSERT_TRUE(ruin) << allLogged();
  EXPECT_EQ(ruin->get<Castle>(), nullptr);
  EXPECT_NE(engine_.world().findTemplate("Tower")->get<Castle>(), nullptr) << "the base keeps it";
  Object* copy = engine_.world().instantiate("Ruin", Vec3{}, identityRotation());
  EXPECT_EQ(copy->get<Castle>(), nullptr);
  // Neither building the templates nor copying Ruin may run created(): templates do not get the
  // call, and the copy has no castle left.
  EXPECT_EQ(Castle::createdCount, 0);
  // Only the message matters here; the returned template is not looked at.
  engine_.world().findTemplate("Odd");
  EXPECT_NE(allLogged().find("object 'Odd': no component Castle to remove"), std::string::npos) << allLogged();
  // Unlike a real boolean, the text "yes" is an error that leaves the template unbuilt.
  EXPECT_EQ(engine_.world().findTemplate("Bad"), nullptr);
  EXPECT_NE(allLogged().find("component Castle: 'removed' must be true or false"), std::string::npos) << allLogged();
}

TEST_F(SceneFilesTest, ABindingNamesAnOperationThatExistsWithArgumentsThatFit) {
  write("scenes/good.json", R"({"objects": [{"name": "Keep"}]})");
  ASSERT_TRUE(engine_.loadSceneNow("good"));
  // Each row holds one binding and the end of the message it must cause. The index in front is the
  // binding's place in the onFall list, and the word after it is the key at fault.
  const struct {
    const char* binding;
    const char* message;
  } cases[] = {
      {R"({"target": "Menu", "component": "Castle", "op": "fal"})", "[0].op: Castle has no operation 'fal'"},
      {R"({"target": "Menu", "component": "Casle", "op": "fall"})", "[0].component: no component type 'Casle'"},
      {R"({"target": "Menu", "component": "Castle", "op": "fall", "args": ["three"]})",
       "[0].args: Castle.fall argument 1: expected an integer, got string"},
      {R"({"target": "Menu", "component": "Castle", "op": "fall", "args": [1, 2]})",
       "[0].args: Castle.fall takes 1 argument(s), 2 given"},
      {R"({"target": "Menu/Stat", "component": "Castle", "op": "fall"})", "[0].target: no object at 'Menu/Stat'"},
  };
  for (const auto& c : cases) {
    // Emptied for each row, so that a match cannot come from an earlier one.
    logged_.clear();
    // The binding under test sits on Menu/Start and aims at Menu, which has a valid castle, so the
    // only thing wrong in the scene is the row's own mistake.
    write("scenes/menu.json", std::string(R"({"objects": [{"name": "Menu", "components": [{"type": "Castle"}],
      "children": [{"name": "Start", "components": [{"type": "Castle", "onFall": [)") + c.binding + "]}]}]}]}");
    EXPECT_FALSE(engine_.loadSceneNow("menu")) << c.binding;
    const std::string expected =
        std::string("scenes/menu.json: object 'Menu/Start': component Castle: field 'onFall': ") + c.message;
    EXPECT_NE(allLogged().find(expected), std::string::npos) << allLogged();
    // A binding is checked while loading, not when it is first invoked, so the scene is refused
    // and the earlier one stays active.
    EXPECT_EQ(engine_.activeSceneName(), "good") << c.binding;
  }
  EXPECT_NE(engine_.world().findByName("Keep"), nullptr);

  // Fewer fixed arguments than the operation takes is fine: a widget appends its own value.
  write("scenes/menu.json", R"({"objects": [{"name": "Menu", "components": [{"type": "Castle"}],
    "children": [{"name": "Start", "components": [{"type": "Castle", "onFall": [
      {"target": "Menu", "component": "Castle", "op": "fall"},
      {"target": "Menu", "component": "Castle", "op": "fall", "args": [4]}]}]}]}]})");
  ASSERT_TRUE(engine_.loadSceneNow("menu")) << allLogged();
  Object* start = engine_.world().findByPath("Menu/Start");
  // No fixed arguments are stored, so the 7 passed here becomes the argument of fall().
  invokeAll({start->get<Castle>()->onFall[0]}, {Value(7)});
  EXPECT_EQ(engine_.world().findByName("Menu")->get<Castle>()->fallenWith, 7);
  // The second binding brings its own 4 and needs nothing from the caller.
  invokeAll({start->get<Castle>()->onFall[1]});
  EXPECT_EQ(engine_.world().findByName("Menu")->get<Castle>()->fallenWith, 4);
}

TEST_F(SceneFilesTest, ATemplatesReferencesAreCheckedAgainstItsOwnTree) {
  // The path starts below the template's root: Top is a child of Tower, and the root's own name is
  // not part of it.
  write("templates/Tower.json", R"({"name": "Tower", "components": [{"type": "Castle", "fracture": "Top/Flag"}],
    "children": [{"name": "Top", "children": [{"name": "Flag"}]}]})");
  write("templates/Ruin.json", R"({"name": "Ruin", "components": [{"type": "Castle", "fracture": "Top/Flga"}],
    "children": [{"name": "Top", "children": [{"name": "Flag"}]}]})");
  // A single dot stands for the root itself.
  write("templates/Self.json", R"({"name": "Self", "components": [{"type": "Castle", "fracture": "."}]})");
  // A variant's paths run through its base, which is only known once built.
  write("templates/TallTower.json", R"({"template": "Tower", "components": [{"type": "Castle", "fracture": "Top"}]})");
  Object* tower = engine_.world().findTemplate("Tower");
  ASSERT_NE(tower, nullptr) << allLogged();
  EXPECT_EQ(tower->get<Castle>()->fracture.get(), tower->findChild("Top/Flag"));
  // The misspelt last step makes the whole template fail, and the error names the file, the object
  // and the field.
  EXPECT_EQ(engine_.world().findTemplate("Ruin"), nullptr);
  EXPECT_NE(allLogged().find("templates/Ruin.json: object 'Ruin': component Castle: field 'fracture': no object at 'Top/Flga'"),
            std::string::npos) << allLogged();
  Object* self = engine_.world().findTemplate("Self");
  ASSERT_NE(self, nullptr) << allLogged();
  EXPECT_EQ(self->get<Castle>()->fracture.get(), self);
  Object* tall = engine_.world().findTemplate("TallTower");
  ASSERT_NE(tall, nullptr) << allLogged();
  // The path leads to the Top that TallTower got from its base, not to the one in Tower, and it
  // replaces the longer path that Tower had set.
  EXPECT_EQ(tall->get<Castle>()->fracture.get(), tall->findChild("Top"));
}

TEST_F(SceneFilesTest, AnUnnamedTemplateCopyIsReferredToByItsTemplatesRootName) {
  // The file name and the root's name differ on purpose. The scene entry gives no name, so the
  // copy is called Keep and the reference from Wall has to use that.
  write("templates/KeepTemplate.json", R"({"name": "Keep", "components": [{"type": "Castle"}]})");
  write("scenes/s.json", R"({"objects": [{"template": "KeepTemplate"},
    {"name": "Wall", "components": [{"type": "Castle", "neighbour": "Keep"}]}]})");
  ASSERT_TRUE(engine_.loadSceneNow("s")) << allLogged();
  EXPECT_EQ(engine_.world().findByName("Wall")->get<Castle>()->neighbour.get(), engine_.world().findByName("Keep")->get<Castle>());
}

TEST_F(SceneFilesTest, TemplateErrorsAndSelfVariantsAreReportedNotFollowed) {
  // Names itself as its base. Following that would never end, so the look-up has to give up and
  // return null.
  write("templates/Loop.json", R"({"template": "Loop"})");
  write("templates/Odd.json", R"({"name": "Odd", "colour": "red"})");
  EXPECT_EQ(engine_.world().findTemplate("Loop"), nullptr);
  EXPECT_EQ(engine_.world().findTemplate("Odd"), nullptr);
  EXPECT_NE(allLogged().find("unknown key 'colour'"), std::string::npos) << allLogged();
}

TEST_F(SceneFilesTest, LoadingASceneReplacesTheOldOneAndKeepsSurvivors) {
  write("scenes/a.json", R"({"objects": [{"name": "Music"}, {"name": "Level A"}]})");
  write("scenes/b.json", R"({"objects": [{"name": "Level B"}]})");
  // The build list puts the scenes in order, so loadScene(1) means "b".
  write("scenes/build.json", R"({"scenes": ["a", "b"]})");
  engine_.setBuildList(loadBuildList());
  ASSERT_TRUE(engine_.loadSceneNow("a"));
  // Marked before the change of scene, so Music stays while Level A, from the same file, goes.
  engine_.world().keepAcrossLoads(engine_.world().findByName("Music"));
  engine_.step(1.0 / 60);
  engine_.loadScene(1);  // outside a frame: at once
  EXPECT_EQ(engine_.activeSceneName(), "b");
  // The active index comes from the place in the build list.
  EXPECT_EQ(engine_.activeSceneIndex(), 1);
  EXPECT_EQ(engine_.world().findByName("Level A"), nullptr);
  EXPECT_NE(engine_.world().findByName("Music"), nullptr);
}

}  // namespace

TEST_F(SceneFilesTest, ScenesDeclareTheirNetworkedTemplates) {
  // Names are gathered over all listed scenes. Menu declares none, which is allowed, and battle
  // contributes both.
  write("scenes/build.json", R"({"scenes": ["menu", "battle"]})");
  write("scenes/menu.json", R"({"objects": []})");
  write("scenes/battle.json", R"({"networkedTemplates": ["Castle", "Knight"], "objects": []})");
  std::set<std::string, std::less<>> names;
  std::string error;
  ASSERT_TRUE(loadNetworkedTemplates(names, error)) << error;
  EXPECT_EQ(names, (std::set<std::string, std::less<>>{"Castle", "Knight"}));
  std::vector<std::string> errors;
  // The message is evaluated only if the check fails, so front() is not called on the empty list
  // when all is well.
  EXPECT_TRUE(files_.checkScene("battle", errors)) << errors.front();

  // The 7 is not a name. Both the gathering over all scenes and the check of this one scene must
  // refuse it, and the gathering names the file.
  write("scenes/battle.json", R"({"networkedTemplates": ["Castle", 7], "objects": []})");
  EXPECT_FALSE(loadNetworkedTemplates(names, error));
  EXPECT_NE(error.find("scenes/battle.json"), std::string::npos) << error;
  EXPECT_FALSE(files_.checkScene("battle", errors));
  // A listed scene without a file is an error too, not a scene without networked templates.
  write("scenes/build.json", R"({"scenes": ["gone"]})");
  EXPECT_FALSE(loadNetworkedTemplates(names, error));
  EXPECT_NE(error.find("scenes/gone.json"), std::string::npos) << error;
}
