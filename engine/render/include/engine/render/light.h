#pragma once
// Lights. The brightest directional light casts the shadows; spot and point lights add their light
// where they reach (the bomb indicator's circle on the ground is a spot light pointing down).
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

enum class LightType { Directional, Spot, Point };

class Light : public Component {
 public:
  LightType type = LightType::Directional;  // data: "directional", "spot" or "point"
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;
  float range = 10;      // world units a spot or point light reaches; light fades to 0 there
  float spotAngle = 30;  // degrees, the whole cone; clamped to (0, 179]
  bool shadows = true;   // directional lights only

  static void describe(Fields<Light>& f);
  // A spot or directional light shines along its object's forward (+z).
  Vec3 direction() const;

  void created() override;
  void removed() override;
  static const std::vector<Light*>& all();
};

template <>
struct Codec<LightType> {
  static Value encode(LightType t);
  static bool decode(LightType& t, const Value& in, DecodeContext& ctx);
  static void remap(LightType&, const CopyContext&) {}
};

}  // namespace engine
