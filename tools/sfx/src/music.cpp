/*
 * Composes the two loops in code: each theme walks its bars, turns that bar's chord into notes and
 * places rendered voices on a Score, then lays a written-out tune over the accompaniment. Score
 * converts bar and beat to seconds and mixes everything into one stereo buffer. Its finish step
 * comes last, because it folds the ringing tails into the start, adds the hall and sets the level.
 * Noise seeds are fixed numbers or counted up from one, so they are the same on each run.
 */
#include "music.h"

#include <algorithm>
#include <array>
#include <vector>

#include "dsp.h"
#include "instruments.h"
#include "reverb.h"

namespace sfx {
namespace {

// A major or minor triad without a register; voicing() chooses the actual octaves.
struct Chord {
  int root;  // pitch class, 0 = C
  bool minor;
};

// The chord's tones upwards from `lowest`: `count` notes through as many octaves as it takes.
std::vector<int> voicing(Chord c, int lowest, int count) {
  // Semitones above the root: 3 makes the chord minor, 4 major. The fifth is 7 in both.
  const int third = c.minor ? 3 : 4;
  std::vector<int> out;
  // Walks up one semitone at a time and keeps the chord tones, so the lowest note may be any of
  // the three. D minor from 52 with a count of 4 gives 53, 57, 62, 65.
  for (int midi = lowest; static_cast<int>(out.size()) < count; ++midi) {
    // The second modulo keeps the result in 0..11 even when midi is below the root, where C++'s %
    // would give a negative number.
    const int pc = ((midi - c.root) % 12 + 12) % 12;
    if (pc == 0 || pc == third || pc == 7) out.push_back(midi);
  }
  return out;
}

int rootAbove(Chord c, int lowest) { return voicing({c.root, c.minor}, lowest, 1).front(); }

// A melody note: where it starts in its bar and how long it lasts, in beats.
struct Note {
  // Counted from 0 over the whole loop, as is the beat within its bar.
  int bar;
  double beat, beats;
  int midi;
};

// Notes placed on a bar-and-beat grid into a stereo loop of whole 4/4 bars.
class Score {
 public:
  // A beat lasts 60 / bpm seconds and a bar has four: 24 bars at 120 a minute make 96 beats of 0.5
  // s, a loop of 48 s.
  Score(double bpm, int bars) : beat_(60.0 / bpm), bars_(bars) {
    const size_t n = samplesFor(bars * 4 * beat_);
    mix_.left.assign(n, 0.0f);
    mix_.right.assign(n, 0.0f);
    // Kept apart from the buffer's size, because finish() has to know where the loop ends even
    // when voices have made the sides longer.
    loopSamples_ = n;
  }
  double beat() const { return beat_; }
  int bars() const { return bars_; }
  // Start time in seconds: at 120 beats a minute, bar 3 beat 2 is (12 + 2) * 0.5 = 7 s.
  double at(int bar, double beat) const { return (bar * 4 + beat) * beat_; }
  void add(const Signal& s, int bar, double beat, float gain, float pan) { addAt(mix_, at(bar, beat), s, gain, pan); }

  // Folds whatever rings past the end back onto the start, adds the hall and trims to the loop.
  // A `drive` above 0 saturates the peaks (the drums) gently, so that the whole sits louder.
  Sound finish(const ReverbSettings& hall, float peak, float drive = 0) {
    for (std::vector<float>* side : {&mix_.left, &mix_.right}) {
      // The modulo also wraps tails longer than a whole loop: with 100 loop samples, samples 105
      // and 205 both land on 5. The resize must follow, since it discards what was just folded in.
      for (size_t i = loopSamples_; i < side->size(); ++i) (*side)[i % loopSamples_] += (*side)[i];
      side->resize(loopSamples_);
    }
    // Runs on the trimmed buffer, because the looping hall takes the buffer's end to be directly
    // followed by its start.
    addReverb(mix_, hall, true);
    if (drive > 0) {
      // Brings the mix to a known level first, so that the same drive bites equally hard however
      // many voices were added.
      normalize(mix_, 1);
      softClip(mix_.left, drive);
      softClip(mix_.right, drive);
    }
    // Comes last because both the hall and the clipping change the level.
    normalize(mix_, peak);
    // Returns a copy, but mix_ itself has been changed: a second call would add the hall again.
    return mix_;
  }

 private:
  double beat_;
  int bars_;
  size_t loopSamples_;
  Sound mix_;
};

// Pitch classes in semitones above C, for the chord tables below.
constexpr int C = 0, D = 2, E = 4, G = 7, A = 9, Bb = 10, B = 11;

}  // namespace

Sound menuTheme() {
  Score score(72, 16);
  // One chord per bar, indexed by the bar number, so the table's length must match the score's bar
  // count.
  const std::array<Chord, 16> chords{{{D, false},
                                      {A, false},
                                      {B, true},
                                      {G, false},
                                      {D, false},
                                      {G, false},
                                      {E, true},
                                      {A, false},
                                      {G, false},
                                      {D, false},
                                      {E, true},
                                      {B, true},
                                      {G, false},
                                      {D, false},
                                      {A, false},
                                      {A, false}}};
  const double beat = score.beat();
  for (int bar = 0; bar < score.bars(); ++bar) {
    const Chord c = chords[static_cast<size_t>(bar)];
    // Three held notes from 50 upwards, spread left, centre and right: D major gives 50, 54, 57.
    const std::vector<int> held = voicing(c, 50, 3);
    for (size_t i = 0; i < held.size(); ++i)
      score.add(pad(midiToHz(held[i]), 4 * beat, 0.8f), bar, 0, 0.45f, -0.3f + 0.3f * static_cast<float>(i));
    const int root = rootAbove(c, 38);
    // Two notes a bar, each held for 1.8 of its 2 beats so that the next one is heard as a new
    // stroke.
    for (double b : {0.0, 2.0}) score.add(bass(midiToHz(root), 1.8 * beat, 0.8f), bar, b, 0.45f, 0);
    // The harp climbs and falls through two octaves of the chord in eighths.
    const std::vector<int> harp = voicing(c, 62, 6);
    // Indices into the six harp notes. In D major these are 62, 66, 69, 74, 78, 81, and the bar
    // plays 62 66 69 74 78 74 69 66.
    const int pattern[] = {0, 1, 2, 3, 4, 3, 2, 1};
    // Each pluck gets its own seed, 500 + bar * 8 + e, and the eighths alternate between left and
    // right.
    for (int e = 0; e < 8; ++e)
      score.add(
          pluck(midiToHz(harp[static_cast<size_t>(pattern[e])]), beat, 0.8f, 500 + static_cast<uint32_t>(bar * 8 + e)),
          bar, 0.5 * e, 0.3f, e % 2 ? 0.35f : -0.35f);
  }
  // Each entry is bar, beat, length in beats and MIDI note. Bar 8 has no entry, so the flute rests
  // there.
  const Note melody[] = {{0, 0, 2, 78},   {0, 2, 1, 76},     {0, 3, 1, 74},  {1, 0, 2, 73},  {1, 2, 2, 76},
                         {2, 0, 1.5, 74}, {2, 1.5, 0.5, 73}, {2, 2, 2, 71},  {3, 0, 1, 67},  {3, 1, 1, 71},
                         {3, 2, 2, 74},   {4, 0, 2, 78},     {4, 2, 1, 81},  {4, 3, 1, 78},  {5, 0, 2, 79},
                         {5, 2, 1, 78},   {5, 3, 1, 76},     {6, 0, 2, 76},  {6, 2, 2, 71},  {7, 0, 4, 73},
                         {9, 2, 1, 69},   {9, 3, 1, 74},     {10, 0, 2, 76}, {10, 2, 1, 74}, {10, 3, 1, 76},
                         {11, 0, 3, 78},  {11, 3, 1, 74},    {12, 0, 2, 79}, {12, 2, 2, 76}, {13, 0, 2, 78},
                         {13, 2, 2, 74},  {14, 0, 2, 76},    {14, 2, 1, 73}, {14, 3, 1, 71}, {15, 0, 4, 69}};
  // Held for 92% of the written length, which separates repeated and neighbouring notes.
  for (const Note& n : melody)
    score.add(flute(midiToHz(n.midi), n.beats * beat * 0.92, 0.8f), n.bar, n.beat, 0.4f, 0.1f);
  return score.finish({0.86f, 0.35f, 0.35f}, 0.7f);
}

Sound battleTheme() {
  Score score(120, 24);
  // One chord for each of the 24 bars; the lead at the end is written against these.
  const std::array<Chord, 24> chords{{{D, true},   {D, true},  {Bb, false}, {C, false}, {D, true},   {D, true},
                                      {Bb, false}, {A, false}, {G, true},   {G, true},  {D, true},   {D, true},
                                      {Bb, false}, {C, false}, {A, false},  {A, false}, {D, true},   {C, false},
                                      {Bb, false}, {A, false}, {D, true},   {C, false}, {Bb, false}, {A, false}}};
  const double beat = score.beat();
  // Counted up for each voice that takes a seed, so no two hits share their noise. A new seeded
  // voice shifts the seeds of everything after it.
  uint32_t seed = 1000;
  for (int bar = 0; bar < score.bars(); ++bar) {
    const Chord c = chords[static_cast<size_t>(bar)];
    // Three sections of eight bars: verse (0 to 7), theme (8 to 15) and a last part where both
    // flags are false.
    const bool verse = bar < 8, theme = bar >= 8 && bar < 16;
    // Four notes panned evenly from -0.45 to 0.45.
    const std::vector<int> strings = voicing(c, 52, 4);
    for (size_t i = 0; i < strings.size(); ++i)
      score.add(pad(midiToHz(strings[i]), 4 * beat, 0.8f), bar, 0, 0.3f, -0.45f + 0.3f * static_cast<float>(i));
    // Driving eighths in the bass, with octave leaps.
    const int root = rootAbove(c, 38);
    // Semitones above the bar's bass note, one per eighth. From 38 the line is 38 38 50 38 38 38
    // 50 45, ending on the fifth above.
    const int bassLine[] = {0, 0, 12, 0, 0, 0, 12, 7};
    for (int e = 0; e < 8; ++e)
      score.add(bass(midiToHz(root + bassLine[e]), 0.42 * beat, 0.9f), bar, 0.5 * e, 0.42f, 0);
    // The stabs play in bars 0 to 7 and 16 to 23.
    if (!theme) {
      // Horn stabs on the one and the and-of-two.
      for (double b : {0.0, 1.5})
        for (int midi : voicing(c, 57, 3)) score.add(brass(midiToHz(midi), 0.4 * beat, 0.8f), bar, b, 0.16f, 0.2f);
    }
    if (verse) {
      const std::vector<int> tones = voicing(c, 62, 3);
      const int pattern[] = {0, 2, 1, 2, 0, 2, 1, 2};
      for (int e = 0; e < 8; ++e)
        score.add(pluck(midiToHz(tones[static_cast<size_t>(pattern[e])]), 0.5 * beat, 0.8f, seed++), bar, 0.5 * e,
                  0.22f, -0.3f);
    }
    // Drums: kick and snare on the beat, hats on the eighths, the war drum on every bar from the theme on.
    for (double b : {0.0, 2.0}) score.add(kick(1.0f), bar, b, 0.8f, 0);
    // After the verse an extra, softer kick falls half a beat after the third beat.
    if (!verse) score.add(kick(0.8f), bar, 2.5, 0.7f, 0);
    for (double b : {1.0, 3.0}) score.add(snare(0.9f, seed++), bar, b, 0.45f, 0.05f);
    // Even eighths fall on the beat and are struck harder than those between.
    for (int e = 0; e < 8; ++e) score.add(hat(e % 2 ? 0.45f : 0.7f, false, seed++), bar, 0.5 * e, 0.35f, 0.25f);
    // Every second bar adds an open hat on its last eighth, on top of the closed one.
    if (bar % 2 == 1) score.add(hat(0.5f, true, seed++), bar, 3.5, 0.3f, 0.25f);
    if (!verse) score.add(bigDrum(1.0f, seed++), bar, 0, 0.55f, -0.1f);
  }
  // A snare roll into the last theme bar and a tom run back into the top of the loop.
  for (int s = 0; s < 8; ++s) score.add(snare(0.4f + 0.07f * s, seed++), 15, 2 + 0.25 * s, 0.35f, 0.05f);
  // Falling pitches in Hz, one per sixteenth through the last two beats of bar 23, moving from
  // left towards right.
  const double toms[] = {196, 174.6, 146.8, 130.8, 110, 98, 87.3, 73.4};
  for (int s = 0; s < 8; ++s) score.add(tom(toms[s], 0.9f), 23, 2 + 0.25 * s, 0.45f, -0.4f + 0.1f * s);

  // Same layout as the menu melody, for bars 8 to 23. The last note, 61, lies a semitone below the
  // D that the loop's first chord is built on, so it leads back to the top.
  const Note lead[] = {
      {8, 0, 1.5, 67},  {8, 1.5, 0.5, 70},  {8, 2, 2, 74},  {9, 0, 1, 72},  {9, 1, 1, 70},  {9, 2, 2, 67},
      {10, 0, 1.5, 69}, {10, 1.5, 0.5, 72}, {10, 2, 2, 77}, {11, 0, 1, 76}, {11, 1, 1, 74}, {11, 2, 2, 69},
      {12, 0, 1.5, 70}, {12, 1.5, 0.5, 74}, {12, 2, 2, 77}, {13, 0, 1, 79}, {13, 1, 1, 77}, {13, 2, 2, 76},
      {14, 0, 2, 73},   {14, 2, 1, 76},     {14, 3, 1, 79}, {15, 0, 2, 76}, {15, 2, 2, 73}, {16, 0, 2, 62},
      {16, 2, 2, 65},   {17, 0, 2, 64},     {17, 2, 2, 67}, {18, 0, 2, 65}, {18, 2, 2, 70}, {19, 0, 4, 69},
      {20, 0, 1, 74},   {20, 1, 1, 72},     {20, 2, 2, 69}, {21, 0, 1, 72}, {21, 1, 1, 70}, {21, 2, 2, 67},
      {22, 0, 1, 70},   {22, 1, 1, 69},     {22, 2, 2, 65}, {23, 0, 2, 64}, {23, 2, 2, 61}};
  for (const Note& n : lead)
    score.add(brass(midiToHz(n.midi), n.beats * beat * 0.9, 0.9f), n.bar, n.beat, 0.38f, -0.05f);
  // Unlike the menu theme this one passes a drive, so its peaks are saturated before the final
  // level is set.
  return score.finish({0.8f, 0.4f, 0.22f}, 0.7f, 1.8f);
}

}  // namespace sfx
