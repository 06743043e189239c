#pragma once
// The two music loops: each ends where it began, so that it can repeat without a seam.
#include "sound.h"

namespace sfx {

Sound menuTheme();    // calm: harp, strings and flute in D major, 72 beats a minute, 16 bars
Sound battleTheme();  // driving: drums, horns and strings in D minor, 120 beats a minute, 24 bars

}  // namespace sfx
