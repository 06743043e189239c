#pragma once
// Building blocks of the synthesizer: time, noise, envelopes, filters and mixing of mono signals.
#include <cmath>
#include <cstdint>
#include <vector>

#include "sound.h"

namespace sfx {

using Signal = std::vector<float>;

inline constexpr double kTau = 6.28318530717958647692;

inline size_t samplesFor(double seconds) { return static_cast<size_t>(std::lround(seconds * kSampleRate)); }
inline double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Renders `fn(t)` for t in seconds over `seconds`.
template <class F>
Signal synth(double seconds, F&& fn) {
  Signal out(samplesFor(seconds));
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(fn(static_cast<double>(i) / kSampleRate));
  return out;
}

// White noise in -1..1; the same sequence for the same seed, so that every build writes the same files.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float next();
  // Uniform in [lo, hi].
  double range(double lo, double hi) { return lo + (hi - lo) * (0.5 * (next() + 1.0)); }

 private:
  uint32_t state_;
};

// An oscillator whose frequency may change every sample (glides, vibrato, FM).
class Phase {
 public:
  // Advances by one sample at `hz` and returns the phase in radians before the step.
  double step(double hz) {
    const double p = phase_;
    phase_ += kTau * hz / kSampleRate;
    while (phase_ >= kTau) phase_ -= kTau;
    return p;
  }

 private:
  double phase_ = 0;
};

// Rises linearly over `attack` seconds, then falls exponentially with time constant `decay`.
double percussive(double t, double attack, double decay);

// Attack, decay to `sustain`, hold until `length`, then release; all in seconds.
struct Adsr {
  double attack = 0.01, decay = 0.1, sustain = 0.8, release = 0.2;
  double at(double t, double length) const;
};

// Second-order filter (the audio cookbook's), settable per sample for sweeps.
class Biquad {
 public:
  enum class Kind { Lowpass, Highpass, Bandpass };
  Biquad(Kind kind, double hz, double q = 0.7071) : kind_(kind) { set(hz, q); }
  void set(double hz, double q = 0.7071);
  float process(float x);

 private:
  Kind kind_;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

Signal filtered(Signal s, Biquad::Kind kind, double hz, double q = 0.7071);

// Adds `src` times `gain` into `dst` starting `at` seconds in; `dst` grows to fit.
void addAt(Signal& dst, double at, const Signal& src, float gain = 1);
// Adds a mono signal into a stereo sound with an equal-power pan (-1 left .. 1 right).
void addAt(Sound& dst, double at, const Signal& src, float gain, float pan);

// Scales so that the largest magnitude is `peak`.
void normalize(Signal& s, float peak);
void normalize(Sound& s, float peak);
// Gentle saturation that keeps loud peaks from turning harsh.
void softClip(Signal& s, float drive);
// Short fades at both ends so that a clip never starts or stops with a click.
void fadeEdges(Signal& s, double inSeconds, double outSeconds);

}  // namespace sfx
