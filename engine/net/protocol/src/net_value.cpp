/*
 * Maps a value's type tag to a short lowercase name; a tag outside the listed cases gives
 * "unknown", and the returned views point at literals, so they never dangle.
 */
#include "engine/net/protocol/net_value.h"

namespace engine::net {

std::string_view typeName(ValueType type) {
  switch (type) {
    case ValueType::Bool: return "bool";
    case ValueType::Int32: return "int32";
    case ValueType::Float32: return "float32";
    case ValueType::String: return "string";
    case ValueType::Vector3: return "vector";
    case ValueType::Rotation: return "rotation";
    case ValueType::IntArray: return "int32 array";
  }
  return "unknown";
}

}  // namespace engine::net
