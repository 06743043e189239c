#pragma once
// A room server listening on UDP through ENet, served by settings.workers threads of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/server/server_settings.h"
#include "engine/net/server/server_stats.h"

namespace engine::net {

class EnetServerHost {
 public:
  // Binds settings.bindAddress:settings.port and starts serving; null, with `error` set, when
  // that fails.
  static std::unique_ptr<EnetServerHost> open(const ServerSettings& settings, std::string& error);
  // Shuts down first when still serving.
  virtual ~EnetServerHost() = default;

  // The bound port (the chosen one when settings.port was 0).
  virtual uint16_t port() const = 0;
  // The counters and counts of every worker, summed.
  virtual ServerSnapshot snapshot() = 0;
  // Tells every client, gives the goodbyes a moment to go out and stops the workers.
  virtual void shutdown() = 0;
};

// ENet's process-wide start; true when it is usable. Safe to call from any user of ENet.
bool initialiseEnet();

}  // namespace engine::net
