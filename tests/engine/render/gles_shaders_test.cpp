// Its own program: it makes an OpenGL ES context current, which the other render tests must not meet.
#include <gtest/gtest.h>

#include "engine/render/offscreen_context.h"
#include "shader_program.h"
#include "shader_source.h"
#include "shaders.h"

namespace engine {
namespace {

// Both sources are string views, so they must refer to text that outlives the table. The name only
// labels failures.
struct Pair {
  const char* name;
  std::string_view vertex, fragment;
};
const Pair kPrograms[] = {{"mesh", shaders::kMeshVertex, shaders::kMeshFragment},
                          {"depth", shaders::kDepthVertex, shaders::kDepthFragment},
                          {"particle", shaders::kParticleVertex, shaders::kParticleFragment},
                          {"interface", shaders::kUiVertex, shaders::kUiFragment}};

// The expected results fix the order: the dialect's header comes first and the shader text follows
// unchanged.
TEST(ShaderSource, OnlyTheHeaderDiffersBetweenDialects) {
  const std::string core = shaderSource(ShaderDialect::Core33, "void main() {}\n");
  const std::string es = shaderSource(ShaderDialect::Es30, "void main() {}\n");
  EXPECT_EQ(core, "#version 330 core\nvoid main() {}\n");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. GLSL wants the version line ahead of any other code.
  EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
  EXPECT_NE(es.find("precision highp float;"), std::string::npos);
  EXPECT_NE(es.find("precision highp sampler2DShadow;"), std::string::npos);
  // 15 is the length of the body with its line break, so the body must close the result untouched.
  EXPECT_EQ(es.substr(es.size() - 15), "void main() {}\n");
  for (const Pair& p : kPrograms) {
    // A second version line after the added header would not compile.
    EXPECT_EQ(p.vertex.find("#version"), std::string_view::npos) << p.name << ": the header is added, never written";
    EXPECT_EQ(p.fragment.find("#version"), std::string_view::npos) << p.name;
  }
}

TEST(ShaderSource, EveryProgramBuildsForOpenGlEs30) {
  std::string error;
  // The context stays alive to the end of the test, and each program is a loop local, so programs
  // are destroyed while it still exists.
  const auto context = OffscreenContext::create(GlFlavor::Es30, error);
  if (!context) GTEST_SKIP() << "no OpenGL ES context here: " << error;
  ASSERT_EQ(currentDialect(), ShaderDialect::Es30);
  for (const Pair& p : kPrograms) {
    ShaderProgram program;
    EXPECT_TRUE(program.build(ShaderDialect::Es30, p.vertex, p.fragment, error)) << p.name << ": " << error;
  }
}

TEST(ShaderSource, EveryProgramBuildsForOpenGl33Core) {
  std::string error;
  const auto context = OffscreenContext::create(GlFlavor::Core33, error);
  ASSERT_TRUE(context) << error;
  ASSERT_EQ(currentDialect(), ShaderDialect::Core33);
  for (const Pair& p : kPrograms) {
    ShaderProgram program;
    EXPECT_TRUE(program.build(ShaderDialect::Core33, p.vertex, p.fragment, error)) << p.name << ": " << error;
  }
  // `nothing` is undeclared, so the vertex stage cannot compile. The fragment stage is one that
  // built above, so the message has to name the vertex stage.
  ShaderProgram broken;
  EXPECT_FALSE(
      broken.build(ShaderDialect::Core33, "void main() { gl_Position = nothing; }", shaders::kDepthFragment, error));
  EXPECT_NE(error.find("vertex"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
