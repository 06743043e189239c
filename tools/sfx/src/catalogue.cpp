/*
 * Ties each clip name to the function that makes its sound and to its looping flag. The table is
 * built on the first call and then shared by const reference; no sound is synthesized until a
 * caller invokes an entry's function pointer.
 */
#include "catalogue.h"

#include "effects.h"
#include "music.h"

namespace sfx {

const std::vector<ClipRecipe>& catalogue() {
  static const std::vector<ClipRecipe> clips{
      {"ui_click", uiClick, false},
      {"menu_tap", menuTap, false},
      {"troop_place", troopPlace, false},
      {"sword_hit", swordHit, false},
      {"arrow_shot", arrowShot, false},
      {"arrow_hit", arrowHit, false},
      {"unit_death", unitDeath, false},
      {"skeleton_summon", skeletonSummon, false},
      {"bomb_explosion", bombExplosion, false},
      {"castle_crash", castleCrash, false},
      {"gold_coin", goldCoin, false},
      {"warning_buzz", warningBuzz, false},
      {"march_steps", marchSteps, true},
      {"victory_fanfare", victoryFanfare, false},
      {"defeat_tune", defeatTune, false},
      {"music_menu", menuTheme, true},
      {"music_battle", battleTheme, true},
  };
  return clips;
}

}  // namespace sfx
