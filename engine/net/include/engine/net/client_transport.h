#pragma once
// How a NetClient reaches a room server: ENet for real play, or the in-process network for tests.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/net/protocol/codec.h"

namespace engine::net {

struct TransportEvent {
  enum class Kind { Connected, Received, Disconnected };
  Kind kind = Kind::Received;
  Bytes packet;                                         // Received
  DisconnectCause cause = DisconnectCause::ConnectionLost;  // Disconnected
};

class ClientTransport {
 public:
  virtual ~ClientTransport() = default;
  // Starts connecting; Connected, or Disconnected with ConnectFailed, follows through poll.
  virtual void connect() = 0;
  // Reliable and in order; puts the packet on the wire at once.
  virtual void send(const Bytes& packet) = 0;
  // Closes once what was sent has gone out; Disconnected with ClientRequest follows.
  virtual void disconnect() = 0;
  virtual std::optional<TransportEvent> poll() = 0;
  // A descriptor that turns readable when traffic arrives, for a caller that waits on many
  // connections at once; -1 when there is none.
  virtual int descriptor() const { return -1; }
};

// Makes the transport of one connection. The game version lets an embedded server serve it.
using TransportFactory = std::function<std::unique_ptr<ClientTransport>(std::string_view gameVersion)>;

}  // namespace engine::net
