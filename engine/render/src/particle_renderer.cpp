/*
 * Draws particles as instanced quads: one vertex array joins a static unit quad with a buffer of
 * centre, size and colour per particle. init builds the program and buffers, gather refills
 * upload_ and the instance buffer from a world, and draw issues a single instanced call for a
 * camera. The length of upload_ is the instance count, so gather has to run before draw, and again
 * whenever the particles change.
 */
#include "particle_renderer.h"

#include <cstddef>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "shaders.h"
#include "texture_cache.h"
#include "world_renderer.h"

namespace engine {

bool ParticleRenderer::init(ShaderDialect dialect, const GpuTexture& spot, std::string& error) {
  if (!program_.build(dialect, shaders::kParticleVertex, shaders::kParticleFragment, error))
    return error = "particle " + error, false;
  texture_ = spot.id;
  glUseProgram(program_.id());
  glUniform1i(program_.uniform("uTexture"), 0);
  glUseProgram(0);

  // Two triangles of a unit quad: position xy, uv.
  const float corners[] = {-0.5f, -0.5f, 0, 0, 0.5f, -0.5f, 1, 0, 0.5f,  0.5f, 1, 1,
                           -0.5f, -0.5f, 0, 0, 0.5f, 0.5f,  1, 1, -0.5f, 0.5f, 0, 1};
  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &quad_);
  glBindBuffer(GL_ARRAY_BUFFER, quad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(shaders::kPosition);
  glVertexAttribPointer(shaders::kPosition, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glEnableVertexAttribArray(shaders::kUv);
  glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glGenBuffers(1, &instances_);
  // glVertexAttribPointer records the buffer bound at that moment, so this bind has to precede the
  // kModel and kColor pointers. gather can later give the same buffer new storage without touching
  // the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glEnableVertexAttribArray(shaders::kModel);
  glVertexAttribPointer(shaders::kModel, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<const void*>(offsetof(Instance, center)));
  // A divisor of 1 advances once per instance, so the six corners of a quad share one centre and
  // size.
  glVertexAttribDivisor(shaders::kModel, 1);
  glEnableVertexAttribArray(shaders::kColor);
  glVertexAttribPointer(shaders::kColor, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<const void*>(offsetof(Instance, color)));
  glVertexAttribDivisor(shaders::kColor, 1);
  glBindVertexArray(0);
  return true;
}

ParticleRenderer::~ParticleRenderer() {
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  if (quad_) glDeleteBuffers(1, &quad_);
  if (instances_) glDeleteBuffers(1, &instances_);
}

void ParticleRenderer::gather(const World& world) {
  upload_.clear();
  for (const ParticleSystem* system : ParticleSystem::live()) {
    const Object& o = system->object();
    if (&o.world() != &world || o.isTemplate() || !o.shown()) continue;
    for (const Particle& p : system->particles())
      upload_.push_back(
          {{p.position.x, p.position.y, p.position.z, p.size}, {p.color.r, p.color.g, p.color.b, p.color.a}});
  }
  // The buffer keeps its old contents here, but draw tests the same vector and returns before
  // using them.
  if (upload_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)), upload_.data(),
               GL_STREAM_DRAW);
}

void ParticleRenderer::draw(const CameraView& camera, RenderStats& stats) {
  if (upload_.empty()) return;
  glEnable(GL_DEPTH_TEST);
  // With depth writes on, a near particle would hide farther ones drawn after it. The mask is
  // turned back on below because glClear leaves depth untouched while it is off.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha takes a source factor of one so that coverage adds up: 0.5 over a target alpha of 0
  // gives 0.5, where GL_SRC_ALPHA would give 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_.id());
  glUniformMatrix4fv(program_.uniform("uViewProjection"), 1, GL_FALSE, &camera.viewProjection[0][0]);
  glUniform3fv(program_.uniform("uCameraRight"), 1, &camera.right.x);
  glUniform3fv(program_.uniform("uCameraUp"), 1, &camera.up.x);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vertexArray_);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(upload_.size()));
  glBindVertexArray(0);
  ++stats.drawCalls;
  stats.instances += static_cast<int>(upload_.size());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
