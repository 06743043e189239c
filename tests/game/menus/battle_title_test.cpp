// The battle's title and flag, read from "CurrentLevel" when the battle's objects are created.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/core/preference_keys.h"
#include "game/menus/city_names.h"
#include "game/menus/flags.h"
#include "menu_world.h"

namespace {

// A null currentLevel leaves the preference unwritten, which is a different case from storing a
// text such as "0". A null flag means that all ten flags must be hidden.
struct TitleCase {
  const char* currentLevel;
  const char* title;  // what the widget shows
  const char* flag;   // the one flag shown, or none
};

class BattleTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(BattleTitle, ShowsTheLevelsTitleAndFlag) {
  menus_test::MenuWorld w;
  if (GetParam().currentLevel) w.prefs().setString(game::keys::currentLevel, GetParam().currentLevel);
  engine::Object* battle = w.object("Battle");
  // The battle stays hidden while its components are added, so the title and flag references are
  // in place before showing it brings them to life.
  battle->setShown(false);
  auto* title = w.object("Title")->add<engine::ui::Text>();
  // This text marks an untouched title: a case that expects "CAMPAIGN" checks that the widget was
  // left alone.
  title->text = "CAMPAIGN";
  auto* names = battle->add<game::CityNames>();
  names->MissionTextName = title;
  auto* flags = battle->add<game::flags>();
  const char* flagNames[] = {"sweden", "belgium", "holland", "italy", "germany", "france", "uk", "spain", "russia", "usa"};
  // The references follow the order of flagNames, because the loops below pair the two arrays by
  // index.
  engine::ObjectRef* refs[] = {&flags->sweden, &flags->belgium, &flags->holland, &flags->italy, &flags->germany,
                               &flags->france, &flags->uk,      &flags->spain,   &flags->russia, &flags->usa};
  for (size_t i = 0; i < 10; ++i) *refs[i] = w.object(flagNames[i]);
  battle->setShown(true);
  w.frames(1);
  EXPECT_EQ(title->text, GetParam().title);
  // The null test comes first, so no std::string is ever built from a null flag.
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ((*refs[i])->shownSelf(), GetParam().flag && std::string(GetParam().flag) == flagNames[i]) << flagNames[i];
}

// "05" parses to 5 and so shows Germany. Level 26 has a flag but an empty title, so the scene's
// text stays. "7x" parses to 0 and changes nothing.
INSTANTIATE_TEST_SUITE_P(Levels, BattleTitle,
                         ::testing::Values(TitleCase{"7", "UK", "uk"}, TitleCase{"05", "GERMANY", "germany"},
                                           TitleCase{"12", "MANCHESTER", "uk"}, TitleCase{"26", "CAMPAIGN", "usa"},
                                           TitleCase{"27", "CAMPAIGN", nullptr}, TitleCase{"0", "CAMPAIGN", nullptr},
                                           TitleCase{"7x", "CAMPAIGN", nullptr}, TitleCase{nullptr, "CAMPAIGN", nullptr}));

// No title widget or flag is assigned here, yet both components must still read the level: one
// keeps it as the number 7, the other as the text "7".
TEST(BattleTitleWithoutWidgets, MissingTitleAndFlagsChangeNothing) {
  menus_test::MenuWorld w;
  w.prefs().setString(game::keys::currentLevel, "7");
  engine::Object* battle = w.object("Battle");
  auto* names = battle->add<game::CityNames>();
  auto* flags = battle->add<game::flags>();
  w.frames(1);
  EXPECT_EQ(names->nextLevell, 7);
  EXPECT_EQ(flags->unlockedLevell, "7");
}

}  // namespace
