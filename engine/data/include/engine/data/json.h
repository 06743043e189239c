#pragma once
// JSON text to and from engine::Value.
#include <string>
#include <string_view>

#include "engine/core/value.h"

namespace engine {

// Arrays and objects nest at most this deep in what parseJson takes.
inline constexpr size_t kMaxJsonDepth = 256;

// False with `error` (line and column) when the text is not JSON or nests too deep.
bool parseJson(std::string_view text, Value& out, std::string& error);
// Compact, one line, members in their order; non-finite numbers are written as null.
std::string toJson(const Value& value);
// Reads and parses a whole file; false with `error` naming the file.
bool readJsonFile(const std::string& path, Value& out, std::string& error);

}  // namespace engine
