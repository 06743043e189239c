#pragma once
// How the navigation mesh is voxelised from the scene's surfaces and obstacles.

namespace engine {

struct NavMeshSettings {
  float cellSize = 0.3f;        // horizontal voxel edge [m, > 0]: smaller follows edges closer, builds slower
  float cellHeight = 0.2f;      // vertical voxel edge [m, > 0]
  float agentRadius = 0.5f;     // clearance kept from obstacles and ground edges [m, >= 0]
  float agentHeight = 2.0f;     // head room an agent needs [m, > 0]
  float agentMaxClimb = 0.4f;   // highest step between walkable ground [m, >= 0]
  float agentMaxSlope = 45.0f;  // steepest walkable ground [degrees, 0..89]
};

}  // namespace engine
