#pragma once
// The server's command line.
#include <optional>
#include <string>
#include <vector>

#include "engine/net/server/server_settings.h"

namespace battlements::server {

struct ServerOptions {
  engine::net::ServerSettings settings;
  // The game's assets: their scenes say which templates may be created over the network.
  std::string assetsDir = BM_SOURCE_ASSETS;
  double statsIntervalSeconds = 60;  // 0: no periodic statistics line
  bool help = false;
  bool version = false;
};

// Null, with `error` saying what is wrong, for arguments that cannot be used.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args, std::string& error);
std::string serverUsage();

}  // namespace battlements::server
