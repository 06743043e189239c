/*
 * Renders single notes and drum hits as mono signals, mostly by giving synth a function that
 * multiplies an envelope by oscillators or filtered noise. Oscillators, noise and filters are
 * local to each call but advance once per sample, so they rely on synth visiting the samples in
 * order. Pitched notes come out longer than the requested seconds because their tail is added on
 * top. Drums layer glideTone with noise and apply velocity to the mix; equal arguments, seed
 * included, give equal output.
 */
#include "instruments.h"

#include <algorithm>

namespace sfx {

Signal pluck(double hz, double seconds, float velocity, uint32_t seed) {
  // Karplus-Strong: a noise burst circulating in a delay line one period long, softened each pass.
  Noise noise(seed);
  // The delay line's length sets the pitch, so rounding to whole samples detunes high notes the
  // most. At least two entries are needed for the averaging to have a distinct neighbour.
  const size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(kSampleRate / hz)));
  std::vector<float> line(period);
  float previous = 0;
  for (float& v : line) {
    previous = 0.5f * previous + 0.5f * noise.next();  // a darker excitation sounds less wiry
    v = previous;
  }
  const double tail = 0.5;
  Signal out(samplesFor(seconds + tail));
  // Counted in samples, to be compared with the index i.
  const double release = samplesFor(seconds);
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t k = i % period;
    const float next = line[(k + 1) % period];
    // Averaging neighbours dulls high harmonics faster than low ones, while the two weights sum to
    // 0.997, so even the lowest lose a little each pass. The line must be overwritten in place,
    // since the next pass reads it.
    line[k] = 0.4985f * (line[k] + next);
    const double damp = i < release ? 1.0 : std::exp(-(static_cast<double>(i) - release) / (0.08 * kSampleRate));
    out[i] = static_cast<float>(line[k] * velocity * damp);
  }
  // The averaging keeps the excitation's offset circulating: take it out.
  return filtered(std::move(out), Biquad::Kind::Highpass, 30);
}

// Frequency modulation: the index decays faster than the volume, so the strike is bright and the
// ring is purer. A ratio that is not a whole number gives inharmonic, metallic partials. After
// `seconds` a second decay multiplies the first, damping the ring.
Signal bell(double hz, double seconds, float velocity, double ratio) {
  Phase carrier, modulator;
  const double length = seconds + 1.2;
  return synth(length, [&](double t) {
    const double index = 2.5 * std::exp(-t / 0.25);
    const double m = std::sin(modulator.step(hz * ratio)) * index;
    const double env = percussive(t, 0.002, 0.45) * (t < seconds ? 1.0 : std::exp(-(t - seconds) / 0.3));
    return velocity * env * std::sin(carrier.step(hz) + m);
  });
}

Signal brass(double hz, double seconds, float velocity) {
  Phase carrier, modulator, wobble;
  const Adsr env{0.045, 0.12, 0.75, 0.12};
  // The added release lets the envelope reach zero by the end instead of being cut off.
  Signal s = synth(seconds + env.release, [&](double t) {
    const double level = env.at(t, seconds);
    // The brightness follows the loudness, as a horn's does.
    const double index = 0.6 + 2.2 * level;
    // The wobble oscillator is first stepped after 0.2 seconds, so vibrato starts at phase zero
    // and the pitch does not jump.
    const double vibrato = t > 0.2 ? 0.004 * std::sin(wobble.step(5.2)) : 0.0;
    const double f = hz * (1 + vibrato);
    // Carrier and modulator share one frequency, which keeps the overtones harmonic, also during
    // vibrato.
    return velocity * level * std::sin(carrier.step(f) + index * std::sin(modulator.step(f)));
  });
  return filtered(std::move(s), Biquad::Kind::Lowpass, std::min(4500.0, hz * 8));
}

Signal pad(double hz, double seconds, float velocity) {
  const Adsr env{0.7, 0.5, 0.8, 1.2};
  Phase phases[2];
  Signal s = synth(seconds + env.release, [&](double t) {
    double v = 0;
    // Two slightly detuned copies of six harmonics: a soft, moving string section. The harmonics
    // come from the fundamental by the recurrence sin((n+1)p) = 2 cos(p) sin(np) - sin((n-1)p).
    for (int copy = 0; copy < 2; ++copy) {
      // The copies lie 0.6% apart: for 500 Hz they run at 498.5 and 501.5 and beat three times a
      // second.
      const double p = phases[copy].step(hz * (copy == 0 ? 0.997 : 1.003));
      const double twoCos = 2 * std::cos(p);
      // These are sin(0) and sin(p), the two starting values the recurrence needs; the update
      // order below keeps them one harmonic apart.
      double previous = 0, current = std::sin(p);
      for (int n = 1; n <= 6; ++n) {
        v += current / (n * 1.5);
        const double next = twoCos * current - previous;
        previous = current;
        current = next;
      }
    }
    return velocity * env.at(t, seconds) * v * 0.3;
  });
  return filtered(std::move(s), Biquad::Kind::Lowpass, 1800);
}

Signal flute(double hz, double seconds, float velocity) {
  const Adsr env{0.08, 0.1, 0.85, 0.15};
  Phase phase, wobble;
  Noise breath(23);
  Biquad breathBand(Biquad::Kind::Bandpass, hz * 2, 2);
  return synth(seconds + env.release, [&](double t) {
    // Vibrato starts at 0.15 seconds and its depth grows linearly to full at 0.45.
    const double vibrato = t > 0.15 ? 0.005 * std::sin(wobble.step(5.0)) * std::min(1.0, (t - 0.15) / 0.3) : 0.0;
    const double p = phase.step(hz * (1 + vibrato));
    const double tone = std::sin(p) + 0.18 * std::sin(2 * p) + 0.06 * std::sin(3 * p);
    const double air = 0.12 * breathBand.process(breath.next());
    return velocity * env.at(t, seconds) * (tone + air) * 0.8;
  });
}

Signal bass(double hz, double seconds, float velocity) {
  Phase phase;
  return synth(seconds + 0.08, [&](double t) {
    const double p = phase.step(hz);
    const double tone = std::sin(p) + 0.35 * std::sin(2 * p) + 0.12 * std::sin(3 * p);
    // The linear release takes the same 0.08 seconds that were added to the length, so the note
    // ends at silence.
    const double env = percussive(t, 0.006, 0.5) * (t < seconds ? 1.0 : std::max(0.0, 1 - (t - seconds) / 0.08));
    return velocity * env * tone * 0.7;
  });
}

Signal glideTone(double seconds, double fromHz, double toHz, double glide, double decay) {
  Phase phase;
  return synth(seconds, [&](double t) {
    // The pitch closes in on toHz exponentially, with `glide` as time constant. Going from 120 to
    // 45 Hz with 0.04, it has reached about 72.6 Hz after 0.04 seconds.
    const double f = toHz + (fromHz - toHz) * std::exp(-t / glide);
    return percussive(t, 0.002, decay) * std::sin(phase.step(f));
  });
}

Signal noiseBurst(double seconds, double hz, double q, double decay, uint32_t seed) {
  Noise noise(seed);
  Biquad band(Biquad::Kind::Bandpass, hz, q);
  return synth(seconds, [&](double t) { return percussive(t, 0.001, decay) * band.process(noise.next()) * 2.0; });
}

Signal kick(float velocity) {
  Signal body = glideTone(0.5, 120, 45, 0.04, 0.16);
  addAt(body, 0, noiseBurst(0.01, 2500, 0.8, 0.003, 5), 0.25f);  // the beater's click
  for (float& v : body) v *= velocity;
  return body;
}

Signal snare(float velocity, uint32_t seed) {
  Signal s = glideTone(0.3, 240, 185, 0.02, 0.05);
  // Lowers only the drum's body before the noise is added; velocity, applied last, scales both and
  // so leaves their balance unchanged.
  for (float& v : s) v *= 0.6f;
  Noise noise(seed);
  Biquad high(Biquad::Kind::Highpass, 1800);
  Biquad low(Biquad::Kind::Lowpass, 7000);
  addAt(s, 0,
        synth(0.3, [&](double t) { return percussive(t, 0.001, 0.09) * low.process(high.process(noise.next())); }),
        0.9f);
  for (float& v : s) v *= velocity;
  return s;
}

Signal hat(float velocity, bool open, uint32_t seed) {
  Noise noise(seed);
  Biquad high(Biquad::Kind::Highpass, 7000);
  // The rendered length follows the decay: 0.6 seconds for 0.16 and 0.12 for 0.028, about four
  // time constants each, so little is left where the sound is cut.
  const double decay = open ? 0.16 : 0.028;
  return synth(open ? 0.6 : 0.12,
               [&](double t) { return velocity * 0.5 * percussive(t, 0.0005, decay) * high.process(noise.next()); });
}

Signal tom(double hz, float velocity) {
  // The hit starts sharp and drops to its note: a 98 Hz tom begins at 156.8 Hz.
  Signal s = glideTone(0.6, hz * 1.6, hz, 0.03, 0.22);
  for (float& v : s) v *= velocity;
  return s;
}

Signal bigDrum(float velocity, uint32_t seed) {
  Signal s = glideTone(1.2, 95, 52, 0.05, 0.4);
  // The seed varies only this noise layer; the tone beneath is the same in each hit.
  addAt(s, 0, filtered(noiseBurst(0.4, 300, 0.7, 0.08, seed), Biquad::Kind::Lowpass, 900), 0.5f);
  for (float& v : s) v *= velocity;
  return s;
}

}  // namespace sfx
