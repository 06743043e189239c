/*
 * Turns mesh names into vertex arrays on the GPU. find() builds and uploads a mesh the first time
 * its name is asked for, sets up the per-vertex attributes and switches on the per-instance ones
 * without giving them a source. bindInstances() supplies that source, so it has to run before an
 * instanced draw of the mesh. Names that cannot be built are remembered apart from the meshes.
 */
#include "mesh_cache.h"

#include <cstddef>

#include "engine/core/log.h"
#include "primitive_meshes.h"
#include "shaders.h"

namespace engine {

// Deletes GL objects, so the context that made them must still be current.
MeshCache::~MeshCache() {
  for (auto& [name, mesh] : meshes_) {
    glDeleteVertexArrays(1, &mesh->vertexArray);
    glDeleteBuffers(1, &mesh->vertices);
    glDeleteBuffers(1, &mesh->indices);
  }
}

const GpuMesh* MeshCache::find(std::string_view name) {
  // The map holds each mesh through a unique_ptr, so pointers handed out stay valid while later
  // names are added.
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
  if (unknown_.find(name) != unknown_.end()) return nullptr;
  MeshData data;
  if (!buildPrimitiveMesh(name, data)) {
    log::warning("no mesh named '" + std::string(name) + "'; objects using it are not drawn");
    // Remembering the name keeps a missing mesh from being rebuilt and logged again on each
    // lookup.
    unknown_.emplace(name);
    return nullptr;
  }
  auto mesh = std::make_unique<GpuMesh>();
  mesh->indexCount = static_cast<GLsizei>(data.indices.size());
  mesh->boundsCenter = data.boundsCenter;
  mesh->boundsRadius = data.boundsRadius;
  glGenVertexArrays(1, &mesh->vertexArray);
  glBindVertexArray(mesh->vertexArray);
  glGenBuffers(1, &mesh->vertices);
  glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &mesh->indices);
  // The vertex array records the index buffer binding, so this must happen while the array is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indices);
  // Indices are 16-bit, so draws must use GL_UNSIGNED_SHORT.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(shaders::kPosition);
  glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(shaders::kNormal);
  glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(shaders::kUv);
  glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  // The loop covers the four matrix columns, colour, uv transform and extra, which relies on their
  // slots lying between kModel and kExtra. Divisor 1 advances them once per instance instead of
  // once per vertex.
  for (GLuint slot = shaders::kModel; slot <= shaders::kExtra; ++slot) {
    glEnableVertexAttribArray(slot);
    glVertexAttribDivisor(slot, 1);
  }
  glBindVertexArray(0);
  const GpuMesh* out = mesh.get();
  meshes_.emplace(std::string(name), std::move(mesh));
  return out;
}

// glVertexAttribPointer captures the buffer bound at that moment, which is why the instance buffer
// is bound first. The mesh's vertex array stays bound on return, ready for the draw, and keeps
// these pointers until the next call for the same mesh.
void MeshCache::bindInstances(const GpuMesh& mesh, GLuint buffer, size_t offset) {
  glBindVertexArray(mesh.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  auto at = [offset](size_t field) { return reinterpret_cast<const void*>(offset + field); };
  // A 4x4 matrix attribute occupies four consecutive slots of four floats each; column 2 starts 2
  // * 4 * 4 = 32 bytes into model.
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttribPointer(shaders::kModel + column, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(InstanceData, model) + column * 4 * sizeof(float)));
  glVertexAttribPointer(shaders::kColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color)));
  glVertexAttribPointer(shaders::kUvTransform, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, uvTransform)));
  glVertexAttribPointer(shaders::kExtra, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, extra)));
}

}  // namespace engine
