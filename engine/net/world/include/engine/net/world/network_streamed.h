#pragma once
// A component that takes part in its object's state stream: the owner's copy writes, the other
// devices' copies read, in the same order. The components of one object write and read in their
// order on the object.
#include "engine/net/stream.h"

namespace engine::net {

class NetworkStreamed {
 public:
  virtual ~NetworkStreamed() = default;
  virtual void writeStream(StreamWriter& out) = 0;
  // Stops at the first value of another type than asked for; what was read stays applied.
  virtual void readStream(StreamReader& in) = 0;
};

}  // namespace engine::net
