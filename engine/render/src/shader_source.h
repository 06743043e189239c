#pragma once
// One shader text serves OpenGL 3.3 core and OpenGL ES 3.0: only the header lines differ.
#include <string>
#include <string_view>

namespace engine {

enum class ShaderDialect { Core33, Es30 };

// `body` starts after the version line; the dialect's header goes in front.
std::string shaderSource(ShaderDialect dialect, std::string_view body);

}  // namespace engine
