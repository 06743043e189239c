#pragma once
// Where a room server listens: "HOST:PORT", as given to --server.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

struct ServerEndpoint {
  std::string host;  // an IPv4 address or a host name
  uint16_t port = 0;
  friend bool operator==(const ServerEndpoint&, const ServerEndpoint&) = default;
};

// Null, with `error` saying why, for anything but HOST:PORT with a port from 1 to 65535.
std::optional<ServerEndpoint> parseServerEndpoint(std::string_view text, std::string& error);

}  // namespace engine::net
