#pragma once
// Particle effects described in data: dust, sparks, smoke, magic. Simulated in game time at the
// animation step (frozen at time scale 0), deterministic from a per-system seed. The renderer
// draws particles() as camera-facing quads.
//
//   "ParticleSystem": {"duration": 1, "loop": false, "emissionRate": 0,
//                      "bursts": [{"time": 0, "count": 40}], "startLifetime": [0.6, 1.2],
//                      "startSpeed": [2, 5], "startSize": 0.3, "startColor": "#ffcc66",
//                      "endColor": "#ff440000", "gravityModifier": 0.5, "shape": "sphere", "radius": 0.3}
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/fx/float_range.h"

namespace engine {

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 10;

  static void describe(Fields<ParticleBurst>& f);
};

struct Particle {
  Vec3 position;  // world space
  Vec3 velocity;  // world units per second
  float size;     // world units across
  float startSize;
  Color color;
  float age;       // seconds
  float lifetime;  // seconds
};

class ParticleSystem : public Component {
 public:
  float duration = 5;  // seconds of one emission cycle [Limit: > 0]
  bool loop = true;
  bool playOnAwake = true;
  float emissionRate = 10;  // particles per second [Limit: >= 0]
  std::vector<ParticleBurst> bursts;
  FloatRange startLifetime{5, 5};  // seconds [Limit: > 0]
  FloatRange startSpeed{5, 5};     // world units per second
  FloatRange startSize{1, 1};      // world units
  float endSizeScale = 1;          // the size at the end of a particle's life, times its start size
  Color startColor;                // colour at birth, blending to endColor at the end of life
  Color endColor;
  float gravityModifier = 0;  // times 9.81 m/s² downwards
  // Where particles are born, in the object's frame, and where they fly:
  // "cone": on a disc of `radius` across x and z, flying up (+y) and out by up to `angle` degrees;
  // "sphere": inside a ball of `radius`, flying outwards; "box": inside `boxSize`, flying up.
  std::string shape = "cone";
  float radius = 1;
  float angle = 25;
  Vec3 boxSize{1, 1, 1};
  int maxParticles = 1000;
  bool worldSpace = true;  // false: live particles move with the object, from the step after it is set
  uint32_t seed = 0;       // 0: taken from the object, so that copies differ

  static void describe(Fields<ParticleSystem>& f);

  // Starts emitting from the start of a cycle; nothing when already emitting.
  void play();
  // Stops emitting; the particles alive live out their lives.
  void stop();
  // Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  // Removes every particle at once.
  void clear() { particles_.clear(); }
  const std::vector<Particle>& particles() const { return particles_; }

  // One step of `seconds` game time: ages, moves and fades the particles, then emits. The
  // settings are checked at the first step; `shape` is read then, the others at every step.
  void simulate(float seconds);

  // Systems that have been created and not removed, in creation order (for the effects system and
  // the renderer).
  static const std::vector<ParticleSystem*>& live();

  void created() override;
  void removed() override;

 private:
  enum class Shape { Cone, Sphere, Box };
  void prepare();
  void followObject();
  void age(float seconds);
  void emit(double seconds);
  void spawn(int count);
  void bornAt(Vec3& localPosition, Vec3& localDirection);

  RandomGenerator random_;
  std::vector<Particle> particles_;
  bool prepared_ = false;
  Shape shapeKind_ = Shape::Cone;  // `shape`, read at the first step
  bool emitting_ = false;
  double cycleTime_ = 0;
  double emitCredit_ = 0;  // fractional particles owed by the emission rate
  Mat4 lastToWorld_{1};
  bool followed_ = false;  // lastToWorld_ is the placement at the last step, read in local space
};

void registerFxComponents();

}  // namespace engine
