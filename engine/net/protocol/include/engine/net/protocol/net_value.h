#pragma once
// Typed values carried by remote-call arguments and state streams.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::net {

struct NetVec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const NetVec3&, const NetVec3&) = default;
};

// A rotation as four floats in the order x, y, z, w.
struct NetQuat {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(const NetQuat&, const NetQuat&) = default;
};

using IntArray = std::vector<int32_t>;

// The alternatives' order is the wire tag: do not reorder.
using NetValue = std::variant<bool, int32_t, float, std::string, NetVec3, NetQuat, IntArray>;

enum class ValueType : uint8_t { Bool, Int32, Float32, String, Vector3, Rotation, IntArray };

inline ValueType typeOf(const NetValue& value) { return static_cast<ValueType>(value.index()); }
std::string_view typeName(ValueType type);

}  // namespace engine::net
