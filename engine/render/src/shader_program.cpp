/*
 * Turns two shader bodies into one linked GL program. build compiles the vertex stage and then the
 * fragment stage, links them and stores the result, which the destructor deletes.
 */
#include "shader_program.h"

#include <cstring>
#include <vector>

namespace engine {
namespace {

std::string infoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The length GL reports includes the terminating zero and is 0 without a log, so at least one
  // zeroed char keeps this a valid empty string.
  std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
  if (program)
    glGetProgramInfoLog(object, length, nullptr, text.data());
  else
    glGetShaderInfoLog(object, length, nullptr, text.data());
  return text.data();
}

GLuint compile(GLenum stage, const std::string& source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + infoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::build(ShaderDialect dialect, std::string_view vertexBody, std::string_view fragmentBody,
                          std::string& error) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, shaderSource(dialect, vertexBody), error);
  if (!vertex) return false;
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, shaderSource(dialect, fragmentBody), error);
  if (!fragment) {
    glDeleteShader(vertex);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here. GL frees them along with the program, so
  // neither path below has to.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "link: " + infoLog(program, true);
    glDeleteProgram(program);
    return false;
  }
  // The old program goes only once the new one has linked, so a failed build leaves it usable.
  // Uniform locations must be looked up again after success.
  if (program_) glDeleteProgram(program_);
  program_ = program;
  return true;
}

ShaderDialect currentDialect() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // ES contexts begin their version string with these nine characters; a null string falls back to
  // Core33.
  return version && std::strncmp(version, "OpenGL ES", 9) == 0 ? ShaderDialect::Es30 : ShaderDialect::Core33;
}

}  // namespace engine
