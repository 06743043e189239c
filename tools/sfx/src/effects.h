#pragma once
// The game's sound effects, one recipe each.
#include "sound.h"

namespace sfx {

Sound uiClick();
Sound menuTap();
Sound troopPlace();
Sound swordHit();
Sound arrowShot();
Sound arrowHit();
Sound unitDeath();
Sound skeletonSummon();
Sound bombExplosion();
Sound castleCrash();
Sound goldCoin();
Sound warningBuzz();
Sound marchSteps();
Sound victoryFanfare();
Sound defeatTune();

}  // namespace sfx
