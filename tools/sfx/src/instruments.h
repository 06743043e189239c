#pragma once
// The voices that sound effects and music are made of. Each renders one note or hit as a mono
// signal, including its decay, at full scale times `velocity`.
#include <cstdint>

#include "dsp.h"

namespace sfx {

// Pitched notes: `seconds` is how long the note is held; the signal includes its release.
Signal pluck(double hz, double seconds, float velocity, uint32_t seed = 7);  // a plucked string
Signal bell(double hz, double seconds, float velocity, double ratio = 1.4);  // FM bell
Signal brass(double hz, double seconds, float velocity);                     // FM horn
Signal pad(double hz, double seconds, float velocity);                       // soft strings
Signal flute(double hz, double seconds, float velocity);
Signal bass(double hz, double seconds, float velocity);

// Drums.
Signal kick(float velocity);
Signal snare(float velocity, uint32_t seed = 11);
Signal hat(float velocity, bool open, uint32_t seed = 13);
Signal tom(double hz, float velocity);
Signal bigDrum(float velocity, uint32_t seed = 17);  // a low, booming war drum

// A tone whose pitch glides from `fromHz` towards `toHz` with time constant `glide`, fading with
// time constant `decay`: thuds, booms and drops.
Signal glideTone(double seconds, double fromHz, double toHz, double glide, double decay);
// Noise through a band-pass around `hz`, fading with time constant `decay`.
Signal noiseBurst(double seconds, double hz, double q, double decay, uint32_t seed);

}  // namespace sfx
