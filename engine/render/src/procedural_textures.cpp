/*
 * Paints small square RGBA pictures from formulas. generateTexture looks a name up in kGenerators
 * and calls that entry's colour and alpha functions once per texel with u and v between 0 and 1.
 * The natural patterns are built on hash, which valueNoise interpolates over a wrapping lattice
 * and fractalNoise sums over four scales. Nothing is kept between calls and all seeds are
 * constants, so a name gives the same picture each time.
 */
#include "procedural_textures.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/render/image.h"

namespace engine {
namespace {

constexpr int kSize = 128;
constexpr float kTau = 6.28318530718f;

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

float hash(int x, int y, int seed) {
  // The sums and products are unsigned because they overflow by design, which is well defined only
  // for unsigned types.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Keeps 24 bits, as many as a float holds exactly, so the result spans 0 to 1 with both ends
  // included.
  return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}

// Smooth value noise with `cells` lattice cells across the picture, wrapping at its edges.
float valueNoise(float u, float v, int cells, int seed) {
  const float x = u * cells, y = v * cells;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  // Smoothstep weights have zero slope at 0 and 1, so neighbouring cells join without a visible
  // crease.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  // Wraps lattice indices so that the right edge reuses the values of the left one: with 4 cells,
  // index 4 becomes 0. Adding cells before the second modulo keeps negative indices in range, so
  // -1 becomes 3.
  auto at = [&](int i, int j) { return hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Four octaves, roughly in [0, 1].
float fractalNoise(float u, float v, int cells, int seed) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int octave = 0; octave < 4; ++octave) {
    // Each octave doubles the lattice and halves the weight: 4 cells give 4, 8, 16 and 32 at 0.5,
    // 0.25, 0.125 and 0.0625. Whole doublings keep the wrap intact, and the changed seed stops the
    // octaves from repeating one pattern.
    sum += valueNoise(u, v, cells << octave, seed + octave) * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
  }
  // The weights add up to 0.9375, so dividing by their total restores the full range.
  return sum / total;
}

Rgb white(float, float) { return {1, 1, 1}; }

Rgb checker(float u, float v) {
  const bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 != 0;
  return odd ? Rgb{0.35f, 0.35f, 0.35f} : Rgb{0.9f, 0.9f, 0.9f};
}

Rgb noise(float u, float v) {
  const float n = fractalNoise(u, v, 4, 1);
  return {n, n, n};
}

Rgb grass(float u, float v) {
  const float patches = fractalNoise(u, v, 4, 11);
  // Scaling by kSize gives the texel's own indices, so neighbouring texels get unrelated
  // brightness.
  const float blades = hash(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 12);
  return scale(mix({0.22f, 0.45f, 0.16f}, {0.38f, 0.6f, 0.22f}, patches), 0.85f + 0.3f * blades);
}

Rgb sand(float u, float v) {
  const float dunes = fractalNoise(u, v, 3, 21);
  const float grain = hash(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 22);
  return scale(mix({0.78f, 0.68f, 0.48f}, {0.9f, 0.82f, 0.6f}, dunes), 0.92f + 0.16f * grain);
}

Rgb snow(float u, float v) {
  const float drift = fractalNoise(u, v, 4, 31);
  return mix({0.82f, 0.87f, 0.95f}, {0.98f, 0.98f, 1.0f}, drift);
}

// Courses of blocks, each row shifted by half a block, with darker mortar between them.
Rgb stone(float u, float v) {
  constexpr int rows = 4, columns = 2;
  const float y = v * rows;
  const int row = static_cast<int>(y);
  // In odd rows x runs from 0.5 to 2.5, so the block numbered 2 crosses the right edge. The modulo
  // in the tone below turns it into column 0, and both halves get the same shade.
  const float x = u * columns + (row % 2 ? 0.5f : 0.0f);
  const int column = static_cast<int>(std::floor(x));
  const float fx = x - std::floor(x), fy = y - row;
  const bool mortar = fx < 0.04f || fx > 0.96f || fy < 0.06f || fy > 0.94f;
  if (mortar) return {0.3f, 0.29f, 0.27f};
  const float tone = 0.5f + 0.2f * hash(((column % columns) + columns) % columns, row, 41);
  const float rough = fractalNoise(u, v, 8, 42);
  return scale({tone, tone * 0.97f, tone * 0.92f}, 0.8f + 0.4f * rough);
}

Rgb water(float u, float v) {
  // The whole-number factors on u and v make both sines complete full turns across the picture,
  // which lets the waves meet at the edges. The sum stays between 0 and 1.
  const float waves = 0.5f + 0.25f * std::sin(kTau * (u * 2 + v)) + 0.25f * std::sin(kTau * (v * 3 - u));
  const float ripples = fractalNoise(u, v, 4, 51);
  return mix({0.1f, 0.3f, 0.55f}, {0.25f, 0.5f, 0.75f}, 0.6f * waves + 0.4f * ripples);
}

Rgb wood(float u, float v) {
  // Six grain lines cross the picture, and the noise pushes each sideways by up to 0.6 of a turn
  // so that they look grown rather than ruled.
  const float grain = 0.5f + 0.5f * std::sin(kTau * (u * 6 + 0.6f * fractalNoise(u, v, 2, 61)));
  const float streaks = fractalNoise(u, v, 8, 62);
  return scale(mix({0.36f, 0.22f, 0.11f}, {0.55f, 0.37f, 0.2f}, grain), 0.85f + 0.3f * streaks);
}

struct Generator {
  std::string_view name;
  Rgb (*colour)(float u, float v);
  float (*alpha)(float u, float v);
};

float opaque(float, float) { return 1; }

// Fades from the middle to nothing at the rim.
float spot(float u, float v) {
  // The distance reaches 1 at the middle of each side and is capped there, so the corners stay
  // fully transparent. Halfway out the result is 0.25.
  const float d = std::min(1.0f, 2 * std::hypot(u - 0.5f, v - 0.5f));
  return (1 - d) * (1 - d);
}
// Interface pictures: a disc and a rectangle with round corners, each with a one-texel soft rim.
float circle(float u, float v) {
  const float d = 2 * std::hypot(u - 0.5f, v - 0.5f);
  // (1 - d) * kSize * 0.5 is the distance to the rim in texels: one texel or more inside is
  // opaque, and outside is clamped to 0.
  return clampf((1 - d) * kSize * 0.5f, 0, 1);
}

float rounded(float u, float v) {
  constexpr float r = 0.25f;  // corner radius as a share of the side
  // dx and dy measure how far the point lies beyond an inner rectangle shrunk by r. Both are 0
  // inside it, and only in the corners are both positive, which is where the outline curves.
  const float dx = std::max(0.0f, std::fabs(u - 0.5f) - (0.5f - r));
  const float dy = std::max(0.0f, std::fabs(v - 0.5f) - (0.5f - r));
  return clampf((r - std::hypot(dx, dy)) * kSize, 0, 1);
}

// Light at the top, darker at the bottom: buttons and bars that read as raised.
Rgb gradient(float, float v) {
  const float shade = 1 - 0.35f * v;
  return {shade, shade, shade};
}

// The shaped entries keep white under their transparent texels, so texture filtering does not pull
// a dark fringe into the soft rim.
constexpr Generator kGenerators[] = {{"white", white, opaque}, {"checker", checker, opaque}, {"noise", noise, opaque},
                                     {"grass", grass, opaque}, {"sand", sand, opaque},       {"snow", snow, opaque},
                                     {"stone", stone, opaque}, {"water", water, opaque},     {"wood", wood, opaque},
                                     {"particle", white, spot}, {"circle", white, circle},   {"rounded", white, rounded},
                                     {"gradient", gradient, opaque}};

uint8_t toByte(float c) { return static_cast<uint8_t>(std::lround(clampf(c, 0, 1) * 255)); }

}  // namespace

bool generateTexture(std::string_view name, Image& out) {
  for (const Generator& g : kGenerators) {
    if (g.name != name) continue;
    out.width = out.height = kSize;
    out.rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Samples at texel centres, from 0.5/128 to 127.5/128, so u and v never reach 1 and cell
        // indices such as those in checker stay in range.
        const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
        const Rgb c = g.colour(u, v);
        uint8_t* p = &out.rgba[(static_cast<size_t>(y) * kSize + x) * 4];
        p[0] = toByte(c.r);
        p[1] = toByte(c.g);
        p[2] = toByte(c.b);
        p[3] = toByte(g.alpha(u, v));
      }
    return true;
  }
  // An unknown name leaves out untouched.
  return false;
}

}  // namespace engine
