#pragma once
// The game's connection settings: the server given by --server, or else the default one on this
// machine. With no server configured, each connection first tries to start a room server in
// this process on the default port; when another copy of the game already listens there, it
// joins that one instead. So two copies on one machine meet with no set-up. A server started here
// creates over the network only `networkedTemplates` (any template when null).
#include <optional>
#include <set>
#include <string>

#include "engine/net/client_transport.h"
#include "engine/net/protocol/messages.h"
#include "engine/net/server_endpoint.h"

namespace engine::net {

TransportFactory serverConnection(const std::optional<ServerEndpoint>& configured,
                                  uint16_t defaultPort = kDefaultServerPort,
                                  std::optional<std::set<std::string, std::less<>>> networkedTemplates = std::nullopt);

}  // namespace engine::net
