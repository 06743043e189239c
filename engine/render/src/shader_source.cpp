#include "shader_source.h"

namespace engine {

std::string shaderSource(ShaderDialect dialect, std::string_view body) {
  // ES 3.0 guarantees high precision in fragment shaders, and shadow samplers have no default.
  const std::string_view header = dialect == ShaderDialect::Core33
                                      ? "#version 330 core\n"
                                      : "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
  std::string out;
  out.reserve(header.size() + body.size());
  out.append(header).append(body);
  return out;
}

}  // namespace engine
