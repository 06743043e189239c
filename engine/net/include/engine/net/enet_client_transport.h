#pragma once
// The transport for real play: ENet over UDP to a room server.
#include <cstdint>

#include "engine/net/client_transport.h"
#include "engine/net/server_endpoint.h"

namespace engine::net {

// A server that does not answer for `timeoutMs` counts as lost.
TransportFactory enetTransportTo(ServerEndpoint server, uint32_t timeoutMs = 4000);

}  // namespace engine::net
