/*
 * Feeds the mono mix of a sound through two separate halls, one per side, and adds their output to
 * the dry signal. In each hall eight combs build the decaying echoes side by side and four
 * all-passes in a row then blur them. The delay lines keep their state from sample to sample, so
 * samples must go through in order.
 */
#include "reverb.h"

#include <array>

namespace sfx {
namespace {

// A delay line that feeds back on itself; its length must be above zero.
class Comb {
 public:
  explicit Comb(size_t length) : buffer_(length, 0.0f) {}
  float process(float x, float feedback, float damp) {
    const float y = buffer_[index_];
    // A one-pole low-pass inside the feedback path, so each round trip loses more treble. A damp
    // of 0 leaves the echo unfiltered.
    filtered_ = y * (1 - damp) + filtered_ * damp;
    buffer_[index_] = x + filtered_ * feedback;
    index_ = (index_ + 1) % buffer_.size();
    return y;
  }

 private:
  std::vector<float> buffer_;
  size_t index_ = 0;
  float filtered_ = 0;
};

class Allpass {
 public:
  explicit Allpass(size_t length) : buffer_(length, 0.0f) {}
  float process(float x) {
    const float delayed = buffer_[index_];
    buffer_[index_] = x + delayed * 0.5f;
    index_ = (index_ + 1) % buffer_.size();
    // Uses the value read before the slot was overwritten, which is one full buffer length old.
    return delayed - x;
  }

 private:
  std::vector<float> buffer_;
  size_t index_ = 0;
};

// One side's hall; the delays (in samples at 44.1 kHz) are mutually prime-ish so that echoes do not pile up.
class Hall {
 public:
  // Lengthens each delay by the same amount, so that the two sides ring differently.
  explicit Hall(size_t spread) {
    for (size_t d : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}) combs_.emplace_back(d + spread);
    for (size_t d : {556, 441, 341, 225}) allpasses_.emplace_back(d + spread);
  }
  float process(float x, const ReverbSettings& s) {
    float sum = 0;
    // Scaled down because eight combs are summed.
    for (Comb& c : combs_) sum += c.process(x * 0.045f, s.room, s.damp);
    for (Allpass& a : allpasses_) sum = a.process(sum);
    return sum;
  }

 private:
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
};

}  // namespace

void addReverb(Sound& sound, const ReverbSettings& settings, bool loop) {
  Hall left(0), right(23);
  const size_t n = sound.left.size();
  Signal wetLeft(n), wetRight(n);
  // A loop runs through twice: the first pass fills the hall with the loop's own end.
  for (int pass = loop ? 0 : 1; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      // The wet signal goes to its own buffers, so the second pass still reads the dry sound.
      const float mono = 0.5f * (sound.left[i] + sound.right[i]);
      wetLeft[i] = left.process(mono, settings);
      wetRight[i] = right.process(mono, settings);
    }
  for (size_t i = 0; i < n; ++i) {
    sound.left[i] += settings.wet * wetLeft[i];
    sound.right[i] += settings.wet * wetRight[i];
  }
}

void addReverb(Signal& mono, const ReverbSettings& settings) {
  Sound stereo{mono, mono};
  addReverb(stereo, settings, false);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo.left[i] + stereo.right[i]);
}

}  // namespace sfx
