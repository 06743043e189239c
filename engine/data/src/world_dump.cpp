/*
 * Captures the engine's state as one JSON value: the clock and active scene, the class-wide values
 * of registered types, then every object with its component fields. Objects form a flat list, and
 * the hierarchy is kept through serial numbers.
 */
#include "engine/data/world_dump.h"

#include <map>

#include "engine/core/registry.h"

namespace engine {

Value dumpWorld(Engine& engine, double elapsed) {
  Value out = Value::object();
  const Clock& clock = engine.clock();
  out.set("frame", static_cast<int64_t>(clock.frameCount));
  out.set("t", elapsed);
  out.set("gameTime", clock.gameTime);
  out.set("timeScale", static_cast<double>(clock.timeScale));
  out.set("scene", engine.activeSceneName());

  Value statics = Value::object();
  for (const auto& type : registry().types())
    for (const ClassValueDesc& cv : type->classValues) statics.set(cv.name, cv.encode());
  out.set("statics", std::move(statics));

  Value objects = Value::array();
  for (Object* o : engine.world().allObjects()) {
    Value obj = Value::object();
    obj.set("id", static_cast<int64_t>(o->serial()));
    obj.set("name", o->name());
    obj.set("tag", o->tag());
    obj.set("shown", o->shownSelf());
    obj.set("shownInScene", o->shown());
    // Matches the "id" in the parent's own entry; a root gets an empty Value instead.
    obj.set("parent", o->parent() ? Value(static_cast<int64_t>(o->parent()->serial())) : Value());
    const Vec3 p = o->position();
    obj.set("pos", Value::array({p.x, p.y, p.z}));
    Value components = Value::object();
    std::map<std::string, int> seen;
    for (const auto& c : o->components()) {
      if (c->isRemoved() || !c->type()) continue;
      // Counts earlier components of this type, so that keys do not collide: the first keeps the
      // plain type name, the second gets "#2" after it, the third "#3".
      const int n = seen[c->type()->name]++;
      Value fields = registry().encodeFields(*c);
      fields.set("enabled", c->enabled());
      components.set(n == 0 ? c->type()->name : c->type()->name + "#" + std::to_string(n + 1), std::move(fields));
    }
    obj.set("components", std::move(components));
    objects.push(std::move(obj));
  }
  out.set("objects", std::move(objects));
  return out;
}

}  // namespace engine
