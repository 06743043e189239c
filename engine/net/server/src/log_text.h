#pragma once
// Client-supplied text as it goes into the server's log: quoted, bounded, and with every byte
// outside printable ASCII escaped, so that no client can forge log lines or drive a terminal.
#include <cstdio>
#include <string>
#include <string_view>

namespace engine::net {

inline std::string quotedForLog(std::string_view text, size_t maxBytes = 64) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < maxBytes; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  out += text.size() > maxBytes ? "\"..." : "\"";
  return out;
}

}  // namespace engine::net
