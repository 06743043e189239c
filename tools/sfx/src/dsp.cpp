/*
 * Implements the sample-level arithmetic that recipes are built from: noise, envelope curves, a
 * recursive filter, mixing and final level shaping. Envelopes are pure functions of time, while
 * noise and filters carry state from one sample to the next and so must be run in sample order.
 * Mixing can push samples beyond 1, since nothing here clamps them; normalizing afterwards brings
 * the peak back.
 */
#include "dsp.h"

#include <algorithm>

namespace sfx {

float Noise::next() {
  // xorshift32
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The constructor replaces a zero seed by 1, and these shifts never turn a non-zero state into
  // zero, where the sequence would stick. Dividing by 2^31 maps the state to 0..2, and the
  // subtraction centres it.
  return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

double percussive(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

double Adsr::at(double t, double length) const {
  auto held = [this](double u) {
    if (u < attack) return u / attack;
    if (u < attack + decay) return 1.0 - (1.0 - sustain) * (u - attack) / decay;
    return sustain;
  };
  if (t < 0) return 0;
  if (t < length) return held(t);
  // The release starts from the level actually reached, so a short note does not jump. With an
  // attack of 0.1 and a length of 0.05 it falls from 0.5, not from the sustain level.
  const double fromLevel = held(length);
  return t < length + release ? fromLevel * (1.0 - (t - length) / release) : 0.0;
}

void Biquad::set(double hz, double q) {
  // Holding the frequency below half the sample rate keeps sin(w) positive, and with a positive q
  // the filter stays stable. The past samples are untouched, so a sweep can call this between
  // samples.
  const double w = kTau * std::clamp(hz, 10.0, kSampleRate * 0.45) / kSampleRate;
  const double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  switch (kind_) {
    case Kind::Lowpass:
      b0_ = (1 - cw) / 2 / a0;
      b1_ = (1 - cw) / a0;
      b2_ = b0_;
      break;
    case Kind::Highpass:
      b0_ = (1 + cw) / 2 / a0;
      b1_ = -(1 + cw) / a0;
      b2_ = b0_;
      break;
    case Kind::Bandpass:
      b0_ = alpha / a0;
      b1_ = 0;
      b2_ = -alpha / a0;
      break;
  }
  a1_ = -2 * cw / a0;
  a2_ = (1 - alpha) / a0;
}

float Biquad::process(float x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return static_cast<float>(y);
}

Signal filtered(Signal s, Biquad::Kind kind, double hz, double q) {
  Biquad f(kind, hz, q);
  for (float& v : s) v = f.process(v);
  return s;
}

void addAt(Signal& dst, double at, const Signal& src, float gain) {
  const size_t start = samplesFor(std::max(0.0, at));
  if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[start + i] += src[i] * gain;
}

void addAt(Sound& dst, double at, const Signal& src, float gain, float pan) {
  // Pan 0 gives an eighth of a turn, so both sides get about 0.707 and their squares add up to 1.
  const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kTau / 8;  // 0 .. quarter turn
  addAt(dst.left, at, src, gain * static_cast<float>(std::cos(angle)));
  addAt(dst.right, at, src, gain * static_cast<float>(std::sin(angle)));
}

namespace {
float peakOf(const Signal& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  return peak;
}
void scale(Signal& s, float by) {
  for (float& v : s) v *= by;
}
}  // namespace

void normalize(Signal& s, float peak) {
  const float p = peakOf(s);
  if (p > 0) scale(s, peak / p);
}

void normalize(Sound& s, float peak) {
  // One factor from the louder side scales both, which preserves the stereo balance. Silence is
  // left alone, avoiding a division by zero.
  const float p = std::max(peakOf(s.left), peakOf(s.right));
  if (p <= 0) return;
  scale(s.left, peak / p);
  scale(s.right, peak / p);
}

void softClip(Signal& s, float drive) {
  // Dividing by this maps an input of 1 back to 1 whatever the drive, which must not be zero.
  const float norm = std::tanh(drive);
  for (float& v : s) v = std::tanh(v * drive) / norm;
}

void fadeEdges(Signal& s, double inSeconds, double outSeconds) {
  const size_t in = std::min(s.size(), samplesFor(inSeconds));
  const size_t out = std::min(s.size(), samplesFor(outSeconds));
  // A ramp of 4 samples multiplies by 0, 0.25, 0.5 and 0.75. In a clip shorter than both fades
  // together the ramps overlap and multiply.
  for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

}  // namespace sfx
