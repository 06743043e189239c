/*
 * Chooses where connections go: to the configured endpoint, or else to a server on this machine
 * that the first connection tries to start inside the process.
 */
#include "engine/net/server_connection.h"

#include "engine/core/log.h"
#include "engine/net/embedded_server.h"
#include "engine/net/enet_client_transport.h"

namespace engine::net {

TransportFactory serverConnection(const std::optional<ServerEndpoint>& configured, uint16_t defaultPort,
                                  std::optional<std::set<std::string, std::less<>>> networkedTemplates) {
  if (configured) return enetTransportTo(*configured);

  // Shared by the factory's copies; the server ends with the last of them.
  auto embedded = std::make_shared<std::unique_ptr<EmbeddedServer>>();
  // The lambda's captures are const, but the shared pointer still lets it fill in the server for
  // its other copies.
  return [embedded, defaultPort, networkedTemplates](std::string_view gameVersion) {
    const ServerEndpoint local{"127.0.0.1", defaultPort};
    // A failed start leaves this empty, so each later connection tries again. Once a server runs,
    // its settings stay those of the connection that started it.
    if (!*embedded) {
      ServerSettings settings;
      settings.port = defaultPort;
      settings.gameVersion = gameVersion;
      settings.networkedTemplates = networkedTemplates;
      std::string error;
      *embedded = EmbeddedServer::start(settings, error);
      log::info(*embedded ? "net: serving rooms on 127.0.0.1:" + std::to_string(defaultPort)
                          : "net: joining the server already on 127.0.0.1:" + std::to_string(defaultPort));
    }
    return enetTransportTo(local)(gameVersion);
  };
}

}  // namespace engine::net
