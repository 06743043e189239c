/*
 * Draws a field of lit cubes with bare OpenGL, one uniform upload and one draw call per cube, into
 * its own offscreen framebuffer. The constructor builds the program, a single cube mesh, the
 * render targets, the model matrices and a fixed camera; drawFrame() then only replays them, so
 * its work is the same each time. The same OpenGL context must be current during construction,
 * drawing and destruction.
 */
#include "reference_cubes.h"

// Must come before the include: without it the header declares no function prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

namespace bench {
namespace {

// Attribute locations 0 and 1 match the vertex array set up in the constructor. Using mat3(uModel)
// for normals is enough because the models only translate; a non-uniform scale would need the
// inverse transpose.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vNormal;
void main() {
  vNormal = mat3(uModel) * aNormal;
  gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
})";

// Brightness runs from 0.4 on faces turned away from the light to 1.0 on one facing it squarely.
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec3 uColor;
out vec4 fragColor;
void main() {
  float light = 0.4 + 0.6 * max(dot(normalize(vNormal), normalize(vec3(0.3, 1.0, -0.4))), 0.0);
  fragColor = vec4(uColor * light, 1.0);
})";

GLuint compile(GLenum stage, const char* text) {
  const GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

}  // namespace

struct ReferenceCubes::Parts {
  int width, height;
  // OpenGL silently ignores deleting name 0 and setting a uniform at location -1, so these
  // defaults are harmless.
  GLuint program = 0, vertexArray = 0, vertices = 0, indices = 0, framebuffer = 0, color = 0, depth = 0;
  GLint model = -1, viewProjection = -1, tint = -1;
  std::vector<glm::mat4> models;
  glm::mat4 camera{1};
};

ReferenceCubes::ReferenceCubes(int width, int height, int cubes) : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  p.width = width;
  p.height = height;
  p.program = glCreateProgram();
  const GLuint v = compile(GL_VERTEX_SHADER, kVertex), f = compile(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(p.program, v);
  glAttachShader(p.program, f);
  glLinkProgram(p.program);
  // The shaders are still attached, so this only marks them; they go when the program is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  p.model = glGetUniformLocation(p.program, "uModel");
  p.viewProjection = glGetUniformLocation(p.program, "uViewProjection");
  p.tint = glGetUniformLocation(p.program, "uColor");

  // 24 vertices (position, normal), 36 indices.
  std::vector<float> data;
  std::vector<unsigned short> index;
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float sign : {-1.0f, 1.0f}) {
      // Each face has its own four vertices, so its normal stays flat. For a = 0 and sign = -1 the
      // first corner is (-0.5, -0.5, -0.5), giving a cube of side 1 around the origin. The corner
      // order ignores the sign, so opposite faces wind opposite ways seen from outside, and face
      // culling has to stay off.
      const glm::vec3 n = axes[a] * sign, u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
      // Six floats make a vertex: the second face starts at 24 / 6 = 4 and gets the triangles 4,
      // 5, 6 and 4, 6, 7.
      const auto first = static_cast<unsigned short>(data.size() / 6);
      for (auto [su, sw] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        const glm::vec3 q = (n + u * static_cast<float>(su) + w * static_cast<float>(sw)) * 0.5f;
        data.insert(data.end(), {q.x, q.y, q.z, n.x, n.y, n.z});
      }
      index.insert(index.end(),
                   {first, static_cast<unsigned short>(first + 1), static_cast<unsigned short>(first + 2), first,
                    static_cast<unsigned short>(first + 2), static_cast<unsigned short>(first + 3)});
    }
  glGenVertexArrays(1, &p.vertexArray);
  glBindVertexArray(p.vertexArray);
  glGenBuffers(1, &p.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, p.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &p.indices);
  // The vertex array records this binding, so it must be bound first and unbound before another
  // index buffer is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index.size() * 2), index.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
  glEnableVertexAttribArray(1);
  // The stride is 6 floats of 4 bytes; the normal follows the 12 bytes of position.
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
  glBindVertexArray(0);

  glGenFramebuffers(1, &p.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
  glGenRenderbuffers(1, &p.color);
  glBindRenderbuffer(GL_RENDERBUFFER, p.color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, p.color);
  glGenRenderbuffers(1, &p.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, p.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, p.depth);

  // The same field and camera as the renderer's benchmark: cubes in rows 3 apart.
  const int perRow = 25;
  // Rows hold 25 cubes and a layer 20 rows, so every 500 cubes start a new layer resting on the
  // last. Cube 560 is column 10, row 2, layer 1, at (-6, 1.5, -24).
  for (int i = 0; i < cubes; ++i) {
    const float x = static_cast<float>(i % perRow - perRow / 2) * 3.0f;
    const float z = static_cast<float>(i / perRow % 20 - 10) * 3.0f;
    p.models.push_back(glm::translate(glm::mat4(1), {x, 0.5f + static_cast<float>(i / (perRow * 20)), z}));
  }
  // The NO variant maps depth to -1..1, OpenGL's default clip range. The projection is multiplied
  // by the view once here, as neither changes.
  p.camera = glm::perspectiveLH_NO(glm::radians(60.0f), static_cast<float>(width) / static_cast<float>(height), 0.3f,
                                   1000.0f) *
             glm::lookAtLH(glm::vec3(0, 55, -60), glm::vec3(0, 0, -3), glm::vec3(0, 1, 0));
}

ReferenceCubes::~ReferenceCubes() {
  Parts& p = *parts_;
  glDeleteFramebuffers(1, &p.framebuffer);
  glDeleteRenderbuffers(1, &p.color);
  glDeleteRenderbuffers(1, &p.depth);
  glDeleteBuffers(1, &p.vertices);
  glDeleteBuffers(1, &p.indices);
  glDeleteVertexArrays(1, &p.vertexArray);
  glDeleteProgram(p.program);
}

void ReferenceCubes::drawFrame() {
  Parts& p = *parts_;
  glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
  glViewport(0, 0, p.width, p.height);
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.45f, 0.62f, 0.85f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(p.program);
  glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &p.camera[0][0]);
  glUniform3f(p.tint, 0.8f, 0.3f, 0.2f);
  glBindVertexArray(p.vertexArray);
  for (const glm::mat4& m : p.models) {
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &m[0][0]);
    // With an index buffer bound, the null pointer means offset 0 in it.
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
  }
  // Blocks until the commands are complete, so a timer around drawFrame() covers the rendering and
  // not just its submission.
  glFinish();
}

}  // namespace bench
