/*
 * Joins key and value pairs into one line of text, quoting values that could be mistaken for
 * separators. Keys are written exactly as given, so callers must supply plain ones.
 */
#include "log_line.h"

#include <cstdio>

namespace battlements::server {
namespace {

bool plain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ':' ||
         c == '/' || c == '-' || c == '_' || c == '+' || c == ',';
}

}  // namespace

std::string logValue(std::string_view value) {
  // An empty value counts as not plain, so it appears as "" instead of leaving nothing after the
  // equals sign.
  bool allPlain = !value.empty();
  for (const char c : value) allPlain = allPlain && plain(static_cast<unsigned char>(c));
  if (allPlain) return std::string(value);
  std::string out = "\"";
  for (const char ch : value) {
    // Without this cast a byte such as 0xc3 could be negative and print as ffffffc3 below.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  return out + "\"";
}

std::string logLine(const LogFields& fields) {
  std::string line;
  for (const auto& [key, value] : fields) {
    if (!line.empty()) line += ' ';
    line += key + "=" + logValue(value);
  }
  return line;
}

}  // namespace battlements::server
