/*
 * Splits HOST:PORT text into an endpoint, writing `error` only when it returns nothing.
 */
#include "engine/net/server_endpoint.h"

#include <charconv>

namespace engine::net {

std::optional<ServerEndpoint> parseServerEndpoint(std::string_view text, std::string& error) {
  // The last colon splits the text, so "::1:80" gives the host "::1", which the colon check below
  // then refuses as IPv6.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
    error = "expected HOST:PORT, got \"" + std::string(text) + "\"";
    return std::nullopt;
  }
  const std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.front() == '[' || host.find(':') != std::string_view::npos) {
    error = "IPv6 addresses are not supported: \"" + std::string(host) + "\"";
    return std::nullopt;
  }
  for (char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '-';
    if (!allowed) {
      error = "\"" + std::string(host) + "\" is not a host name or an IPv4 address";
      return std::nullopt;
    }
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The end check refuses trailing characters, as in "80x". Parsing into an unsigned lets 70000
  // reach the range check; cast straight to 16 bits it would become 4464.
  if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
    error = "the port must be a number from 1 to 65535, got \"" + std::string(port) + "\"";
    return std::nullopt;
  }
  return ServerEndpoint{std::string(host), static_cast<uint16_t>(value)};
}

}  // namespace engine::net
