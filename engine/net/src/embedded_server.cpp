#include "engine/net/embedded_server.h"

#include "engine/net/server/enet_server_host.h"

namespace engine::net {
namespace {

// The host serves on a thread of its own from the start.
class EmbeddedServerImpl final : public EmbeddedServer {
 public:
  explicit EmbeddedServerImpl(std::unique_ptr<EnetServerHost> host) : host_(std::move(host)) {}
  ~EmbeddedServerImpl() override { host_->shutdown(); }

  uint16_t port() const override { return host_->port(); }

 private:
  std::unique_ptr<EnetServerHost> host_;
};

}  // namespace

std::unique_ptr<EmbeddedServer> EmbeddedServer::start(const ServerSettings& settings, std::string& error) {
  std::unique_ptr<EnetServerHost> host = EnetServerHost::open(settings, error);
  if (!host) return nullptr;
  return std::make_unique<EmbeddedServerImpl>(std::move(host));
}

}  // namespace engine::net
