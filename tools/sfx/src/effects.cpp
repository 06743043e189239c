#include "effects.h"

#include <algorithm>

#include "dsp.h"
#include "instruments.h"
#include "reverb.h"

namespace sfx {
namespace {

// Every effect ends the same way: no clicks at the edges, one loudness scale.
Sound finish(Signal s, float peak, double fadeOut = 0.01) {
  fadeEdges(s, 0.001, fadeOut);
  normalize(s, peak);
  return Sound{std::move(s), {}};
}

void scaleBy(Signal& s, float by) {
  for (float& v : s) v *= by;
}

}  // namespace

Sound uiClick() {
  Phase a, b;
  Signal s = synth(0.06, [&](double t) {
    const double env = percussive(t, 0.001, 0.011);
    return env * (std::sin(a.step(1750)) + 0.35 * std::sin(b.step(2630)));
  });
  addAt(s, 0, noiseBurst(0.01, 4000, 1.2, 0.002, 3), 0.2f);
  return finish(std::move(s), 0.45f);
}

Sound menuTap() {
  // A soft wooden knock with a small chime on top: a 3D button being pressed.
  Signal s = glideTone(0.16, 560, 470, 0.01, 0.035);
  addAt(s, 0, glideTone(0.1, 1130, 1050, 0.01, 0.015), 0.35f);
  Signal chime = bell(1046.5, 0.05, 1.0f, 2.0);
  chime.resize(samplesFor(0.22));
  addAt(s, 0.025, chime, 0.25f);
  return finish(std::move(s), 0.6f, 0.03);
}

Sound troopPlace() {
  // A boot-stamp thud in the dust, then two bright notes: "ready".
  Signal s = glideTone(0.45, 150, 55, 0.05, 0.12);
  addAt(s, 0, filtered(noiseBurst(0.25, 500, 0.6, 0.05, 9), Biquad::Kind::Lowpass, 1200), 0.5f);
  Signal first = bell(783.99, 0.08, 1.0f, 2.0), second = bell(1174.66, 0.12, 1.0f, 2.0);
  first.resize(samplesFor(0.35));
  second.resize(samplesFor(0.4));
  addAt(s, 0.06, first, 0.22f);
  addAt(s, 0.14, second, 0.2f);
  return finish(std::move(s), 0.75f, 0.05);
}

Sound swordHit() {
  // Steel on steel: inharmonic partials that ring briefly, struck by a short bright noise.
  const double base = 620;
  const double ratios[] = {1.0, 2.32, 3.87, 5.13, 6.9};
  const double amps[] = {1.0, 0.6, 0.42, 0.28, 0.18};
  const double decays[] = {0.16, 0.11, 0.08, 0.06, 0.045};
  Phase phases[5];
  Signal s = synth(0.45, [&](double t) {
    double v = 0;
    for (int i = 0; i < 5; ++i)
      v += amps[i] * percussive(t, 0.0008, decays[i]) * std::sin(phases[i].step(base * ratios[i]));
    return v;
  });
  addAt(s, 0, noiseBurst(0.05, 3800, 1.0, 0.008, 21), 0.8f);
  s = filtered(std::move(s), Biquad::Kind::Lowpass, 6500);  // keeps the ring from hissing
  return finish(std::move(s), 0.7f, 0.04);
}

Sound arrowShot() {
  // The bowstring's twang, then the arrow's whoosh rising past.
  Signal s = filtered(pluck(98, 0.12, 1.0f, 31), Biquad::Kind::Lowpass, 1400);
  Noise noise(37);
  Biquad band(Biquad::Kind::Bandpass, 800, 1.4);
  const double length = 0.42;
  Signal whoosh = synth(length, [&](double t) {
    band.set(800 + 2200 * (t / length), 1.4);
    const double env = std::sin(std::min(1.0, t / length) * kTau / 2);
    return env * env * band.process(noise.next()) * 2.5;
  });
  addAt(s, 0.02, whoosh, 0.55f);
  s.resize(samplesFor(0.45));
  return finish(std::move(s), 0.6f, 0.05);
}

Sound arrowHit() {
  // A dull thunk into wood or leather with a short woody click.
  Signal s = glideTone(0.22, 190, 90, 0.03, 0.045);
  addAt(s, 0, filtered(noiseBurst(0.08, 900, 0.8, 0.02, 41), Biquad::Kind::Lowpass, 1500), 0.5f);
  addAt(s, 0, glideTone(0.03, 950, 900, 0.01, 0.006), 0.3f);
  return finish(std::move(s), 0.7f, 0.03);
}

Sound unitDeath() {
  // A falling "ugh": a voiced tone sliding down through two vowel formants, then the fall.
  Phase phase;
  const double length = 0.55;
  Signal voice = synth(length, [&](double t) {
    const double f = 210 * std::pow(0.5, t / length);
    const double p = phase.step(f);
    double v = 0;
    for (int n = 1; n <= 10; ++n) v += std::sin(n * p) / n;
    return v * percussive(t, 0.02, 0.22);
  });
  Signal s = filtered(voice, Biquad::Kind::Bandpass, 650, 2.0);
  addAt(s, 0, filtered(voice, Biquad::Kind::Bandpass, 1080, 3.0), 0.6f);
  scaleBy(s, 2.0f);
  addAt(s, 0.33, glideTone(0.4, 110, 48, 0.05, 0.1), 0.8f);
  addAt(s, 0.33, filtered(noiseBurst(0.3, 400, 0.5, 0.06, 43), Biquad::Kind::Lowpass, 900), 0.4f);
  return finish(std::move(s), 0.7f, 0.05);
}

Sound skeletonSummon() {
  // An eerie diminished chord gliding up an octave with a tremolo, a bell at its start and bones
  // rattling as it grows.
  const double length = 1.6;
  const double roots[] = {220.0, 261.63, 311.13, 369.99};
  Phase phases[4], tremolo;
  Signal s = synth(length, [&](double t) {
    const double rise = std::pow(2.0, t / length);
    const double env = std::min(1.0, t / 0.3) * std::max(0.0, 1 - std::pow(t / length, 3));
    const double trem = 0.75 + 0.25 * std::sin(tremolo.step(7));
    double v = 0;
    for (int i = 0; i < 4; ++i) v += std::sin(phases[i].step(roots[i] * rise * (1 + 0.002 * i)));
    return 0.25 * v * env * trem;
  });
  addAt(s, 0, bell(440, 0.2, 1.0f, 1.41), 0.4f);
  Noise timing(47);
  for (int i = 0; i < 38; ++i) {
    const double at = 0.25 + 1.1 * std::sqrt(timing.range(0, 1));  // thicker towards the end
    addAt(s, at, noiseBurst(0.02, timing.range(1600, 3200), 4.0, 0.003, 100 + static_cast<uint32_t>(i)),
          static_cast<float>(timing.range(0.25, 0.5)));
  }
  s.resize(samplesFor(length + 0.8));
  addReverb(s, {0.84f, 0.35f, 0.35f});
  return finish(std::move(s), 0.7f, 0.3);
}

Sound bombExplosion() {
  // A deep boom: a sub-bass drop under noise whose brightness falls away, then crackle.
  const double length = 2.4;
  Signal s = glideTone(length, 75, 26, 0.25, 0.55);
  Noise noise(53);
  Biquad low(Biquad::Kind::Lowpass, 4000);
  Signal blast = synth(length, [&](double t) {
    low.set(180 + 3800 * std::exp(-t / 0.18), 0.8);
    return percussive(t, 0.004, 0.45) * low.process(noise.next());
  });
  addAt(s, 0, blast, 1.1f);
  Noise crackle(59);
  for (int i = 0; i < 24; ++i) {
    const double at = 0.15 + crackle.range(0, 1.1);
    addAt(s, at, noiseBurst(0.03, crackle.range(900, 2600), 2.0, 0.005, 200 + static_cast<uint32_t>(i)),
          static_cast<float>(0.12 * std::exp(-at)));
  }
  softClip(s, 1.6f);
  addReverb(s, {0.8f, 0.5f, 0.2f});
  return finish(std::move(s), 0.9f, 0.4);
}

Sound castleCrash() {
  // A wall giving way: a sharp crack, a long rumble and stones falling for a while.
  const double length = 2.8;
  Noise noise(61);
  Biquad rumbleLow(Biquad::Kind::Lowpass, 260);
  Signal s = synth(length, [&](double t) {
    const double env = std::min(1.0, t / 0.08) * std::exp(-t / 0.9);
    return env * rumbleLow.process(noise.next()) * 2.5;
  });
  addAt(s, 0, filtered(noiseBurst(0.3, 1500, 0.5, 0.06, 67), Biquad::Kind::Lowpass, 5000), 0.9f);
  addAt(s, 0, glideTone(1.0, 80, 35, 0.2, 0.35), 0.8f);
  Noise stones(71);
  for (int i = 0; i < 45; ++i) {
    const double at = 0.05 + 2.0 * std::pow(stones.range(0, 1), 1.8);  // most stones fall early
    const float gain = static_cast<float>(0.5 * std::exp(-at / 1.2) * stones.range(0.4, 1.0));
    addAt(s, at, glideTone(0.12, stones.range(150, 320), stones.range(70, 120), 0.02, 0.04), gain);
    addAt(s, at, noiseBurst(0.05, stones.range(900, 2800), 1.5, 0.01, 300 + static_cast<uint32_t>(i)), gain * 0.6f);
  }
  s.resize(samplesFor(length));
  return finish(std::move(s), 0.85f, 0.5);
}

Sound goldCoin() {
  // Two bright bell notes, a fourth apart.
  Signal s = bell(987.77, 0.06, 1.0f, 2.76);
  addAt(s, 0.08, bell(1318.51, 0.2, 1.0f, 2.76), 0.9f);
  s.resize(samplesFor(0.75));
  s = filtered(std::move(s), Biquad::Kind::Lowpass, 6000);  // a glint, not a sizzle
  return finish(std::move(s), 0.6f, 0.2);
}

Sound warningBuzz() {
  // Two low buzzes, the second a step lower: firm, but rounded off so that it does not grate.
  auto buzz = [](double hz) {
    Phase phase;
    const Adsr env{0.012, 0.05, 0.85, 0.04};
    Signal b = synth(0.26, [&](double t) {
      const double p = phase.step(hz);
      double v = 0;
      for (int n = 1; n <= 9; n += 2) v += std::sin(n * p) / n;
      return env.at(t, 0.2) * v;
    });
    return filtered(std::move(b), Biquad::Kind::Lowpass, 1400);
  };
  Signal s = buzz(220);
  addAt(s, 0.3, buzz(196), 1.0f);
  return finish(std::move(s), 0.45f);
}

Sound marchSteps() {
  // Four soft footfalls with a faint clink of armour, in a loop of two seconds.
  Signal s(samplesFor(2.0), 0.0f);
  for (int step = 0; step < 4; ++step) {
    const double at = 0.5 * step;
    const double lift = step % 2 ? 1.08 : 1.0;  // left and right feet differ a little
    Signal fall = glideTone(0.2, 110 * lift, 60 * lift, 0.03, 0.045);
    addAt(fall, 0,
          filtered(noiseBurst(0.12, 500, 0.7, 0.025, 80 + static_cast<uint32_t>(step)), Biquad::Kind::Lowpass, 900),
          0.5f);
    Signal clink = bell(2200 * lift, 0.01, 1.0f, 1.73);
    clink.resize(samplesFor(0.25));
    addAt(fall, 0.03, clink, 0.06f);
    fall.resize(std::min(fall.size(), samplesFor(0.45)));
    addAt(s, at, fall, 1.0f);
  }
  s.resize(samplesFor(2.0));
  normalize(s, 0.5f);  // a loop: no fades, the steps have died away before the seam
  return Sound{std::move(s), {}};
}

Sound victoryFanfare() {
  // Three pick-up notes, a rising arpeggio and a held major chord over timpani.
  struct Note {
    double at, length;
    int midi;
    float velocity;
  };
  const Note lead[] = {{0.0, 0.12, 67, 0.8f},  {0.15, 0.12, 67, 0.8f}, {0.3, 0.12, 67, 0.8f}, {0.45, 0.45, 72, 1.0f},
                       {0.95, 0.22, 76, 0.9f}, {1.2, 0.22, 79, 0.9f},  {1.45, 1.4, 84, 1.0f}};
  Signal s;
  for (const Note& n : lead) addAt(s, n.at, brass(midiToHz(n.midi), n.length, n.velocity), 0.6f);
  for (int midi : {60, 64, 67}) addAt(s, 1.45, brass(midiToHz(midi), 1.4, 0.7f), 0.3f);
  addAt(s, 0.45, tom(65.41, 1.0f), 0.6f);
  addAt(s, 1.45, tom(65.41, 1.0f), 0.7f);
  addAt(s, 1.45, tom(98.0, 1.0f), 0.4f);
  for (int i = 0; i < 6; ++i) addAt(s, 1.2 + 0.04 * i, snare(0.3f + 0.08f * i, 90 + static_cast<uint32_t>(i)), 0.25f);
  addAt(s, 1.45, hat(0.8f, true, 95), 0.5f);
  s.resize(samplesFor(3.6));
  addReverb(s, {0.84f, 0.3f, 0.3f});
  return finish(std::move(s), 0.85f, 0.4);
}

Sound defeatTune() {
  // A slow falling minor line over a fading chord: the battle is lost.
  struct Note {
    double at, length;
    int midi;
  };
  const Note line[] = {{0.0, 0.5, 67}, {0.55, 0.5, 63}, {1.1, 0.5, 62}, {1.65, 1.3, 60}};
  Signal s;
  for (const Note& n : line) addAt(s, n.at, flute(midiToHz(n.midi), n.length, 1.0f), 0.5f);
  for (int midi : {48, 55, 60, 63}) addAt(s, 1.65, pad(midiToHz(midi), 1.0, 1.0f), 0.35f);
  addAt(s, 1.65, tom(55.0, 0.8f), 0.4f);
  s.resize(samplesFor(3.8));
  addReverb(s, {0.84f, 0.35f, 0.3f});
  return finish(std::move(s), 0.7f, 0.5);
}

}  // namespace sfx
