#pragma once
// A linked GL program built from one vertex and one fragment shader text.
#include <string>
#include <string_view>

#include "gl.h"
#include "shader_source.h"

namespace engine {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // False with the compiler's or linker's log in `error`.
  bool build(ShaderDialect dialect, std::string_view vertexBody, std::string_view fragmentBody, std::string& error);
  GLuint id() const { return program_; }
  // -1 for a uniform the program does not use.
  GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }

 private:
  GLuint program_ = 0;
};

// The dialect of the current context: ES for an OpenGL ES context.
ShaderDialect currentDialect();

}  // namespace engine
