#pragma once
// A room server listening on UDP through ENet.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/server/room_server.h"

namespace engine::net {

class EnetServerHost {
 public:
  // Binds settings.bindAddress:settings.port; null, with `error` set, when that fails.
  static std::unique_ptr<EnetServerHost> open(const ServerSettings& settings, std::string& error);
  virtual ~EnetServerHost() = default;

  // The bound port (the chosen one when settings.port was 0).
  virtual uint16_t port() const = 0;
  // Waits up to timeoutMs for traffic, handles everything that came and sends the answers.
  virtual void service(int timeoutMs) = 0;
  // Tells every client, then gives the goodbyes a moment to go out.
  virtual void shutdown() = 0;
  virtual const RoomServer& server() const = 0;
};

// ENet's process-wide start; true when it is usable. Safe to call from any user of ENet.
bool initialiseEnet();

}  // namespace engine::net
