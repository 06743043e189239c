/*
 * Keeps the list of existing lights and converts light types to and from their text names.
 * created() and removed() add and take out the light itself, and all() exposes that list to
 * readers.
 */
#include "engine/render/light.h"

#include "engine/core/class_wide.h"
#include "engine/core/object.h"
#include "tracked_list.h"

namespace engine {
namespace {
ClassWide<TrackedList<Light>> gLights{TrackedList<Light>{}};  // per game
TrackedList<Light>& lights() { return gLights.value(); }
// The order must match LightType's enumerators, because encode() indexes with the enum value and
// decode() casts the index back: "spot" is found at 1 and becomes LightType::Spot.
constexpr const char* kTypeNames[] = {"directional", "spot", "point"};
}  // namespace

void Light::describe(Fields<Light>& f) {
  f.field("lightType", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .field("shadows", &Light::shadows);
}

Vec3 Light::direction() const { return object().forward(); }

void Light::created() { lights().add(this); }
void Light::removed() { lights().remove(this); }
const std::vector<Light*>& Light::all() { return lights().items(); }

Value Codec<LightType>::encode(LightType t) { return kTypeNames[static_cast<int>(t)]; }

// Matching is exact and case-sensitive. Non-strings and unknown names end in the same failure,
// with t left unchanged.
bool Codec<LightType>::decode(LightType& t, const Value& in, DecodeContext& ctx) {
  if (in.isString())
    for (int i = 0; i < 3; ++i)
      if (in.asString() == kTypeNames[i]) {
        t = static_cast<LightType>(i);
        return true;
      }
  return ctx.fail("expected \"directional\", \"spot\" or \"point\"");
}

}  // namespace engine
