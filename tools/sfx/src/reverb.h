#pragma once
// A small hall: parallel damped combs into series all-passes, one set per side with spread delays.
#include "dsp.h"

namespace sfx {

struct ReverbSettings {
  float room = 0.82f;  // comb feedback: the tail's length
  float damp = 0.3f;   // high frequencies die sooner
  float wet = 0.25f;
};

// Adds the hall to a stereo sound. With `loop` the sound is treated as endless: the tail of its
// end rings on into its start, so that the loop has no seam.
void addReverb(Sound& sound, const ReverbSettings& settings, bool loop);
// The hall for a mono clip: both sides summed back to mono.
void addReverb(Signal& mono, const ReverbSettings& settings);

}  // namespace sfx
