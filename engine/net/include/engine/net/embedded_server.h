#pragma once
// A room server on a thread of this process, so that the game needs no server of its own.
#include <memory>
#include <string>

#include "engine/net/server/server_settings.h"

namespace engine::net {

class EmbeddedServer {
 public:
  // Binds on the calling thread, then serves on a thread of its own; null, with `error` set,
  // when the address cannot be bound (for one, when another server already listens there).
  static std::unique_ptr<EmbeddedServer> start(const ServerSettings& settings, std::string& error);
  virtual ~EmbeddedServer() = default;  // tells the clients and stops the thread
  virtual uint16_t port() const = 0;
};

}  // namespace engine::net
