#pragma once
// Recast: voxelises the walkable faces, blocks the obstacle outlines, keeps agents' clearance and
// turns the result into Detour's single-tile mesh data.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/nav/nav_settings.h"
#include "nav_geometry.h"

namespace engine::nav {

struct DetourData {
  std::unique_ptr<unsigned char, void (*)(void*)> bytes{nullptr, nullptr};
  int size = 0;
};

// FNV-1a of the bytes: meshes built from the same scene compare equal on every processor.
uint64_t checksum(const DetourData& data);

// Null bytes with `error` set when nothing is walkable or a Recast stage fails.
DetourData buildDetourData(const NavGeometry& geometry, const NavMeshSettings& settings, std::string& error);

}  // namespace engine::nav
