#pragma once
// The steps of Recast's and Detour's mesh build whose floats their libraries round differently on
// each processor (they are built with fused multiply-adds where the processor has them), redone in
// our code so that every processor builds the same mesh, the one they build on x86-64.
#include <DetourNavMesh.h>
#include <Recast.h>

namespace engine::nav {

// The compact heightfield's top: room for an agent above the voxels' top.
void setCompactTop(rcCompactHeightfield& compact, const rcHeightfield& solid, int walkableHeight);

// Triangulates again each detail mesh that is its polygon alone (no points added inside or on its
// edges, as on level ground): the polygon's ear of shortest perimeter first, then on round the
// side whose next triangle is shorter.
void triangulatePlainDetails(const rcPolyMesh& polys, rcPolyMeshDetail& detail);

// Places the polygons' vertices of Detour's tile data from their voxel coordinates.
void placeTileVertices(unsigned char* tileData, const rcPolyMesh& polys);

}  // namespace engine::nav
