#include "engine/net/embedded_server.h"

#include <atomic>
#include <thread>

#include "engine/net/server/enet_server_host.h"

namespace engine::net {
namespace {

// Longest wait for traffic before the thread looks at its stop flag [ms].
constexpr int kServiceTimeoutMs = 10;

class EmbeddedServerImpl final : public EmbeddedServer {
 public:
  explicit EmbeddedServerImpl(std::unique_ptr<EnetServerHost> host)
      : host_(std::move(host)), port_(host_->port()), thread_([this] { run(); }) {}

  ~EmbeddedServerImpl() override {
    stop_ = true;
    thread_.join();
    host_->shutdown();
  }

  uint16_t port() const override { return port_; }

 private:
  void run() {
    while (!stop_) host_->service(kServiceTimeoutMs);
  }

  std::unique_ptr<EnetServerHost> host_;
  uint16_t port_;
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: it starts once the rest is in place
};

}  // namespace

std::unique_ptr<EmbeddedServer> EmbeddedServer::start(const ServerSettings& settings, std::string& error) {
  std::unique_ptr<EnetServerHost> host = EnetServerHost::open(settings, error);
  if (!host) return nullptr;
  return std::make_unique<EmbeddedServerImpl>(std::move(host));
}

}  // namespace engine::net
