#pragma once
// A synthesized clip: 44.1 kHz samples in -1..1, mono (left only) or stereo.
#include <vector>

namespace sfx {

inline constexpr int kSampleRate = 44100;

struct Sound {
  std::vector<float> left;
  std::vector<float> right;  // empty for a mono clip

  bool stereo() const { return !right.empty(); }
};

}  // namespace sfx
