#pragma once
// A snapshot of the world for the headless dump: frame, clocks, scene, every class-wide value and
// every object with its registered fields. References are written as the target object's id.
#include "engine/core/engine.h"
#include "engine/core/value.h"

namespace engine {

// `elapsed` is the run's frame time so far (frames x frame duration).
Value dumpWorld(Engine& engine, double elapsed);

}  // namespace engine
